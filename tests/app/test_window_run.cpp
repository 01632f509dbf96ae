// The game in a real window (skipped without a display; CI runs it on a virtual one): the
// desktop's advert banner has a strip of its own under the frame, so the game stays the
// player's to the frame's bottom edge.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "ct/platform/platform.h"
#include "ct/platform/scene_manager.h"
#include "ct/scene/scene.h"
#include "ct/sdl/sdl_platform.h"
#include "driver_inspect.h"
#include "game_run.h"

namespace chronotap {
namespace {

class WindowRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!ct::sdl::SdlPlatform::hasDisplay(&why)) {
            GTEST_SKIP() << "no display: " << why;
        }
        GameRun::Options options;
        options.clock = 1000;
        options.start = *parseDriverStart("level:2012");
        options.display = GameRun::Display::Window;
        options.javaSide = GameRun::JavaSide::Desktop;
        // Small enough for any virtual screen (xvfb-run's is 640 x 480), the banner's strip
        // included: one window pixel is one frame pixel.
        options.frameSize = {216, 384};
        options.fitToScreen = false;
        std::string error;
        ASSERT_TRUE(run.open(std::move(options), error)) << error;
    }

    // The centre of the first shown node of this name, in window coordinates (the frame where the
    // window shows it, letterboxed); none if absent.
    std::optional<ct::Vec2> centreOf(const std::string& name) {
        ct::SceneManager* manager = ct::SceneManager::getInstance();
        std::optional<ct::Vec2> found;
        inspector.walk(*manager->getRunningScene(), [&](const InspectedNode& node) {
            if (node.shown && node.node->getName() == name) {
                const ct::Rect box = node.worldBox();
                const float scale = manager->getScale();
                found = ct::Vec2(box.getMidX() * scale,
                                 manager->getFrameSize().height - box.getMidY() * scale);
            }
            return !found;
        });
        if (!found) {
            return found;
        }
        int w = 0, h = 0;
        SDL_GetWindowSize(run.sdlPlatform()->getWindow(), &w, &h);
        const ct::Size frame = manager->getFrameSize();
        const float strip = run.desktopJavaSide()->isBannerShown()
                                ? DesktopJavaSide::kBannerHeight * manager->getScale()
                                : 0;
        const ct::Rect at = ct::sdl::layoutFrame({float(w), float(h)}, frame, strip).frame;
        return at.origin + *found * (at.size.width / frame.width);
    }
    // Played as a person at the window: one who looks away gives it the focus back (a virtual
    // screen without a window manager may take it away at any time).
    void play(double seconds) {
        for (uint64_t frame = 0; frame < ct::framesFor(seconds); ++frame) {
            if (!ct::SceneManager::getInstance()->isAnimating()) {
                SDL_Event e{};
                e.type = SDL_WINDOWEVENT;
                e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
                e.window.windowID = SDL_GetWindowID(run.sdlPlatform()->getWindow());
                SDL_PushEvent(&e);
                run.platform().pumpEvents();
            }
            ct::runFrames(run.platform(), 1);
        }
    }
    void key(SDL_Keycode code) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(run.sdlPlatform()->getWindow());
        e.key.keysym.sym = code;
        SDL_PushEvent(&e);
        play(0.5);
    }
    void waitForBanner() {
        for (int i = 0; i < 600 && !run.desktopJavaSide()->isBannerShown(); ++i) {
            play(1 / 60.0);
        }
        ASSERT_TRUE(run.desktopJavaSide()->isBannerShown());
        play(0.5);  // the window's new size comes back from the display
    }
    bool levelSelectionOpen() {
        bool open = false;
        inspector.walk(*ct::SceneManager::getInstance()->getRunningScene(),
                       [&](const InspectedNode& node) {
                           open = node.shown && inspector.typeName(*node.node) == "LevelLayer";
                           return !open;
                       });
        return open;
    }
    void click(ct::Vec2 at) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.windowID = SDL_GetWindowID(run.sdlPlatform()->getWindow());
        e.button.x = static_cast<int>(at.x);
        e.button.y = static_cast<int>(at.y);
        SDL_PushEvent(&e);
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
        play(0.3);
    }

    GameRun run;
    NodeInspector inspector;
};

TEST_F(WindowRunTest, TheBannerGrowsTheWindowAndATapAtTheRedButtonsCentreOpensTheLevels) {
    waitForBanner();
    int w = 0, h = 0;
    SDL_GetWindowSize(run.sdlPlatform()->getWindow(), &w, &h);
    EXPECT_EQ(w, 216);
    EXPECT_EQ(h, 384 + 34) << "the frame and the banner's 100 points under it";

    for (int i = 0; i < 10 && centreOf("Button_Next"); ++i) {
        click(*centreOf("Button_Next"));  // the level's introduction
    }
    const auto red = centreOf("Button_Red");
    ASSERT_TRUE(red);
    click(*red);
    play(0.5);
    EXPECT_TRUE(levelSelectionOpen());
}

// Fullscreen shows the whole frame, scaled up with bars beside it, and it plays as before.
TEST_F(WindowRunTest, F11TogglesFullscreenWithTheWholeFrameShownAndPlayable) {
    waitForBanner();
    SDL_Window* window = run.sdlPlatform()->getWindow();
    key(SDLK_F11);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    SDL_Rect display;
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display), 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, display.w);
    EXPECT_EQ(h, display.h);
    EXPECT_EQ(ct::SceneManager::getInstance()->getFrameSize(), ct::Size(216, 384))
        << "the game is not laid out again";

    for (int i = 0; i < 10 && centreOf("Button_Next"); ++i) {
        click(*centreOf("Button_Next"));
    }
    const auto red = centreOf("Button_Red");
    ASSERT_TRUE(red);
    click(*red);
    play(0.5);
    EXPECT_TRUE(levelSelectionOpen());

    key(SDLK_F11);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

}  // namespace
}  // namespace chronotap
