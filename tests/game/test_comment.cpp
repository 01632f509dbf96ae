// The rating request on the game's own layout: placed as the home screen places it, its buttons
// answer on the press, and its picture keeps the touches on it from the screen below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Comment.h"
#include "ct/ui/button.h"
#include "ct/ui/image_view.h"
#include "tests/game/screen_fixture.h"
#include "tests/game/touch_probe.h"

namespace {

using game::test::centreOf;
using game::test::TouchProbe;

// A home screen stand-in (a probe counting the taps that reach it) with the panel at the
// window's centre, z-order 55.
class CommentTest : public game::test::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        screen = ct::Layer::create();
        scene->addChild(screen);
        below = TouchProbe::create();
        screen->addChild(below, 0);
    }

    Comment* open(std::function<void()> callback) {
        panel = Comment::createWithCallBack(std::move(callback));
        const ct::Size win = manager->getWinSize();
        panel->setPosition(win.width / 2, win.height / 2);
        screen->addChild(panel.get(), 55);
        return panel.get();
    }
    [[nodiscard]] ct::Node* picture() const {
        return panel->getRootNode()->getChildByName(Comment::kImageName);
    }

    ct::Layer* screen = nullptr;
    TouchProbe* below = nullptr;
    ct::RefPtr<Comment> panel;
};

TEST_F(CommentTest, TheLayoutIsCentredOnThePanelWithBothButtonsOnItsPicture) {
    open({});
    ASSERT_NE(picture(), nullptr);
    EXPECT_EQ(panel->getRootNode()->getParent(), panel.get());
    EXPECT_EQ(panel->getAnchorPoint(), ct::Vec2(0, 0));
    EXPECT_EQ(panel->getRootNode()->getAnchorPoint(), ct::Vec2(0.5f, 0.5f));
    const ct::Size win = manager->getWinSize();
    EXPECT_EQ(centreOf(panel->getRootNode()), ct::Vec2(win.width / 2, win.height / 2));
    EXPECT_TRUE(panel->isTouchEnabled());
    EXPECT_TRUE(static_cast<ct::ui::Widget*>(picture())->isTouchEnabled());
    ASSERT_NE(panel->getCancelButton(), nullptr);
    ASSERT_NE(panel->getConfirmButton(), nullptr);
    EXPECT_EQ(panel->getCancelButton()->getParent(), picture());
    EXPECT_EQ(panel->getConfirmButton()->getParent(), picture());
}

// Each button answers on the press: the panel is gone at once, and the release that follows
// reaches nothing (neither the button again nor the screen below).
TEST_F(CommentTest, ThePressOfAButtonAnswersAndClosesThePanel) {
    struct Case {
        const char* name;
        bool confirm;
        bool withCallback;
        int calls;
    };
    const std::vector<Case> cases = {
        {"cancel only closes", false, true, 0},
        {"confirm runs the callback and closes", true, true, 1},
        {"confirm without a callback closes", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        below->taps = 0;
        int calls = 0;
        std::function<void()> callback;
        if (c.withCallback) {
            callback = [&] {
                ++calls;
                EXPECT_EQ(panel->getParent(), screen) << "the callback runs before the panel goes";
            };
        }
        open(callback);
        ct::ui::Button* button = c.confirm ? panel->getConfirmButton() : panel->getCancelButton();
        const ct::Vec2 at = centreOf(button);
        touch(ct::TouchPhase::Began, at);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(panel->getParent(), nullptr) << "closed by the press";
        touch(ct::TouchPhase::Ended, at);
        EXPECT_EQ(calls, c.calls) << "the release does nothing more";
        EXPECT_EQ(below->taps, 0) << "nor does it reach the screen below";
        tapAt(at);
        EXPECT_EQ(below->taps, 1) << "where the button was, the screen takes touches again";
    }
}

// A press that slides off the button and is released elsewhere has answered all the same.
TEST_F(CommentTest, APressThatSlidesOffStillAnswers) {
    int calls = 0;
    open([&] { ++calls; });
    const ct::Vec2 at = centreOf(panel->getConfirmButton());
    touch(ct::TouchPhase::Began, at);
    touch(ct::TouchPhase::Moved, {5, 5});
    touch(ct::TouchPhase::Ended, {5, 5});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(panel->getParent(), nullptr);
    EXPECT_EQ(below->taps, 0);
}

// Touches on the picture away from the buttons change nothing and stay on the panel; beyond
// its picture the screen below still takes them.
TEST_F(CommentTest, ItsPictureKeepsTouchesFromTheScreenBelow) {
    int calls = 0;
    open([&] { ++calls; });
    ASSERT_NE(picture(), nullptr);
    const ct::Size size = picture()->getContentSize();
    for (const ct::Vec2 local : {ct::Vec2(size.width / 2, size.height / 2), ct::Vec2(5, 5),
                                 ct::Vec2(size.width - 5, size.height - 5)}) {
        tapAt(picture()->convertToWorldSpace(local));
    }
    EXPECT_EQ(below->taps, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(panel->getParent(), screen);

    const ct::Size win = manager->getWinSize();
    tapAt({5, 5});
    tapAt({win.width - 5, win.height - 5});
    EXPECT_EQ(below->taps, 2);
    EXPECT_EQ(panel->getParent(), screen);
}

// Layouts written by the test: a node the panel looks up that is missing is one content error
// naming the file and the node; what is left still works and nothing crashes.
class CommentBrokenContentTest : public game::test::GameTest {
  protected:
    static std::string layout(const std::string& imageChildren, bool withImage = true) {
        const std::string image =
            R"({"name": "Image_1", "type": "ImageView", "size": [500, 320],
                "position": [250, 160], "children": [)" +
            imageChildren + "]}";
        return R"({"version": 1, "root": {"name": "Root", "size": [500, 320], "children": [)" +
               (withImage ? image : std::string()) + "]}}";
    }
    static std::string button(const char* name, int x) {
        return std::string(R"({"name": ")") + name + R"(", "type": "Button", "size": [180, 80],
                "position": [)" +
               std::to_string(x) + ", 52]}";
    }
};

TEST_F(CommentBrokenContentTest, AMissingNodeIsReportedAndWhatIsLeftWorks) {
    struct Case {
        const char* name;
        std::string file;  // empty: no file
        std::string reported;
        bool cancel;
        bool confirm;
    };
    const std::vector<Case> cases = {
        {"no confirm button", layout(button("Button_Cancel", 135)), "'Image_1/Button_Confirm'",
         true, false},
        {"no cancel button", layout(button("Button_Confirm", 365)), "'Image_1/Button_Cancel'",
         false, true},
        {"no picture", layout("", false), "'Image_1'", false, false},
        {"no file", "", "Comment.csb", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(res / Comment::kLayoutFile);
        if (!c.file.empty()) {
            writeText(Comment::kLayoutFile, c.file);
        }
        ct::FileSearch::getInstance()->purgeCache();
        ct::LayoutLoader::destroyInstance();
        ct::test::LogCapture log;
        int calls = 0;
        ct::RefPtr<Comment> panel(Comment::createWithCallBack([&] { ++calls; }));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(log.count("Comment.csb"), 1);
        EXPECT_EQ(log.count(c.reported), 1);
        EXPECT_EQ(panel->getCancelButton() != nullptr, c.cancel);
        EXPECT_EQ(panel->getConfirmButton() != nullptr, c.confirm);

        scene->addChild(panel.get(), 55);
        panel->setPosition(320, 450);
        TouchProbe* below = TouchProbe::create();
        scene->addChild(below, 0);
        if (ct::ui::Button* left =
                c.cancel ? panel->getCancelButton() : panel->getConfirmButton()) {
            touch(ct::TouchPhase::Began, game::test::centreOf(left));
            EXPECT_EQ(panel->getParent(), nullptr) << "the button that is there still closes";
            EXPECT_EQ(calls, c.confirm ? 1 : 0);
        } else {
            tapAt({300, 430});
            EXPECT_EQ(below->taps, 1) << "without a picture the panel keeps no touches";
            panel->removeFromParent();
        }
        below->removeFromParent();
    }
}

}  // namespace
