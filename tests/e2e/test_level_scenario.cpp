// A level played through the driver as a player plays it, with real taps: the game scene of
// 2012 on a fresh store, its introduction, the clock menu, every point of the first stage with
// the bars and the one-time guides, the stage end (ripple, cover, message box) and the way home;
// then the time machine's selection inside a level, travelling to another year.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/e2e/driver_play.h"

namespace chronotap {
namespace {

namespace fs = std::filesystem;

class LevelScenarioTest : public test::DriverPlayTest {
  protected:
    void SetUp() override { useContent({"world_2012.plist", "LevelLayer.csb"}); }

    void start(const std::string& level,
               const std::string& storePath = ":memory:", int frameWidth = 720,
               int frameHeight = 1280) {
        DriverOptions options;
        options.resourceDirectory = res.string();
        options.storePath = storePath;
        options.frameWidth = frameWidth;
        options.frameHeight = frameHeight;
        options.time = 1000;
        options.start = DriverStart{DriverStart::Kind::Level, level};
        session = std::make_unique<DriverSession>(options);
        std::string error;
        ASSERT_TRUE(session->start(error)) << error;
    }
    // A store file of its own, for a session that must begin with progress already made.
    std::string scratchStore() { return (scratchFolder() / "store.sqlite").string(); }

    std::string text(const std::string& name) {
        const Json nodes = find({{"name", name}});
        return nodes.empty() ? "<none>" : nodes.at(0).value("text", "<no text>");
    }
    void tapNode(const std::string& name) { ok({{"cmd", "tap_node"}, {"name", name}}); }
    void tap(double x, double y) { ok({{"cmd", "tap"}, {"x", x}, {"y", y}}); }
    Json javaCalls(const std::string& method) {
        Json result = Json::array();
        const Json calls = ok({{"cmd", "java"}})["calls"];
        for (const Json& call : calls) {
            if (call["method"] == method) {
                result.push_back(call["args"]);
            }
        }
        return result;
    }
    int arrows() {
        int n = 0;
        const Json images = find({{"type", "ImageView"}});
        for (const Json& image : images) {
            n += image.value("image", "") == "guide_arrow.png";
        }
        return n;
    }
    Json store() { return ok({{"cmd", "store"}})["store"]; }
    int collected() { return world()["props"]["collectCount"]; }

    // Reads every page of the introduction panel on screen until it has gone.
    void readIntroduction() {
        for (int page = 0; page < 20 && !find({{"type", "Introduce"}}).empty(); ++page) {
            tapNode("Button_Next");
            advance(0.2);
        }
        ASSERT_TRUE(find({{"type", "Introduce"}}).empty()) << "the introduction closes";
        ASSERT_EQ(info()["dispatcher"], true) << "input is back after the panel closed";
    }

    // Tap a wanderer, wait for the punch to land, tap it again, wait until one is collected.
    // A character that wanders into the way between the taps takes the tap instead, so a point
    // may need another try.
    void collectOne() {
        const int before = collected();
        for (int attempt = 0; attempt < 8; ++attempt) {
            // The hero takes a new target only once the last kick has ended.
            ASSERT_TRUE(until([&] { return hero()["props"]["status"] == kStop; }, 3));
            Json target;
            ASSERT_TRUE(until(
                [&] {
                    return !(target = touchable(kStop, true)).is_null() ||
                           !(target = touchable(kWandering, true)).is_null();
                },
                10))
                << "a character to tap";
            tap(target["props"]["x"], target["props"]["y"]);
            if (target["props"]["status"] == kWandering) {
                until([&] { return hero()["props"]["status"] == kPunch; }, 2);
                ASSERT_TRUE(until([&] { return info()["dispatcher"] == true; }, 2.5));
                continue;
            }
            if (until([&] { return collected() > before; }, 3)) {
                ASSERT_EQ(collected(), before + 1);
                return;
            }
        }
        FAIL() << "no character collected; characters: " << characters().dump();
    }
};

// The introduction's shade takes every touch up to the top of the tallest screen (21:9): the clock
// above it neither opens its menu nor spends a pill.
TEST_F(LevelScenarioTest, AnOpenIntroductionBlocksTheWholeOfATallScreen) {
    start("2012", ":memory:", 1080, 2520);
    advance(1.0);
    ASSERT_FALSE(find({{"type", "Introduce"}}).empty());
    const Json pills = store()["kKeyDefaultPills"];
    const Json clock = find({{"name", "Button_Pill"}}).at(0)["bbox"];
    EXPECT_GT(clock[1].get<double>() + clock[3].get<double>(), 1400) << "the clock is high up";
    tap(clock[0].get<double>() + clock[2].get<double>() / 2,
        clock[1].get<double>() + clock[3].get<double>() / 2);
    advance(0.5);
    for (const Json& use : find({{"name", "Button_Use"}})) {
        EXPECT_FALSE(use["shown"].get<bool>()) << "the clock menu opened under the introduction";
    }
    EXPECT_EQ(store()["kKeyDefaultPills"], pills);
    EXPECT_FALSE(find({{"type", "Introduce"}}).empty()) << "the introduction is still up";
}

// The level selection opens between the bars on every shape: as laid out where the screen is
// high enough, smaller where it is not (4:3), never under the top bar.
TEST_F(LevelScenarioTest, TheLevelSelectionOpensBetweenTheBarsOnEveryShape) {
    struct Shape {
        const char* name;
        int width, height;
        double scale;
    };
    for (const Shape& shape : {Shape{"16:9", 720, 1280, 1.0}, Shape{"20:9", 1080, 2400, 1.0},
                               Shape{"4:3", 1536, 2048, 0.71}}) {
        SCOPED_TRACE(shape.name);
        start("2012", ":memory:", shape.width, shape.height);
        advance(1.0);
        readIntroduction();
        ok({{"cmd", "tap_node"}, {"name", "Button_Red"}});
        advance(0.5);
        const Json pages = find({{"name", "PageView"}}).at(0);
        const Json box = pages["bbox"];
        const double top = box[1].get<double>() + box[3].get<double>();
        const double visible = info()["visible_size"][1].get<double>();
        EXPECT_NEAR(box[3].get<double>() / 680, shape.scale, 0.01);
        EXPECT_GE(box[1].get<double>(), 220) << "over the bottom bar";
        EXPECT_LE(top, visible - 130) << "under the top bar";
    }
}

TEST_F(LevelScenarioTest, TheFirstStageOf2012FromTheIntroductionToTheHomeScreen) {
    start("2012");
    advance(1.0);
    ASSERT_EQ(info()["scene"], "ZuGameScene");
    EXPECT_EQ(text("Text_Title"), "Summer Festival 2012");
    EXPECT_EQ(text("Text_Current"), "0");
    EXPECT_EQ(text("Text_Max"), "12");
    EXPECT_EQ(javaCalls("showAdBanner").size(), 1u) << "the banner 0.8 s after entering";
    readIntroduction();
    EXPECT_EQ(store()["2012kDiveInfoKey"], true);

    // The clock menu: the first pill is used, the second use is refused.
    for (const bool hasPill : {true, false}) {
        tapNode("Button_Pill");
        advance(0.2);
        tapNode("Button_Use");
        advance(0.1);
        const Json alerts = ok({{"cmd", "alerts"}})["alerts"];
        ASSERT_FALSE(alerts.empty());
        EXPECT_EQ(alerts.back()["title"], "Use Clock");
        EXPECT_EQ(alerts.back()["message"],
                  hasPill ? "Success" : "Please share or watch video to get the Clock");
        // The first tap outside the bar only takes the menu's catcher away.
        const int before = collected();
        tap(320, 450);
        advance(0.2);
        EXPECT_EQ(collected(), before);
        EXPECT_EQ(info()["dispatcher"], true);
    }
    EXPECT_EQ(plays("se_capsule.mp3"), 1);
    EXPECT_EQ(plays("se_ng.mp3"), 1);
    EXPECT_EQ(store()["kKeyDefaultPills"], 0);

    for (int point = 1; point <= 12; ++point) {
        SCOPED_TRACE("point " + std::to_string(point));
        collectOne();
        if (point < 12) {
            EXPECT_EQ(text("Text_Current"), std::to_string(point));
            EXPECT_EQ(text("Text_Max"), "12");
            const Json bar = find({{"name", "LoadingBar_1"}}).at(0);
            EXPECT_NEAR(bar["props"]["percent"].get<double>(), point * 100.0 / 12, 1e-3);
        }
        if (point == 1) {
            EXPECT_EQ(store()["FirstPlay"], true);
            ASSERT_EQ(find({{"type", "Introduce"}}).size(), 1u) << "the first-play guide";
            readIntroduction();
        }
        if (point == 10) {
            EXPECT_EQ(store()["FirstPlayArrow"], true);
            ASSERT_EQ(find({{"type", "Introduce"}}).size(), 1u) << "the use-item guide";
            EXPECT_EQ(arrows(), 1);
            readIntroduction();
            EXPECT_TRUE(arrows() == 0) << "the arrow goes with its panel";
        }
    }

    // The stage is complete: the clear sound, the cover over the rippling field.
    EXPECT_EQ(plays("se_clear.mp3"), 1);
    EXPECT_EQ(text("Text_Current"), "12");
    ASSERT_EQ(find({{"type", "EndingLayer"}}).size(), 1u);
    const Json beforeCover = store();
    EXPECT_EQ(beforeCover["2012StageSaveKey"], 1);
    EXPECT_EQ(beforeCover["2012CurPointSaveKey"], 0);
    advance(1.0);
    Json wanderer = touchable(kWandering, true);
    if (!wanderer.is_null()) {
        tap(wanderer["props"]["x"], wanderer["props"]["y"]);
        advance(0.6);
        EXPECT_NE(hero()["props"]["status"], kPunch) << "the cover takes every tap";
    }
    EXPECT_TRUE(javaCalls("messageBoxC").empty());
    advance(3.0);
    EXPECT_TRUE(find({{"type", "EndingLayer"}}).empty());
    const Json boxes = javaCalls("messageBoxC");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Json({"Stage cleared! 2012's visitors are back in their own time.", "",
                              "Confirm", "Confirm"}));

    ok({{"cmd", "java_confirm"}});
    advance(0.1);
    EXPECT_EQ(plays("se_timemachine.mp3"), 1);
    advance(2.0);
    EXPECT_EQ(info()["scene"], "FrontLayer");
    EXPECT_EQ(info()["dispatcher"], true);
    EXPECT_EQ(store()["2012StageSaveKey"], 1) << "one stage per visit";
}

TEST_F(LevelScenarioTest, TheTimeMachineInsideALevelTravelsToAnotherYear) {
    // 2012 done, so 2005 (locked by it) can be entered.
    const std::string path = scratchStore();
    start("2012", path);
    ok({{"cmd", "store_set"}, {"key", "2012StageSaveKey"}, {"value", 2}});
    session.reset();
    start("2012", path);
    advance(1.0);
    readIntroduction();

    tapNode("Button_Red");
    advance(0.4);
    EXPECT_EQ(plays("se_panel_open.mp3"), 1);
    const Json view = find({{"type", "PageView"}}).at(0);
    const Json box = view["bbox"];
    const double y = box[1].get<double>() + box[3].get<double>() / 2;
    // Swipe from the right to the left: the next page (2005) comes in.
    ok({{"cmd", "touch"}, {"phase", "began"}, {"x", 560}, {"y", y}});
    for (double x = 520; x >= 120; x -= 40) {
        ok({{"cmd", "touch"}, {"phase", "moved"}, {"x", x}, {"y", y}});
    }
    ok({{"cmd", "touch"}, {"phase", "ended"}, {"x", 120}, {"y", y}});
    advance(1.0);

    // The ready button of the page on screen.
    Json ready;
    for (const Json& button : find({{"name", "ReadyButton"}})) {
        const double x = button["bbox"][0].get<double>() + button["bbox"][2].get<double>() / 2;
        if (x > 0 && x < 640) {
            ready = button;
        }
    }
    ASSERT_FALSE(ready.is_null()) << "a ready button on screen";
    ok({{"cmd", "tap_node"}, {"path", ready["path"]}});
    const Json boxes = javaCalls("messageBoxCC");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Json({"School Days 2005", "Travel to 2005?", "Cancel", "Confirm"}));

    ok({{"cmd", "java_confirm"}});
    advance(0.1);
    EXPECT_EQ(plays("se_timemachine_after.mp3"), 1);
    EXPECT_GE(plays("se_bottun.mp3"), 1);
    advance(2.1);
    EXPECT_EQ(info()["scene"], "ZuGameScene");
    EXPECT_EQ(text("Text_Title"), "School Days 2005");
    EXPECT_EQ(store()["2005kDiveInfoKey"], true);
}

}  // namespace
}  // namespace chronotap
