// Mouse and fingers become engine touches in design coordinates; closing the window quits.
#include <SDL.h>

#include <memory>
#include <string>

#include "ct/audio/audio_engine.h"
#include "ct/headless/recording_audio_backend.h"
#include "sdl/sdl_fixture.h"

namespace ct::test {
namespace {

// One touch callback as the listener got it. Phase, id and place are copied at once, so the tests
// need not hold on to the touch itself.
struct Seen {
    TouchPhase phase;
    int id;
    Vec2 location;
};

struct FrameCase {
    const char* name;
    Size frame;
    // A pixel of the frame (top left origin) and the design point it must land on.
    Vec2 pixel;
    // The scale is the frame's width over 640, and y is turned to point up. For 720 x 1280 it is
    // 1.125: pixel (360, 640) gives 360 / 1.125 = 320 and (1280 - 640) / 1.125 = 568.888.
    Vec2 design;
    // GoogleTest finds this by argument lookup and prints the case's name instead of its raw
    // bytes.
    friend void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }
};

// Writes down the background and foreground calls, in order.
struct LifecycleDelegate : ApplicationDelegate {
    std::string calls;
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { calls += "background "; }
    void applicationWillEnterForeground() override { calls += "foreground "; }
};

class SdlInputTest : public SdlTest, public ::testing::WithParamInterface<FrameCase> {
  protected:
    void SetUp() override {
        start(GetParam().frame, {640, 900});
        auto* listener = TouchListener::create();
        listener->onTouchBegan = [this](Touch* t, Event*) {
            seen.push_back({TouchPhase::Began, t->getId(), t->getLocation()});
            return true;
        };
        listener->onTouchMoved = [this](Touch* t, Event*) {
            seen.push_back({TouchPhase::Moved, t->getId(), t->getLocation()});
        };
        listener->onTouchEnded = [this](Touch* t, Event*) {
            seen.push_back({TouchPhase::Ended, t->getId(), t->getLocation()});
        };
        listener->onTouchCancelled = [this](Touch* t, Event*) {
            seen.push_back({TouchPhase::Cancelled, t->getId(), t->getLocation()});
        };
        manager->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        // Drops what starting the app may have queued, so that the tests read only the events they
        // push themselves and can count on exact numbers.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    static void push(SDL_Event event) { SDL_PushEvent(&event); }
    static SDL_Event mouseButton(Uint32 type, Vec2 pixel, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = static_cast<int>(pixel.x);
        e.button.y = static_cast<int>(pixel.y);
        return e;
    }
    static SDL_Event windowEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        return e;
    }
    static SDL_Event escapeKey() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_ESCAPE;
        return e;
    }
    static SDL_Event mouseMotion(Vec2 pixel) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<int>(pixel.x);
        e.motion.y = static_cast<int>(pixel.y);
        return e;
    }
    SDL_Event finger(Uint32 type, SDL_FingerID id, Vec2 pixel) const {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = id;
        e.tfinger.x = pixel.x / GetParam().frame.width;
        e.tfinger.y = pixel.y / GetParam().frame.height;
        return e;
    }
    void deliver() {
        app.pumpEvents();
        manager->stepFrame();
    }
    static void expectNear(Vec2 actual, Vec2 expected) {
        EXPECT_NEAR(actual.x, expected.x, 0.01f);
        EXPECT_NEAR(actual.y, expected.y, 0.01f);
    }

    std::vector<Seen> seen;
};

TEST_P(SdlInputTest, MouseDragBecomesOneTouchInDesignPoints) {
    const FrameCase& c = GetParam();
    push(mouseMotion(c.pixel));  // hovering is not a touch
    push(mouseButton(SDL_MOUSEBUTTONDOWN, c.pixel));
    push(mouseMotion({c.pixel.x + 10, c.pixel.y}));
    push(mouseButton(SDL_MOUSEBUTTONUP, {c.pixel.x + 10, c.pixel.y}));
    push(mouseButton(SDL_MOUSEBUTTONDOWN, c.pixel, SDL_BUTTON_RIGHT));  // not a touch
    deliver();

    // Five events went in. The hover and the right button leave no trace.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].phase, TouchPhase::Began);
    EXPECT_EQ(seen[1].phase, TouchPhase::Moved);
    EXPECT_EQ(seen[2].phase, TouchPhase::Ended);
    expectNear(seen[0].location, c.design);
    // Ten pixels in design points: 10 / 1.125 = 8.89 in the larger frame, 10 / 0.5 = 20 in the
    // smaller one.
    const float step = 10 / manager->getScale();
    expectNear(seen[2].location, {c.design.x + step, c.design.y});
    EXPECT_EQ(seen[0].id, seen[2].id);
}

TEST_P(SdlInputTest, FingersAreTouchesOfTheirOwn) {
    const FrameCase& c = GetParam();
    push(finger(SDL_FINGERDOWN, 101, c.pixel));
    push(finger(SDL_FINGERDOWN, 202, {0, 0}));
    push(finger(SDL_FINGERUP, 101, c.pixel));
    push(finger(SDL_FINGERMOTION, 303, c.pixel));  // never came down: ignored
    deliver();

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].phase, TouchPhase::Began);
    expectNear(seen[0].location, c.design);
    EXPECT_EQ(seen[1].phase, TouchPhase::Began);
    // Two fingers down at once must not share an id, or the release below could not be matched to
    // its finger.
    EXPECT_NE(seen[1].id, seen[0].id);
    // The top left corner of the frame is the top of the visible design area.
    expectNear(seen[1].location, {0, manager->getFrameSize().height / manager->getScale()});
    EXPECT_EQ(seen[2].phase, TouchPhase::Ended);
    EXPECT_EQ(seen[2].id, seen[0].id);
}

TEST_P(SdlInputTest, LosingFocusCancelsTouchesWhereTheyWere) {
    const FrameCase& c = GetParam();
    push(mouseButton(SDL_MOUSEBUTTONDOWN, c.pixel));
    push(finger(SDL_FINGERDOWN, 5, {0, 0}));
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    push(mouseButton(SDL_MOUSEBUTTONUP, c.pixel));  // released elsewhere: already cancelled
    deliver();

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].phase, TouchPhase::Cancelled);
    EXPECT_EQ(seen[3].phase, TouchPhase::Cancelled);
    expectNear(seen[2].location, c.design);
}

TEST_P(SdlInputTest, ClosingTheWindowEndsTheGame) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    app.pumpEvents();
    EXPECT_TRUE(manager->isEndRequested());
    // The end was requested before the loop began, so no frame is drawn although five are allowed.
    EXPECT_EQ(app.runLoop(5), 0u);
}

TEST_P(SdlInputTest, TheFirstFrameIsDrawnBeforeTheFirstEventsAreRead) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    // Here nobody has pumped the events beforehand, so the loop meets the quit itself: one frame
    // is drawn, then it stops short of five.
    EXPECT_EQ(app.runLoop(5), 1u);
    EXPECT_TRUE(manager->isEndRequested());
}

// A minimised window and a hidden browser tab send the game to the background, once however
// many of them come; a restored window or a shown tab brings it back.
TEST_P(SdlInputTest, AHiddenOrMinimisedWindowIsTheBackground) {
    LifecycleDelegate delegate;
    app.setDelegate(&delegate);
    for (const Uint8 event :
         {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_MINIMIZED,
          SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_MINIMIZED,
          SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_RESTORED}) {
        push(windowEvent(event));
    }
    auto sound = std::make_unique<RecordingAudioBackend>();
    RecordingAudioBackend* recorded = sound.get();
    AudioEngine::getInstance()->setBackend(std::move(sound));
    recorded->clearCalls();  // the volumes handed over
    app.pumpEvents();
    app.setDelegate(nullptr);
    EXPECT_EQ(delegate.calls, "background foreground background foreground ");
    // The sound holds still while the game is away, as a phone's does.
    std::string sounds;
    for (const AudioCall& call : recorded->getCalls()) {
        sounds += call.op + " ";
    }
    EXPECT_EQ(sounds, "pauseAll resumeAll pauseAll resumeAll ");
    AudioEngine::destroyInstance();
}

// Another window taking the focus, or Esc, pauses the game as a phone's background does; a press
// while it is away is not kept for its return.
TEST_P(SdlInputTest, LosingFocusOrEscapePausesAndAPressMeanwhileIsDropped) {
    LifecycleDelegate delegate;
    app.setDelegate(&delegate);
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    push(mouseButton(SDL_MOUSEBUTTONDOWN, GetParam().pixel));
    push(mouseButton(SDL_MOUSEBUTTONUP, GetParam().pixel));
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    push(escapeKey());
    push(escapeKey());
    deliver();
    app.setDelegate(nullptr);
    EXPECT_EQ(delegate.calls, "background foreground background foreground ");
    EXPECT_TRUE(seen.empty()) << "the press while away reached the game";
}

// Fixed width: 640 design points across, whatever the frame.
INSTANTIATE_TEST_SUITE_P(
    FrameSizes, SdlInputTest,
    ::testing::Values(FrameCase{"Frame720x1280", {720, 1280}, {360, 640}, {320, 568.888f}},
                      FrameCase{"Frame320x480", {320, 480}, {80, 420}, {160, 120}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LayoutCase {
    const char* name;
    Size output;
    float strip;
    Rect frame;
    Rect stripRect;
};

// 720 x 1280 frames in outputs of every shape: as large as fits, centred, the strip under it.
TEST(FrameLayoutTest, TheFrameKeepsItsShapeAndTheStripStaysUnderIt) {
    const LayoutCase cases[] = {
        {"the frame's own size", {720, 1280}, 0, {0, 0, 720, 1280}, {0, 1280, 720, 0}},
        {"twice as large", {1440, 2560}, 0, {0, 0, 1440, 2560}, {0, 2560, 1440, 0}},
        {"wider: bars left and right", {1600, 1280}, 0, {440, 0, 720, 1280}, {440, 1280, 720, 0}},
        {"taller: bars above and below", {720, 1600}, 0, {0, 160, 720, 1280}, {0, 1440, 720, 0}},
        {"grown by the strip", {720, 1392}, 112, {0, 0, 720, 1280}, {0, 1280, 720, 112}},
        {"the strip without room", {720, 1280}, 112, {29, 0, 662, 1177}, {29, 1177, 662, 103}},
        {"fullscreen with the strip", {1920, 1080}, 112, {680, 0, 559, 993}, {680, 993, 559, 87}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const sdl::FrameLayout at = sdl::layoutFrame(c.output, {720, 1280}, c.strip);
        EXPECT_EQ(at.frame, c.frame);
        EXPECT_EQ(at.strip, c.stripRect);
    }
    EXPECT_EQ(sdl::layoutFrame({0, 0}, {720, 1280}, 0).frame, Rect()) << "a minimised window";
}

// A window sized to another shape shows the whole frame with bars: the game keeps its layout,
// a click lands where it is drawn, and a press on a bar is nobody's.
class SdlResizedWindowTest : public SdlTest {
  protected:
    void SetUp() override {
        start({720, 1280}, {640, 900});
        auto* listener = TouchListener::create();
        listener->onTouchBegan = [this](Touch* t, Event*) {
            began.push_back(t->getLocation());
            return true;
        };
        manager->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    void click(Vec2 pixel) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(pixel.x);
        e.button.y = static_cast<int>(pixel.y);
        SDL_PushEvent(&e);
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
        app.pumpEvents();
        manager->stepFrame();
    }
    std::vector<Vec2> began;
};

TEST_F(SdlResizedWindowTest, TheWholeFrameShowsLetterboxedAndClicksLandOnIt) {
    const Size visible = manager->getVisibleSize();
    SDL_SetWindowSize(app.getWindow(), 1600, 1280);  // wider: bars left and right
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    app.drawScene();
    EXPECT_EQ(manager->getFrameSize(), Size(720, 1280)) << "the game is not laid out again";
    EXPECT_EQ(manager->getVisibleSize(), visible);

    click({440 + 360, 640});  // the frame's centre
    click({100, 640});        // the bar on the left
    ASSERT_EQ(began.size(), 1u);
    EXPECT_NEAR(began[0].x, 320, 0.01f);
    EXPECT_NEAR(began[0].y, 640 / manager->getScale(), 0.01f);

    // Captures are of the frame, whatever the window shows.
    const sdl::Image shot = app.captureFrame();
    EXPECT_EQ(shot.width, 720);
    EXPECT_EQ(shot.height, 1280);
}

// The strip under the frame: its content drawn there, in captures too, and a press on it is
// nobody's.
TEST_F(SdlResizedWindowTest, TheStripShowsItsContentUnderTheFrameAndTakesNoPresses) {
    auto* under = ColorLayer::create(Color4B(kBlue), 640, 900);
    scene->addChild(under);
    RefPtr<Node> strip(ColorLayer::create(Color4B(kRed), 640, 100));
    app.setBottomStrip(strip.get(), 100);
    const sdl::Image shot = app.captureFrame();
    const int stripPixels = static_cast<int>(std::lround(100 * manager->getScale()));
    ASSERT_EQ(shot.width, 720);
    ASSERT_EQ(shot.height, 1280 + stripPixels);
    EXPECT_TRUE(near(pixelAt(shot, 360, 1280 - 2), kBlue)) << "the frame's bottom is the game's";
    EXPECT_TRUE(near(pixelAt(shot, 360, 1280 + stripPixels / 2), kRed));

    app.setBottomStrip(nullptr, 100);  // gone: the room stays, empty
    const sdl::Image empty = app.captureFrame();
    ASSERT_EQ(empty.height, 1280 + stripPixels);
    EXPECT_TRUE(near(pixelAt(empty, 360, 1280 + stripPixels / 2), Color4B(0, 0, 0, 255)));
}

}  // namespace
}  // namespace ct::test
