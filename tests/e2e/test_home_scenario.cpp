// The home screen through the driver from a fresh store, as a new player meets it: the guide to
// its end, the introduction, the girl speaking, the album, and the time machine into a level;
// then a second launch on the same store, without the guide.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "ct/storage/property_list.h"
#include "tests/e2e/driver_play.h"

namespace chronotap {
namespace {

namespace fs = std::filesystem;

class HomeScenarioTest : public test::DriverPlayTest {
  protected:
    void SetUp() override { useContent({"FrontLayer.csb", "girlconfig.plist"}); }
    void launch(int frameWidth = 720, int frameHeight = 1280) {
        session.reset();
        DriverOptions options;
        options.frameWidth = frameWidth;
        options.frameHeight = frameHeight;
        options.resourceDirectory = res.string();
        options.storePath = (scratchFolder() / "store.sqlite").string();
        options.time = 1000;
        session = std::make_unique<DriverSession>(options);
        std::string error;
        ASSERT_TRUE(session->start(error)) << error;
    }
    Json store() { return ok({{"cmd", "store"}})["store"]; }
    // The last drawn of the shown nodes called `name` (the bar above the others).
    Json topmost(const std::string& name) {
        Json last;
        const Json nodes = find({{"name", name}});
        for (const Json& node : nodes) {
            if (node["shown"] == true) {
                last = node;
            }
        }
        return last;
    }
    void tapPath(const Json& node) { ok({{"cmd", "tap_node"}, {"path", node["path"]}}); }
    // Every line of the girl's speech file in her first status, with its line breaks.
    std::set<std::string> linesOfTheFirstStatus() {
        const ct::ValueMap config = ct::PropertyList::readFile((res / "girlconfig.plist").string());
        const std::string statusFile = ct::lookup(config, "status_0_0_0").asString();
        const ct::ValueMap status = ct::PropertyList::readFile((res / statusFile).string());
        const ct::ValueMap speech = ct::PropertyList::readFile(
            (res / ct::lookup(status, "speakcontent").asString()).string());
        std::set<std::string> lines;
        for (const auto& [line, voices] : speech) {
            std::string text = line;
            for (std::size_t at; (at = text.find("\\n")) != std::string::npos;) {
                text.replace(at, 2, "\n");
            }
            lines.insert(text);
        }
        return lines;
    }
    // The texts shown inside the girl's subtree.
    std::set<std::string> girlTexts() {
        std::set<std::string> texts;
        const Json girls = find({{"type", "Girl"}});
        if (girls.empty()) {
            return texts;
        }
        const std::string prefix = girls.at(0)["path"].get<std::string>() + "/";
        const Json nodes = find({{"type", "Text"}});
        for (const Json& node : nodes) {
            if (node["path"].get<std::string>().rfind(prefix, 0) == 0 && node["shown"] == true &&
                !node.value("text", "").empty()) {
                texts.insert(node["text"].get<std::string>());
            }
        }
        return texts;
    }
    int voicesPlayed() {
        int n = 0;
        const Json calls = ok({{"cmd", "audio"}})["calls"];
        for (const Json& call : calls) {
            n += call["op"] == "playEffect" &&
                 call["file"].get<std::string>().rfind("voice/", 0) == 0;
        }
        return n;
    }
};

TEST_F(HomeScenarioTest, AFirstLaunchFromTheGuideIntoALevelAndASecondLaunchWithoutTheGuide) {
    launch();
    ASSERT_EQ(info()["scene"], "FrontLayer");
    ASSERT_EQ(find({{"type", "GuideLayer"}}).size(), 1u);
    advance(50.4);
    EXPECT_FALSE(store().contains("NotFirstTime"));
    advance(0.2);
    EXPECT_EQ(store()["NotFirstTime"], true);

    // The stage introduction, page by page.
    for (int page = 0; page < 20 && !find({{"type", "Introduce"}}).empty(); ++page) {
        ok({{"cmd", "tap_node"}, {"name", "Button_Next"}});
        advance(0.2);
    }
    ASSERT_TRUE(find({{"type", "Introduce"}}).empty());

    // The album: opened by its button, dragged, closed by a tap outside it.
    const int albumSounds = plays("se_album.mp3");
    tapPath(topmost("Button_1"));
    advance(0.3);
    EXPECT_EQ(plays("se_album.mp3"), albumSounds + 1);
    const Json views = find({{"type", "DataFileView"}});
    Json open;
    for (const Json& view : views) {
        if (view["shown"] == true) {
            open = view;
        }
    }
    ASSERT_FALSE(open.is_null()) << "the album is open";
    const Json itemsBefore = find({{"type", "DataFileItem"}});
    const double cx = open["bbox"][0].get<double>() + open["bbox"][2].get<double>() / 2;
    const double cy = open["bbox"][1].get<double>() + open["bbox"][3].get<double>() / 2;
    ok({{"cmd", "touch"}, {"phase", "began"}, {"x", cx}, {"y", cy}});
    for (int step = 1; step <= 10; ++step) {
        ok({{"cmd", "touch"}, {"phase", "moved"}, {"x", cx}, {"y", cy + step * 20}});
    }
    ok({{"cmd", "touch"}, {"phase", "ended"}, {"x", cx}, {"y", cy + 200}});
    advance(0.2);
    EXPECT_NE(find({{"type", "DataFileItem"}}), itemsBefore) << "the drag moved the list";
    ok({{"cmd", "tap"}, {"x", 10}, {"y", 10}});
    advance(0.5);
    bool stillOpen = false;
    const Json after = find({{"type", "DataFileView"}});
    for (const Json& view : after) {
        stillOpen = stillOpen || view["shown"] == true;
    }
    EXPECT_FALSE(stillOpen) << "a tap outside closes the album";
    EXPECT_GE(plays("se_album.mp3"), albumSounds + 2);

    // The time machine: the red button, the first page shown is 2012, its ready button.
    tapPath(topmost("Button_Red"));
    advance(0.5);
    Json ready;
    const Json buttons = find({{"name", "ReadyButton"}});
    for (const Json& button : buttons) {
        const double x = button["bbox"][0].get<double>() + button["bbox"][2].get<double>() / 2;
        if (button["shown"] == true && x > 0 && x < 640) {
            ready = button;
        }
    }
    ASSERT_FALSE(ready.is_null());
    tapPath(ready);
    const Json calls = ok({{"cmd", "java"}})["calls"];
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back()["method"], "messageBoxCC");
    ok({{"cmd", "java_confirm"}});
    advance(2.2);
    EXPECT_EQ(info()["scene"], "ZuGameScene");

    launch();
    EXPECT_EQ(info()["scene"], "FrontLayer");
    EXPECT_TRUE(find({{"type", "GuideLayer"}}).empty()) << "no guide on a later launch";

    // While 2012 is unfinished the eco picture covers her; once it is done she takes taps. A tap
    // shows a line of her speech file in the bubble and plays its voice.
    ok({{"cmd", "store_set"}, {"key", "2012StageSaveKey"}, {"value", 2}});
    launch();
    advance(1.0);
    // Every launch may ask for a rating first; the player declines.
    ASSERT_EQ(find({{"type", "Comment"}}).size(), 1u);
    ok({{"cmd", "tap_node"}, {"name", "Button_Cancel"}});
    advance(0.2);
    ASSERT_TRUE(find({{"type", "Comment"}}).empty());
    const std::set<std::string> lines = linesOfTheFirstStatus();
    ASSERT_FALSE(lines.empty());
    const Json picture = find({{"name", "Girl"}}).at(0);  // her layout's root
    ok({{"cmd", "tap"},
        {"x", picture["bbox"][0].get<double>() + picture["bbox"][2].get<double>() / 2},
        {"y", picture["bbox"][1].get<double>() + picture["bbox"][3].get<double>() / 2}});
    advance(0.2);
    const std::set<std::string> said = girlTexts();
    ASSERT_EQ(said.size(), 1u) << "one line in the bubble";
    EXPECT_TRUE(lines.contains(*said.begin())) << *said.begin();
    EXPECT_EQ(voicesPlayed(), 1);
}

// However low the screen, her words show under the home's bar, where they can be read.
TEST_F(HomeScenarioTest, TheGirlsWordsShowUnderTheBarOnEveryShape) {
    struct Shape {
        const char* name;
        int width, height;
    };
    for (const Shape& shape :
         {Shape{"16:9", 720, 1280}, Shape{"20:9", 1080, 2400}, Shape{"4:3", 1536, 2048}}) {
        SCOPED_TRACE(shape.name);
        fs::remove(scratchFolder() / "store.sqlite");
        launch(shape.width, shape.height);
        ok({{"cmd", "store_set"}, {"key", "NotFirstTime"}, {"value", true}});
        ok({{"cmd", "store_set"}, {"key", "2012StageSaveKey"}, {"value", 2}});
        launch(shape.width, shape.height);
        advance(1.5);
        if (!find({{"name", "Button_Cancel"}}).empty()) {
            ok({{"cmd", "tap_node"}, {"name", "Button_Cancel"}});  // the rating request
        }
        advance(0.5);
        const Json girl = find({{"name", "Girl"}}).at(0)["bbox"];
        ok({{"cmd", "tap"},
            {"x", girl[0].get<float>() + girl[2].get<float>() / 2},
            {"y", girl[1].get<float>() + girl[3].get<float>() / 2}});
        advance(0.5);
        const Json bubble = topmost("SpeechBubble");
        ASSERT_FALSE(bubble.is_null()) << "she did not speak";
        const Json bar = topmost("Bar")["bbox"];
        const float bubbleTop = bubble["bbox"][1].get<float>() + bubble["bbox"][3].get<float>();
        EXPECT_LE(bubbleTop, bar[1].get<float>() + 0.5f);
        EXPECT_FALSE(girlTexts().empty());
    }
}

// The album opens whole on every shape, under the home's bar, with room outside it to close it.
TEST_F(HomeScenarioTest, TheAlbumOpensUnderTheBarOnEveryShape) {
    struct Shape {
        const char* name;
        int width, height;
        bool smaller;
    };
    double laidOut = 0;
    for (const Shape& shape : {Shape{"16:9", 720, 1280, false}, Shape{"20:9", 1080, 2400, false},
                               Shape{"4:3", 1536, 2048, true}}) {
        SCOPED_TRACE(shape.name);
        fs::remove(scratchFolder() / "store.sqlite");
        launch(shape.width, shape.height);
        ok({{"cmd", "store_set"}, {"key", "NotFirstTime"}, {"value", true}});
        ok({{"cmd", "store_set"}, {"key", "HadCommente"}, {"value", true}});
        launch(shape.width, shape.height);
        advance(1.5);
        tapPath(topmost("Button_1"));
        advance(0.5);
        // The album's page: the largest picture in the album's subtree.
        Json album;
        for (const Json& node : find({{"type", "DataFileView"}})) {
            if (node["shown"] == true) {
                album = node;
            }
        }
        ASSERT_FALSE(album.is_null());
        const std::string prefix = album["path"].get<std::string>() + "/";
        Json page;
        for (const Json& node : find({{"type", "ImageView"}})) {
            if (node["path"].get<std::string>().rfind(prefix, 0) == 0 && node["shown"] == true &&
                (page.is_null() || node["bbox"][3] > page[3])) {
                page = node["bbox"];
            }
        }
        ASSERT_FALSE(page.is_null());
        const Json bar = topmost("Bar")["bbox"];
        EXPECT_LE(page[1].get<double>() + page[3].get<double>(), bar[1].get<double>())
            << "over the bar";
        EXPECT_GT(page[1].get<double>(), 0) << "cut by the frame's bottom";
        EXPECT_GT(page[3].get<double>(), 500) << "too small to read";
        if (laidOut == 0) {
            laidOut = page[3].get<double>();  // 16:9: as laid out
        }
        EXPECT_EQ(page[3].get<double>() < laidOut - 1, shape.smaller) << page.dump();
    }
}

}  // namespace
}  // namespace chronotap
