/*
 * Writes small JSON layouts to a temporary directory, has LayoutLoader turn them into node trees
 * and timelines, and checks the resulting properties and the captured log lines. The file search
 * and the loader are shared by the whole process and keep caches, so the fixture resets both
 * around a test, and tests that rewrite a file under the same name purge the loader first. Tables
 * drive the error tests: a row holds a document or a value, and the loop expects either a clean
 * log or exactly one line with given fragments. The last tests cover files that are absent, and
 * when that is reported again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ct/layout.h"
#include "ct/storage/file_search.h"
#include "ct/ui.h"
#include "support/engine_fixture.h"

namespace ct {
namespace {

using test::EngineTest;
using test::LogCapture;

// Gives a test its own directory as the one search path and a fresh loader. Tests reuse names such
// as Bar.csb, so a parsed copy left by an earlier test would hide the file the next one writes.
class LayoutTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test processes running side by side apart, and the test name keeps
        // tests within one process apart, so none of them removes or overwrites another's files.
        dir = std::filesystem::temp_directory_path() /
              ("ct_layout_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        FileSearch::getInstance()->setSearchPaths({dir.string()});
        // Changing the search paths is followed by a purge so that a lookup remembered from before
        // cannot answer for a name that now belongs in this directory.
        FileSearch::getInstance()->purgeCache();
        LayoutLoader::destroyInstance();
    }
    void TearDown() override {
        // The loader goes before the directory its layouts came from, and the base fixture is torn
        // down last, mirroring SetUp, which starts it first.
        LayoutLoader::destroyInstance();
        std::filesystem::remove_all(dir);
        FileSearch::getInstance()->setSearchPaths({});
        FileSearch::getInstance()->purgeCache();
        EngineTest::TearDown();
    }
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // loader can read the whole text at once. An existing file of that name is truncated, which
    // the cache test relies on.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
    }
    std::filesystem::path dir;
};

// Plain JSON, although the tests save it under a .csb name. It nests three levels deep, with a
// child under a Sprite, and leaves out some keys on purpose of the checks below: the root has no
// type, and Text_Count_1 has no size.
constexpr const char* kBar = R"({
  "version": 1,
  "root": {
    "name": "Root", "size": [640, 120],
    "children": [
      {"name": "Background", "type": "Panel", "size": [640, 120], "backgroundColor": [10, 20, 30],
       "backgroundOpacity": 128, "children": [
        {"name": "Button_Red", "type": "Button", "tag": 7, "position": [600, 60],
         "size": [60, 60], "anchor": [0.5, 0.5], "z": 2, "pressed": "red_down.png"},
        {"name": "Text_Count_1", "type": "Text", "text": "0", "fontSize": 30, "hAlign": "center",
         "textColor": [255, 0, 0]},
        {"name": "Label_Year_1", "type": "CharMapLabel", "text": "2", "charMap": "digits.png",
         "itemWidth": 20, "itemHeight": 32, "startChar": "0"},
        {"name": "LoadingBar_1", "type": "LoadingBar", "percent": 40, "direction": "right"},
        {"name": "Sprite_Radar", "type": "Sprite", "scale": 0.5, "rotation": 45, "visible": false,
         "opacity": 100, "color": [1, 2, 3], "children": [{"name": "Node_1"}]}
      ]},
      {"name": "Pages", "type": "PageView", "size": [400, 300], "scrollThreshold": 175,
       "children": [{"name": "a", "type": "Panel", "size": [400, 300]},
                    {"name": "b", "type": "Panel", "size": [400, 300]}]}
    ]
  }
})";

TEST_F(LayoutTest, BuildsTheTreeWithTypesAndProperties) {
    write("Bar.csb", kBar);
    LogCapture log;
    Node* root = LayoutLoader::createNode("Bar.csb");
    // A key or value in kBar that the loader does not accept would be logged as a content error,
    // so this catches it before the property checks fail for a less obvious reason.
    EXPECT_EQ(log.count("content error"), 0);
    EXPECT_EQ(root->getName(), "Root");
    EXPECT_EQ(root->getContentSize(), Size(640, 120));

    auto* background = root->getChildByName<ui::Panel*>("Background");
    ASSERT_NE(background, nullptr);
    // The layout gives a colour and an opacity but no colour type, so Solid has to follow from
    // backgroundColor being present.
    EXPECT_EQ(background->getBackGroundColorType(), ui::Panel::BackGroundColorType::Solid);
    EXPECT_EQ(background->getBackGroundColorOpacity(), 128);

    auto* button = background->getChildByName<ui::Button*>("Button_Red");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTag(), 7);
    EXPECT_EQ(button->getLocalZOrder(), 2);
    EXPECT_EQ(button->getPosition(), Vec2(600, 60));
    EXPECT_EQ(button->getContentSize(), Size(60, 60));
    EXPECT_EQ(button->getPressedFile(), "red_down.png");
    // Nothing in the layout enables touch for the button, so this comes from the button type
    // itself.
    EXPECT_TRUE(button->isTouchEnabled());

    auto* text = background->getChildByName<ui::Text*>("Text_Count_1");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "0");
    EXPECT_EQ(text->getFontSize(), 30);
    EXPECT_EQ(text->getTextHorizontalAlignment(), TextAlignment::Center);
    // Text takes its size from the rendered string, and the layout sets none. A height above the
    // font size of 30 shows that the text was measured after the font size was applied.
    EXPECT_GT(text->getContentSize().height, 30);

    auto* digit = background->getChildByName<ui::CharMapLabel*>("Label_Year_1");
    ASSERT_NE(digit, nullptr);
    // The width is the number of characters times itemWidth: one character, "2", at 20 wide and 32
    // high gives 20 by 32.
    EXPECT_EQ(digit->getContentSize(), Size(20, 32));

    auto* bar = background->getChildByName<ui::LoadingBar*>("LoadingBar_1");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPercent(), 40);
    EXPECT_EQ(bar->getDirection(), ui::LoadingBar::Direction::Right);

    auto* radar = background->getChildByName<Sprite*>("Sprite_Radar");
    ASSERT_NE(radar, nullptr);
    // The layout has the single number 0.5 for scale, which must reach the vertical axis too. The
    // exact comparison works because 0.5 has an exact binary form.
    EXPECT_EQ(radar->getScaleY(), 0.5f);
    EXPECT_EQ(radar->getRotation(), 45);
    EXPECT_FALSE(radar->isVisible());
    EXPECT_EQ(radar->getOpacity(), 100);
    EXPECT_EQ(radar->getColor(), (Color3B{1, 2, 3}));
    EXPECT_NE(radar->getChildByName("Node_1"), nullptr);

    auto* pages = root->getChildByName<ui::PageView*>("Pages");
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->getPageCount(), 2);
    EXPECT_EQ(pages->getCustomScrollThreshold(), 175);
}

TEST_F(LayoutTest, ParsedFilesAreCachedAndEachBuildIsANewTree) {
    write("Bar.csb", kBar);
    Node* first = LayoutLoader::createNode("Bar.csb");
    // Replaces the file on disk while its parsed form is still cached. The next build must still
    // give "Root", so the loader does not look at the file again until purgeCache.
    write("Bar.csb", R"({"root": {"name": "Changed"}})");
    Node* second = LayoutLoader::createNode("Bar.csb");
    EXPECT_NE(first, second);
    EXPECT_EQ(second->getName(), "Root") << "built from the cache";
    // Two builds of one file leave one entry, since the cache holds parsed files and not the trees
    // made from them.
    EXPECT_EQ(LayoutLoader::getInstance()->getCacheSize(), 1u);
    LayoutLoader::getInstance()->purgeCache();
    EXPECT_EQ(LayoutLoader::createNode("Bar.csb")->getName(), "Changed");
}

// A custom root class, as the level selection builds its own.
class CustomLayer : public ui::Widget {
  public:
    static CustomLayer* create() { return createAutoreleased<CustomLayer>(); }
};

class CustomReader : public NodeReader {
  public:
    // Passed by address to registerReader, so the loader obtains the reader by calling it. The
    // static instance outlives any loader that the fixture destroys.
    static CustomReader* getInstance() {
        static CustomReader reader;
        return &reader;
    }
    Node* createNodeWithFlatBuffers(const NodeOptions& options) override {
        ++built;
        CustomLayer* layer = CustomLayer::create();
        // The override picks the class of the node and leaves name, position and the other common
        // properties to the base step. Without this call the layer would come back with its
        // defaults, and the name and position checks would fail.
        NodeReader::setPropsWithFlatBuffers(layer, options);
        return layer;
    }
    // Not reset between builds, so it counts for the life of the process. Another build through
    // this reader would change the count of 1 that the test expects.
    int built = 0;
};

TEST_F(LayoutTest, NamedReaderBuildsTheCustomRootAndTheBasePropertyStepSetsIt) {
    write("LevelLayer.csb", R"({"root": {"type": "Widget", "name": "LevelLayer",
        "reader": "LevelLayerReader", "position": [3, 4],
        "children": [{"name": "PageView", "type": "PageView", "size": [640, 600]}]}})");
    {
        // The capture is confined to this block, which covers the build made before the reader is
        // registered: a Widget is built from the type key, and one line names the reader that was
        // not found.
        LogCapture log;
        Node* plain = LayoutLoader::createNode("LevelLayer.csb");
        EXPECT_EQ(dynamic_cast<CustomLayer*>(plain), nullptr);
        EXPECT_NE(dynamic_cast<ui::Widget*>(plain), nullptr) << "falls back to its type";
        EXPECT_EQ(log.count("no reader \"LevelLayerReader\""), 1);
    }
    // The cache is not purged here, yet the next build uses the reader. The reader's name is
    // therefore resolved when a tree is built, not when the file is parsed.
    LayoutLoader::getInstance()->registerReader("LevelLayerReader", &CustomReader::getInstance);
    Node* root = LayoutLoader::createNode("LevelLayer.csb");
    auto* layer = dynamic_cast<CustomLayer*>(root);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(CustomReader::getInstance()->built, 1);
    EXPECT_EQ(layer->getName(), "LevelLayer");
    EXPECT_EQ(layer->getPosition(), Vec2(3, 4));
    EXPECT_NE(layer->getChildByName<ui::PageView*>("PageView"), nullptr);
}

TEST_F(LayoutTest, ContentErrorsAreOneLineEachWithFileNodePathAndKeyAndNeverFatal) {
    struct Case {
        const char* what;
        const char* document;
        std::vector<std::string> expectedInLine;  // all in one log line
        // Null makes an empty function, which the loop tests before calling. Rows that need no
        // look at the tree use that.
        std::function<void(Node*)> check;
    };
    // Paths in the expected lines join node names with slashes, and an unnamed node appears as its
    // index from zero: the second child of R is "R/[1]". Timeline entries are indexed the same
    // way. Ranges include both ends, so with a duration of 10 a key frame at 11 is refused with "0
    // to 10".
    const Case cases[] = {
        {"unknown node type",
         R"({"root": {"name": "R", "children": [{"name": "A", "type": "Gizmo"}, {"name": "B"}]}})",
         {"R/A", "'type'", "Gizmo"},
         [](Node* root) {
             // A node of unknown type is left out of the tree, while its sibling is still built.
             EXPECT_EQ(root->getChildByName("A"), nullptr);
             EXPECT_NE(root->getChildByName("B"), nullptr);
         }},
        {"unknown property",
         R"({"root": {"name": "R", "children": [{"name": "A", "colour": [1, 2, 3], "tag": 5}]}})",
         {"R/A", "'colour'"},
         [](Node* root) { EXPECT_EQ(root->getChildByName("A")->getTag(), 5); }},
        {"property of another type",
         R"({"root": {"name": "R", "children": [{"name": "A", "type": "Sprite", "percent": 5}]}})",
         {"R/A", "'percent'", "Sprite"},
         nullptr},
        {"wrong value kind",
         R"({"root": {"name": "R", "children": [{"name": "A", "position": "left", "tag": 2}]}})",
         {"R/A", "'position'", "two numbers", "text"},
         [](Node* root) {
             // The refused position stays at its default, and the tag that follows it in the same
             // node is still applied.
             EXPECT_EQ(root->getChildByName("A")->getPosition(), Vec2());
             EXPECT_EQ(root->getChildByName("A")->getTag(), 2);
         }},
        {"value out of range",
         R"({"root": {"name": "R", "children": [{"name": "A", "opacity": 300}]}})",
         {"R/A", "'opacity'", "0 to 255"},
         nullptr},
        {"unnamed node by index",
         R"({"root": {"name": "R", "children": [{}, {"tag": "x"}]}})",
         {"R/[1]", "'tag'"},
         nullptr},
        {"bad JSON",
         R"({"root": {"name": "R",)",
         {"Broken.csb", "not a valid layout"},
         [](Node* root) { EXPECT_EQ(root->getChildrenCount(), 0u); }},
        {"no root", R"({"timeline": {"duration": 10}})", {"Broken.csb", "'root'"}, nullptr},
        {"track of a missing node",
         R"({"root": {"name": "R"}, "timeline": {"duration": 10, "tracks": [
             {"node": "Nope", "property": "position", "frames": [{"frame": 0, "value": [0, 0]}]}]}})",
         {"timeline/tracks[0]", "'node'", "Nope"},
         nullptr},
        {"key frame beyond the duration",
         R"({"root": {"name": "R"}, "timeline": {"duration": 10, "tracks": [
             {"property": "rotation", "frames": [{"frame": 11, "value": 0}]}]}})",
         {"timeline/tracks[0]/frames[0]", "'frame'", "0 to 10"},
         nullptr},
        {"duration beyond what a timeline holds",
         R"({"root": {"name": "R"}, "timeline": {"duration": 2147483647}})",
         {"'timeline'", "'duration'", "0 to 1000000"},
         nullptr},
        {"animation ending before its start",
         R"({"root": {"name": "R"}, "timeline": {"duration": 10, "animations": [
             {"name": "walk", "start": 5, "end": 2}]}})",
         {"timeline/animations[0]", "'end'"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share the name Broken.csb, so without the purge the second row would be
        // answered from the first row's parsed file.
        LayoutLoader::getInstance()->purgeCache();
        write("Broken.csb", c.document);
        LogCapture log;
        Node* root = LayoutLoader::createNode("Broken.csb");
        // Node and timeline come from the same parsed file, so the single line expected below
        // covers both calls, whichever half of the document holds the error.
        Timeline* timeline = LayoutLoader::createTimeline("Broken.csb");
        ASSERT_NE(root, nullptr);
        ASSERT_NE(timeline, nullptr);
        // Must stop the test here when it fails, because the next statement reads the first line.
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string& line = log.lines()[0].text;
        EXPECT_NE(line.find("Broken.csb"), std::string::npos) << line;
        for (const std::string& part : c.expectedInLine) {
            EXPECT_NE(line.find(part), std::string::npos) << part << " in: " << line;
        }
        if (c.check) {
            c.check(root);
        }
        // Errors are reported once per file, not once per build.
        LayoutLoader::createNode("Broken.csb");
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

// A time speed nothing could play (the fuzzer's 1e30 ran the playhead past any int) is one
// content error naming the file and key, and the timeline plays at the file's own pace.
TEST_F(LayoutTest, ATimeSpeedOutOfRangeIsReportedAndTheTimelinePlaysAtOne) {
    // The value is pasted into the document as raw JSON, which is why the text row carries its own
    // quotes.
    struct Case {
        const char* value;  // JSON
        float speed;
        const char* error;  // in the one line; null when taken
    };
    // The range excludes 0 and includes 100, so 100 is accepted and 100.5 is not. Refused values
    // leave the speed at 1. Text fails earlier, as the wrong kind of value, and so has a different
    // message.
    const Case cases[] = {
        {"2.5", 2.5f, nullptr},
        {"100", Timeline::kMaxTimeSpeed, nullptr},
        {"1e30", 1, "time speed 1e+30 is not above 0 and at most 100"},
        {"100.5", 1, "time speed 100.5 is not"},
        {"0", 1, "time speed 0 is not"},
        {"-2", 1, "time speed -2 is not"},
        {"\"fast\"", 1, "expected a number, got text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        LayoutLoader::getInstance()->purgeCache();
        write("Fast.csb", std::string(R"({"root": {"name": "R"}, "timeline": {"duration": 10, )") +
                              R"("speed": )" + c.value + "}}");
        LogCapture log;
        Timeline* timeline = LayoutLoader::createTimeline("Fast.csb");
        ASSERT_NE(timeline, nullptr);
        EXPECT_EQ(timeline->getTimeSpeed(), c.speed);
        if (c.error == nullptr) {
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        ASSERT_EQ(log.lines().size(), 1u);
        // With exactly one line captured, finding all the parts in the log means they are in the
        // same line.
        for (const char* part : {"Fast.csb", "'timeline'", "'speed'", c.error}) {
            EXPECT_TRUE(log.contains(part)) << part << " in: " << log.lines()[0].text;
        }
    }
}

// Which node types have which key, and what value each key takes: a property let through for a
// type that lacks it, or read with the reader of another key, shows here.
TEST_F(LayoutTest, EachKeyIsTakenByItsTypesWithItsKindOfValue) {
    struct Case {
        const char* type;
        const char* key;
        const char* value;     // JSON
        const char* rejected;  // in the one error line; null when the value is taken
    };
    // Several keys appear twice, with a type that has them and one that does not, such as flipX on
    // Sprite and flipY on ImageView. Others sit just past a limit: 101 for a percentage, 256 for
    // an opacity. Kinds are strict as well: 1 is not a boolean and 1.5 is not an integer. Four
    // numbers suit textColor, while color takes three.
    const Case cases[] = {
        {"Node", "size", "[1, 2]", nullptr},
        {"Text", "size", "[1, 2]", "not a property of Text"},
        {"Label", "size", "[1, 2]", "not a property of Label"},
        {"Panel", "size", "[1, -2]", "neither negative"},
        {"Sprite", "flipX", "true", nullptr},
        {"ImageView", "flipY", "true", "not a property of ImageView"},
        {"Sprite", "picture", "\"a.png\"", nullptr},
        {"Label", "picture", "\"a.png\"", "not a property of Label"},
        {"ColorLayer", "picture", "\"a.png\"", "not a property of ColorLayer"},
        {"Button", "pressed", "\"a.png\"", nullptr},
        {"ImageView", "pressed", "\"a.png\"", "not a property of ImageView"},
        {"Button", "text", "\"go\"", nullptr},
        {"CharMapLabel", "text", "\"12\"", nullptr},
        {"Sprite", "text", "\"go\"", "not a property of Sprite"},
        {"CharMapLabel", "fontName", "\"a.ttf\"", "not a property of CharMapLabel"},
        {"Button", "dimensions", "[1, 2]", "not a property of Button"},
        {"Text", "fontSize", "0", "a number above 0"},
        {"Button", "textColor", "[1, 2, 3, 4]", nullptr},
        {"Node", "color", "[1, 2, 3, 4]", "a list of 3 integers from 0 to 255"},
        {"Text", "hAlign", "\"top\"", R"(one of "left" "center" "right")"},
        {"Label", "vAlign", "\"left\"", R"(one of "top" "center" "bottom")"},
        {"CharMapLabel", "itemHeight", "0", "an integer above 0"},
        {"CharMapLabel", "startChar", "\"01\"", "text of one character"},
        {"LoadingBar", "percent", "101", "a number from 0 to 100"},
        {"LoadingBar", "direction", "\"up\"", R"(one of "left" "right")"},
        {"Panel", "backgroundOpacity", "256", "an integer from 0 to 255"},
        {"Panel", "scrollThreshold", "1", "not a property of Panel"},
        {"PageView", "scrollThreshold", "-1", "a number of at least 0"},
        {"PageView", "clipping", "true", nullptr},
        {"Node", "touchEnabled", "true", "not a property of Node"},
        {"Widget", "enabled", "1", "expected true or false, got an integer"},
        {"Node", "scale", "[1]", "a number or a list of two numbers"},
        {"Node", "z", "1.5", "expected an integer, got a number"},
        {"Node", "reader", "7", "expected text, got an integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.key + ": " + c.value);
        // The first row becomes {"root": {"name": "R", "type": "Node", "size": [1, 2]}}. The text
        // goes straight to parse, so no file is written and no purge is needed; "Keys.csb" is just
        // the name handed along with it.
        const std::string document = std::string(R"({"root": {"name": "R", "type": ")") + c.type +
                                     R"(", ")" + c.key + "\": " + c.value + "}}";
        LogCapture log;
        (void)LayoutLoader::parse(document, "Keys.csb");
        if (c.rejected == nullptr) {
            // The message reads the first line only when the check fails, and then there is one,
            // so an empty log is not indexed.
            EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
            continue;
        }
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string& line = log.lines()[0].text;
        // The key is searched with its quotes, so a longer key that contains it does not match.
        EXPECT_NE(line.find(std::string("'") + c.key + "'"), std::string::npos) << line;
        EXPECT_NE(line.find(c.rejected), std::string::npos) << line;
    }
}

TEST_F(LayoutTest, MissingFileGivesAnEmptyNodeAndAnEmptyTimeline) {
    LogCapture log;
    Node* node = LayoutLoader::createNode("Nowhere.csb");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getChildrenCount(), 0u);
    Timeline* timeline = LayoutLoader::createTimeline("Nowhere.csb");
    // An absent file still gives a timeline that can be run, so callers need no null check.
    // Playing an unknown animation, jumping to frames 0 to 180 that it does not have and advancing
    // the engine must all pass without a crash.
    node->runAction(timeline);
    timeline->play("walking", true);
    timeline->gotoFrameAndPlay(0, 180, true);
    advance(0.5);
    ASSERT_GE(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("Nowhere.csb"), std::string::npos);
    // One line for the missing file, though read twice, and one for the animation it lacks.
    EXPECT_EQ(log.count("Nowhere.csb"), 2);
    EXPECT_EQ(log.count("'walking'"), 1);
}

TEST_F(LayoutTest, AMissingFileIsReportedOncePerSearchAndLoadedOnceItIsThere) {
    LogCapture log;
    // Stands for a game that spawns the same object again and again: fifteen failed loads must not
    // write fifteen lines.
    for (int spawn = 0; spawn < 15; ++spawn) {
        EXPECT_EQ(LayoutLoader::createNode("sub_past.csb")->getChildrenCount(), 0u);
    }
    EXPECT_EQ(log.count("sub_past.csb: layout file not found"), 1);
    for (int spawn = 0; spawn < 15; ++spawn) {
        Node* node = LayoutLoader::createNode("sub_past.csb");
        Timeline* timeline = LayoutLoader::createTimeline("sub_past.csb");
        node->runAction(timeline);
        // The timeline is a new one in each round, so the single report of the missing animation
        // has to be remembered per file and not per timeline.
        timeline->play("walking", true);
    }
    EXPECT_EQ(log.count("sub_past.csb: timeline has no animation 'walking'"), 1);
    write("sub_past.csb", kBar);
    // No purge comes between writing the file and this build, so an earlier failed lookup must not
    // be kept by the loader or by the file search.
    EXPECT_EQ(LayoutLoader::createNode("sub_past.csb")->getName(), "Root")
        << "not cached as missing";
    // Another search (another resource folder or search path) is told again.
    FileSearch::getInstance()->setSearchPaths({(dir / "elsewhere").string()});
    (void)LayoutLoader::createNode("sub_past.csb");
    (void)LayoutLoader::createNode("sub_past.csb");
    // One report from the first search and one from the second, although the second was asked
    // twice. The layout had been loaded in between, so a changed search path also stops the parsed
    // copy from being used.
    EXPECT_EQ(log.count("sub_past.csb: layout file not found"), 2);
}

}  // namespace
}  // namespace ct
