// The data-file album on the game's own content: its 27 entries, the girl in the reached ones,
// the value icons, the drum, the drag and its clamps, and closing by a tap outside.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ContentHelpers.h"
#include "DataFileItem.h"
#include "DataFileView.h"
#include "Girl.h"
#include "ct/layout/layout_loader.h"
#include "ct/scene/clipping_node.h"
#include "ct/storage/file_search.h"
#include "ct/ui/image_view.h"
#include "ct/ui/panel.h"
#include "ct/ui/text.h"
#include "tests/game/screen_fixture.h"
#include "tests/game/touch_probe.h"

namespace {

using game::test::centreOf;
using game::test::TouchProbe;
using Value = DataFileItem::Value;

// The order matches the {faces, body, personality} arrays the tests build, so index v names the
// same trait in both; reordering one without the other would check the wrong icons.
constexpr std::array<Value, 3> kValues{Value::Faces, Value::Body, Value::Personality};

// Which of a value's two icons show for the value, as laid out: both.
std::array<bool, 2> iconsShownFor(int value) {
    // One icon lights per step: 0 gives {false, false}, 1 gives {true, false}, 2 gives {true,
    // true}. Out-of-range values such as 3 or -1 also give {true, true}, which the icon test
    // relies on.
    return {value != 0, value != 0 && value != 1};
}

// The album as the home screen holds it: built at z-order 3 of the home layer and hidden, over
// a probe standing for the rest of the home screen.
class DataFileViewTest : public game::test::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // lines below would build on a fixture that was not set up.
        if (IsSkipped()) {
            return;
        }
        home = ct::Layer::create();
        scene->addChild(home);
        below = TouchProbe::create();
        home->addChild(below);
    }

    // Builds the entries at once, so a test that needs certain statuses reached has to write them
    // to store() before calling this. The album belongs to home; the returned pointer and the
    // member only refer to it.
    DataFileView* makeAlbum(const std::string& page = "tex_background.png") {
        album = DataFileView::createWithFile(page);
        home->addChild(album, 3);
        album->setVisible(false);
        return album;
    }
    // What the album button does, then the opening's 0.1 s.
    void open() {
        const ct::Size window = manager->getWinSize();
        album->setVisible(true);
        album->setPosition(window.width / 2, window.height / 2);
        album->setScale(0.3f);
        album->runAction(ct::Spawn::create({ct::ScaleTo::create(0.1, 1.0f)}));
        // The test plays the opening sound itself, so the first se_album.mp3 in the effect log
        // comes from here and a second one can only come from closing.
        playEffect("se_album.mp3");
        // Puts up the widget that catchers() finds on home; without it a tap outside the page
        // would not close the album.
        album->addTouchLayer();
        advance(0.1);
        // Exact, because the scaling has run its full 0.1 s by now. A failure here leaves only
        // open(); the calling test goes on.
        ASSERT_EQ(album->getScale(), 1.0f);
    }

    [[nodiscard]] ct::Size page() const { return album->getBackgroundImage()->getContentSize(); }
    // A point of the page (its own points) in the world.
    [[nodiscard]] ct::Vec2 onPage(float x, float y) const {
        return album->getBackgroundImage()->convertToWorldSpace({x, y});
    }
    // Well outside the album's page: a corner of the home screen.
    static ct::Vec2 outside() { return {10, 10}; }
    // A drag by real touches, from `from` up by `dy` in steps of at most 50 points.
    void drag(ct::Vec2 from, float dy) {
        touch(ct::TouchPhase::Began, from);
        // 100 points make 2 moves, -500 make 10 and 3000 make 60. A drag shorter than 50 truncates
        // to 0, and the max turns that into one move, which also keeps the division below from
        // dividing by zero.
        const int steps = std::max(1, static_cast<int>(std::abs(dy) / 50));
        for (int i = 1; i <= steps; ++i) {
            // Each point is worked out from the start rather than added to the previous one, so
            // rounding does not pile up. The last move has i == steps and lands on the full dy, so
            // the release at the same point adds no distance.
            touch(ct::TouchPhase::Moved, from + ct::Vec2(0, dy * static_cast<float>(i) / steps));
        }
        touch(ct::TouchPhase::Ended, from + ct::Vec2(0, dy));
    }
    // Finds the catcher by elimination: a widget directly on home that is neither the album nor
    // the probe. A test that adds another widget to home would have it counted here too.
    [[nodiscard]] std::vector<ct::ui::Widget*> catchers() const {
        std::vector<ct::ui::Widget*> found;
        for (ct::Node* node : home->getChildren()) {
            auto* widget = dynamic_cast<ct::ui::Widget*>(node);
            if (widget != nullptr && node != album && node != below) {
                found.push_back(widget);
            }
        }
        return found;
    }
    // Lower and upper edge of an entry on the page, as drawn with its vertical scale.
    static std::array<float, 2> edges(const DataFileItem* item) {
        // Half the height on either side of y is right only because an entry is anchored at its
        // vertical middle, which the anchor test checks. An entry 210 high at scale 0.5 reaches
        // 52.5 points up and down.
        const float half = item->getContentSize().height / 2 * item->getScaleY();
        return {item->getPositionY() - half, item->getPositionY() + half};
    }
    // Whole within the band the clipping shows.
    [[nodiscard]] bool inView(const DataFileItem* item) const {
        // Both edges are in the page's own points, measured up from its bottom, as are the two
        // insets. An entry cut by either end of the band counts as out of view.
        const auto [bottom, top] = edges(item);
        return bottom >= DataFileView::kClipBottomInset &&
               top <= page().height - DataFileView::kClipTopInset;
    }
    [[nodiscard]] std::vector<float> itemYs() const {
        std::vector<float> ys;
        for (const DataFileItem* item : album->getItems()) {
            ys.push_back(item->getPositionY());
        }
        return ys;
    }

    // These are plain pointers into the scene tree and own nothing. They are valid only while the
    // scene holding them lives, so a test that replaces the scene has to set up home and album
    // afresh.
    ct::Layer* home = nullptr;
    TouchProbe* below = nullptr;
    DataFileView* album = nullptr;
};

TEST_F(DataFileViewTest, EntriesRunThroughTheStatusesInOrderAndTheReachedOnesShowTheGirl) {
    store().setBoolForKey("status_1_1_1", true);
    store().setBoolForKey("status_2_0_1", true);
    // A status stored as false must look the same as one that was not stored at all, so this entry
    // is expected to stay without a girl.
    store().setBoolForKey("status_0_0_1", false);
    makeAlbum();
    ct::ValueMap girlConfig;
    loadConfig(girlConfig, "girlconfig.plist");

    const std::vector<DataFileItem*>& items = album->getItems();
    ASSERT_EQ(items.size(), 27u);
    int index = 0;
    for (int faces = 0; faces < 3; ++faces) {
        for (int body = 0; body < 3; ++body) {
            for (int personality = 0; personality < 3; ++personality) {
                // The increment makes index the entry's 1-based number for the text check below.
                // The position is 9 * faces + 3 * body + personality, so status_2_0_1 is items[19]
                // and shows "20".
                const DataFileItem* item = items[static_cast<std::size_t>(index++)];
                const std::string status = getStatusString(faces, body, personality);
                SCOPED_TRACE(status);
                EXPECT_EQ(item->getParent(), album->getBackgroundImage());
                ASSERT_NE(item->getNumberText(), nullptr);
                EXPECT_EQ(item->getNumberText()->getString(), std::to_string(index));

                // status_0_0_0 is expected as reached although nothing was stored for it; the
                // other two come from the flags set above.
                const bool seen = status == "status_0_0_0" || status == "status_1_1_1" ||
                                  status == "status_2_0_1";
                EXPECT_EQ(item->getNoData()->isVisible(), !seen);
                const Girl* girl = item->getGirl();
                // Asserted rather than expected, since the block below dereferences the girl.
                ASSERT_EQ(girl != nullptr, seen);
                if (seen) {
                    // Her own status file: faces, body and personality in their places.
                    ct::ValueMap statusFile;
                    // Two lookups: girlconfig.plist maps the status string to a file name, and
                    // that file holds the dictionary the girl must carry. Swapped traits would
                    // load another status's file.
                    loadConfig(statusFile, ct::lookup(girlConfig, status).asString());
                    EXPECT_EQ(girl->getStatusDictionary(), statusFile);
                    EXPECT_EQ(girl->getSoundValue(), 0);
                    EXPECT_FALSE(girl->isTouchEnabled());
                    EXPECT_EQ(girl->getScale(), DataFileItem::kGirlScale);
                    const ct::Size& frame = item->getPhoto()->getContentSize();
                    EXPECT_EQ(girl->getPosition(), ct::Vec2(frame.width / 2, frame.height / 2));
                    // Her whole picture, where it is drawn, stands inside the frame.
                    const ct::Node* picture = girl->getLayoutNode();
                    const ct::Size& size = picture->getContentSize();
                    const ct::Vec2 low = item->getPhoto()->convertToWorldSpace(ct::Vec2(0, 0));
                    const ct::Vec2 high =
                        item->getPhoto()->convertToWorldSpace(ct::Vec2(frame.width, frame.height));
                    for (const ct::Vec2& corner :
                         {ct::Vec2(0, 0), ct::Vec2(size.width, size.height)}) {
                        // The picture and the frame have different parents and scales, so both are
                        // compared in world points. Two opposite corners are enough for an upright
                        // rectangle.
                        const ct::Vec2 at = picture->convertToWorldSpace(corner);
                        EXPECT_GE(at.x, low.x);
                        EXPECT_GE(at.y, low.y);
                        EXPECT_LE(at.x, high.x);
                        EXPECT_LE(at.y, high.y);
                    }
                }
                const std::array<int, 3> values{faces, body, personality};
                for (std::size_t v = 0; v < kValues.size(); ++v) {
                    const std::array<bool, 2> shown = iconsShownFor(values[v]);
                    EXPECT_EQ(item->getIcon(kValues[v], 1)->isVisible(), shown[0]) << v;
                    EXPECT_EQ(item->getIcon(kValues[v], 2)->isVisible(), shown[1]) << v;
                }
            }
        }
    }
}

TEST_F(DataFileViewTest, AnEntryIsItsLayoutsSizeAnchoredAtItsLeftMiddleAndTakesNoTouches) {
    DataFileItem* item = DataFileItem::createWithInfo(0, 0, 0, false, 1);
    // A second copy of the layout, loaded separately, gives the expected size, so the test still
    // holds when the layout file is resized.
    const ct::RefPtr<ct::Node> layout(ct::LayoutLoader::createNode(DataFileItem::kLayoutFile));
    EXPECT_EQ(item->getContentSize(), layout->getContentSize());
    EXPECT_EQ(item->getAnchorPoint(), ct::Vec2(0, 0.5f));
    EXPECT_FALSE(item->isEnabled());
    ASSERT_NE(item->getPanel(), nullptr);
    EXPECT_FALSE(item->getPanel()->isTouchEnabled());
}

TEST_F(DataFileViewTest, ValueIconsShowOneStepPerValueAndOtherValuesKeepTheLayout) {
    struct Case {
        int faces, body, personality;
    };
    // Cases with three different values, such as 0, 1, 2, would expose traits wired to each
    // other's icons, which equal values cannot show. The last case goes outside 0 to 2 on both
    // sides.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{2, 2, 2}, Case{0, 1, 2}, Case{2, 0, 1},
                          Case{3, -1, 1}}) {
        SCOPED_TRACE(std::to_string(c.faces) + std::to_string(c.body) +
                     std::to_string(c.personality));
        const DataFileItem* item =
            DataFileItem::createWithInfo(c.faces, c.body, c.personality, false, 1);
        const std::array<int, 3> values{c.faces, c.body, c.personality};
        for (std::size_t v = 0; v < kValues.size(); ++v) {
            // Any value but 0 and 1 leaves both icons as laid out (visible).
            const std::array<bool, 2> shown = iconsShownFor(values[v]);
            ASSERT_NE(item->getIcon(kValues[v], 1), nullptr);
            EXPECT_EQ(item->getIcon(kValues[v], 1)->isVisible(), shown[0]) << v;
            EXPECT_EQ(item->getIcon(kValues[v], 2)->isVisible(), shown[1]) << v;
        }
    }
}

TEST_F(DataFileViewTest, TheListStartsAtThePagesMiddleAndShrinksTowardTheBottom) {
    makeAlbum();
    const ct::Size size = page();
    const std::vector<DataFileItem*>& items = album->getItems();
    EXPECT_EQ(album->getTopItemY(), size.height / 2);
    EXPECT_EQ(items[0]->getPositionY(), size.height / 2);
    EXPECT_EQ(items[0]->getScaleY(), 1.0f);
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const DataFileItem* item = items[i];
        // With the anchor on the left edge, stepping back half a width from the page's middle
        // centres the entry.
        EXPECT_EQ(item->getPositionX(), size.width / 2 - item->getContentSize().width / 2);
        EXPECT_EQ(item->getScaleX(), 1.0f);
        if (i > 0) {
            const DataFileItem* above = items[i - 1];
            // Not strictly smaller, because entries at or beyond the bottom edge all stay at 0.5.
            EXPECT_LE(item->getScaleY(), above->getScaleY());
            // The top edge of this entry touches the bottom edge of the one above, both taken at
            // their drawn heights. Two entries 210 high at scales 1 and 0.5 stand 105 + 52.5 =
            // 157.5 points apart.
            EXPECT_FLOAT_EQ(item->getPositionY(),
                            above->getPositionY() -
                                above->getContentSize().height / 2 * above->getScaleY() -
                                item->getContentSize().height / 2 * item->getScaleY());
        }
    }
    EXPECT_LT(items[1]->getScaleY(), 1.0f);
    EXPECT_EQ(items.back()->getScaleY(), 0.5f) << "far below the page";

    // The page sits on the album's middle, the frame over it; the list shows only inside the
    // band from 5 points above the page's bottom edge to 3 below its top.
    EXPECT_EQ(album->getAnchorPoint(), ct::Vec2(0.5f, 0.5f));
    const ct::Size window = manager->getWinSize();
    // open() has not run here, so this position was set while the album was created.
    EXPECT_EQ(album->getPosition(), ct::Vec2(window.width / 2, window.height / 2));
    const auto* clipping =
        dynamic_cast<ct::ClippingNode*>(album->getBackgroundImage()->getParent());
    ASSERT_NE(clipping, nullptr);
    EXPECT_EQ(clipping->getParent(), album);
    EXPECT_FALSE(clipping->isInverted());
    // makeAlbum left the album hidden; the clipping is probed with it shown.
    album->setVisible(true);
    // The heights lie in pairs around each edge of the band: 4 and 6 around the lower inset of 5,
    // height - 4 and height - 2 around the upper inset of 3.
    for (const auto& [y, shown] :
         {std::pair{4.0f, false}, std::pair{6.0f, true}, std::pair{size.height - 4, true},
          std::pair{size.height - 2, false}}) {
        EXPECT_EQ(clipping->showsWorldPoint(onPage(size.width / 2, y)), shown) << y;
    }
    int masks = 0;
    // Only direct children are searched. The page hangs under the clipping node, so it is not
    // taken for a mask.
    for (ct::Node* node : album->getChildren()) {
        if (auto* image = dynamic_cast<ct::ui::ImageView*>(node)) {
            ++masks;
            EXPECT_EQ(image->getFile(), DataFileView::kMaskFile);
            EXPECT_EQ(image->getLocalZOrder(), DataFileView::kMaskZOrder);
            EXPECT_EQ(image->getPosition(), ct::Vec2());
        }
    }
    EXPECT_EQ(masks, 1);
}

TEST_F(DataFileViewTest, TheDrumIsFullHeightAtThePagesMiddleAndHalfAtAndBeyondItsEdges) {
    makeAlbum();
    const float h = page().height;
    struct Case {
        float y;
        float scale;
    };
    // Quotient in float, "* 0.5 + 0.5" in double, stored as float.
    const auto drum = [](float quotient) { return static_cast<float>(quotient * 0.5 + 0.5); };
    // The quotient is the distance to the nearer edge over half the height. At h / 4 and 3h / 4 it
    // is 0.5, giving 0.5 * 0.5 + 0.5 = 0.75. At an edge it is 0, and beyond one the scale stays at
    // 0.5 instead of shrinking further.
    for (const Case& c :
         {Case{h / 2, 1.0f}, Case{h / 4, 0.75f}, Case{3 * h / 4, 0.75f}, Case{1, drum(1 / (h / 2))},
          Case{h - 1, drum((h / 2 - (h / 2 - 1)) / (h / 2))},
          Case{h / 2 + 0.5f, drum((h / 2 - 0.5f) / (h / 2))}, Case{0, 0.5f}, Case{h, 0.5f},
          Case{-30, 0.5f}, Case{h + 30, 0.5f}}) {
        SCOPED_TRACE(c.y);
        DataFileItem* item = album->getItems()[3];
        // The entry is moved by hand, past the scroll code, so the scale has to come from its
        // present y and not from its place in the list.
        item->setPositionY(c.y);
        album->resetItemScale();
        EXPECT_EQ(item->getScaleY(), c.scale);
        EXPECT_EQ(item->getScaleX(), 1.0f);
    }
}

TEST_F(DataFileViewTest, ADragOnTheListMovesItAndTheClampsKeepTheFirstAndLastEntryInView) {
    makeAlbum();
    open();
    const float h = page().height;
    const std::vector<DataFileItem*>& items = album->getItems();
    // Begun on the first entry: entries take no touches, the page below does.
    const ct::Vec2 start = centreOf(items[0]);
    drag(start, 100);
    EXPECT_EQ(album->getTopItemY(), h / 2 + 100);
    EXPECT_EQ(items[0]->getPositionY(), h / 2 + 100);
    EXPECT_EQ(album->getLastTouchPoint(), start + ct::Vec2(0, 100));
    EXPECT_EQ(below->taps, 0);
    EXPECT_EQ(catchers().size(), 1u);
    EXPECT_TRUE(album->isVisible()) << "a drag on the album does not close it";

    // Down past the start: the first entry stops at the page's middle.
    drag(onPage(280, 400), -500);
    EXPECT_EQ(album->getTopItemY(), h / 2);
    EXPECT_TRUE(inView(items.front()));

    // Up to the end, then further: the last entry settles in view and goes no further.
    drag(onPage(280, 200), 3000);
    // A second drag at the end, so that the positions recorded next are those of a list already
    // resting against its clamp.
    drag(onPage(280, 200), 300);
    EXPECT_EQ(album->getTopItemY(), DataFileView::kMaxTopItemY);
    const std::vector<float> atTheEnd = itemYs();
    EXPECT_TRUE(inView(items.back())) << edges(items.back())[0] << ".." << edges(items.back())[1];
    // Shows that the list really travelled; a list short enough to fit whole would pass the check
    // on the last entry without scrolling.
    EXPECT_FALSE(inView(items.front()));
    drag(onPage(280, 200), 200);
    const std::vector<float> further = itemYs();
    for (std::size_t i = 0; i < further.size(); ++i) {
        // The whole list is compared, not just the top value, since the entries' places also
        // depend on scales worked out again during the drag. The tolerance covers the float
        // rounding of that.
        EXPECT_NEAR(further[i], atTheEnd[i], 1e-3) << i;
    }

    // The scroll place outlives closing and opening again.
    tapAt(outside());
    advance(0.2);
    ASSERT_FALSE(album->isVisible());
    open();
    EXPECT_EQ(album->getTopItemY(), DataFileView::kMaxTopItemY);
}

TEST_F(DataFileViewTest, ATapOutsideClosesTheAlbumWithItsSoundAndATapOnItDoesNot) {
    makeAlbum();
    open();
    ASSERT_EQ(catchers().size(), 1u);
    // Good only until the closing ends and home lets the catcher go, so it is read below only
    // before the next advance.
    ct::ui::Widget* catcher = catchers()[0];
    const ct::Size window = manager->getWinSize();
    EXPECT_EQ(catcher->getContentSize(), ct::Size(2 * window.width, 2 * window.height));
    EXPECT_EQ(catcher->getLocalZOrder(), 0);
    EXPECT_TRUE(catcher->isTouchEnabled());
    EXPECT_EQ(files("playEffect"), std::vector<std::string>{"se_album.mp3"});

    tapAt(onPage(page().width / 2, page().height / 2));
    EXPECT_TRUE(album->isVisible());
    EXPECT_EQ(catchers().size(), 1u);
    EXPECT_EQ(files("playEffect").size(), 1u);

    tapAt(outside());
    EXPECT_EQ(below->taps, 0) << "the catcher keeps the tap from the home screen";
    // The catcher stops taking touches as soon as the closing starts, though it stays on home
    // until the shrink is over. A second tap therefore cannot start another closing.
    EXPECT_FALSE(catcher->isTouchEnabled());
    EXPECT_EQ(files("playEffect"), (std::vector<std::string>{"se_album.mp3", "se_album.mp3"}));
    // The release's frame took the first 1/60 s of the 0.1 s shrink.
    EXPECT_NEAR(album->getScale(), 1.0f - 0.8f / 6, 1e-4);
    EXPECT_TRUE(album->isVisible());
    advance(0.1);
    EXPECT_FALSE(album->isVisible());
    EXPECT_NEAR(album->getScale(), DataFileView::kCloseScale, 1e-6);
    EXPECT_TRUE(catchers().empty());

    tapAt(outside());
    EXPECT_EQ(below->taps, 1) << "closed, the home screen has its touches back";
}

TEST_F(DataFileViewTest, AHiddenAlbumTakesNoTouches) {
    makeAlbum();
    const ct::Vec2 middle = onPage(page().width / 2, page().height / 2);
    drag(middle, 100);
    EXPECT_EQ(album->getTopItemY(), page().height / 2);
    // The probe gets the press and release of the drag and counts them as one tap, so the hidden
    // album neither scrolled nor swallowed anything.
    EXPECT_EQ(below->taps, 1);
    EXPECT_TRUE(catchers().empty());
}

TEST_F(DataFileViewTest, OpenedAgainWhileClosingTheAlbumStaysOpenWithOneCatcher) {
    makeAlbum();
    open();
    tapAt(outside());
    // Makes sure the closing is still under way; otherwise the next open() would be an ordinary
    // reopening and the test would prove nothing.
    ASSERT_TRUE(album->isVisible());
    open();
    // Longer than the 0.1 s closing, so a shrink or hide left over from it would have struck by
    // now.
    advance(0.2);
    EXPECT_TRUE(album->isVisible());
    EXPECT_EQ(album->getScale(), 1.0f);
    ASSERT_EQ(catchers().size(), 1u);
    EXPECT_TRUE(catchers()[0]->isTouchEnabled());
    // The reopened album must still close normally, taking its single catcher along.
    tapAt(outside());
    advance(0.2);
    EXPECT_FALSE(album->isVisible());
    EXPECT_TRUE(catchers().empty());
}

// Hung in a tree, it tells when the tree is gone.
class DestructionWitness : public ct::Node {
  public:
    using ct::Node::init;
    // The pointer has to be set before the node can die, as the destructor writes through it
    // unchecked. The counter must outlive the node.
    bool init(int* destroyed) {
        _destroyed = destroyed;
        return ct::Node::init();
    }
    ~DestructionWitness() override { ++*_destroyed; }

  private:
    int* _destroyed = nullptr;
};

// The scene ends (the run closes, or the next screen comes) with the album in each of its
// states; nothing of it may stay behind.
TEST_F(DataFileViewTest, TheAlbumGoesWithItsSceneInEveryState) {
    // Stops right after the tap, so the shrink is still running when the scene is replaced.
    const auto closing = [this] {
        open();
        tapAt(outside());
    };
    const std::array<std::pair<const char*, std::function<void()>>, 4> cases{{
        {"hidden", [] {}},
        {"open", [this] { open(); }},
        {"closing", closing},
        {"closed",
         [&] {
             // Lets the 0.1 s shrink finish, so the album is hidden and its catcher gone before
             // the scene ends.
             closing();
             advance(0.2);
         }},
    }};
    for (const auto& [state, reach] : cases) {
        SCOPED_TRACE(state);
        // Replacing the scene at the end of a round takes the old home with it, so every round
        // hangs a new one on whichever scene is running now.
        home = ct::Layer::create();
        manager->getRunningScene()->addChild(home);
        makeAlbum();
        int destroyed = 0;
        // As a child of the album, the witness dies only when the album does. An action or
        // callback still holding the album would leave the count at 0.
        album->addChild(ct::createAutoreleased<DestructionWitness>(&destroyed));
        reach();
        manager->replaceScene(ct::Scene::create());
        // Gives the frames in which the scene is swapped and the released nodes are freed.
        advance(0.2);
        EXPECT_EQ(destroyed, 1);
    }
}

// Broken content: a layout without most of the entry's nodes, a page that cannot be read.
TEST_F(DataFileViewTest, MissingEntryNodesAreReportedOnceAndLeftOut) {
    // What remains is the panel with one icon, Image_face_1/Image_1. The photo frame, the number
    // text and the other icons are all absent.
    writeText(DataFileItem::kLayoutFile, R"({"version": 1, "root": {"name": "Root",
        "size": [500, 210], "children": [{"name": "Panel_1", "type": "Panel",
        "size": [500, 210], "children": [{"name": "Image_face_1", "children": [
        {"name": "Image_1", "type": "Sprite"}]}]}]}})");
    ct::FileSearch::getInstance()->addSearchPath(res.string(), true);
    // Makes the next lookup search the paths again, so a location remembered for the game's own
    // layout is not used in place of the one just written.
    ct::FileSearch::getInstance()->purgeCache();
    ct::test::LogCapture log;
    makeAlbum();
    open();

    ASSERT_EQ(album->getItems().size(), 27u);
    for (const char* path : {"'Panel_1/tex_photo_2'", "'Panel_1/Text_2'", "'Panel_1/Image_face_2'",
                             "'Panel_1/Image_prop_1'"}) {
        // All 27 entries lack the same nodes, yet each path may be logged only once.
        EXPECT_EQ(log.count(std::string("content error: DataFileItem.csb: ") + path), 1) << path;
    }
    EXPECT_EQ(log.count("tex_nodata_3"), 0) << "its frame's absence says it";
    const DataFileItem* first = album->getItems().front();
    EXPECT_EQ(first->getGirl(), nullptr) << "reached, but there is no frame to show her in";
    EXPECT_EQ(first->getNumberText(), nullptr);
    // The one icon left still follows its value: the first entry has faces 0 and hides it, the
    // last has faces 2 and shows it.
    EXPECT_FALSE(first->getIcon(Value::Faces, 1)->isVisible());
    EXPECT_TRUE(album->getItems().back()->getIcon(Value::Faces, 1)->isVisible());
    drag(onPage(280, 400), 100);
    EXPECT_EQ(album->getTopItemY(), page().height / 2 + 100);
}

TEST_F(DataFileViewTest, AnUnreadablePageIsReportedAndTheAlbumStillCloses) {
    // Has to exist before the album is made, because the error is logged during creation.
    ct::test::LogCapture log;
    makeAlbum("no_such_page.png");
    EXPECT_EQ(log.count("content error: no_such_page.png: 'picture'"), 1);
    EXPECT_EQ(album->getItems().size(), 27u);
    open();
    // Uses a fixed corner of the window, which does not depend on the size of a page that failed
    // to load.
    tapAt(outside());
    advance(0.2);
    EXPECT_FALSE(album->isVisible());
    EXPECT_TRUE(catchers().empty());
}

}  // namespace
