// Every layout in res/ builds with the engine's loader without a content error, and the girl's
// layouts animate as her status files say: "blink" closes her eyes now and then, "speak" moves
// her mouth.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ct/layout.h"
#include "ct/storage/file_search.h"
#include "support/engine_fixture.h"
#include "support/res_files.h"

namespace ct {
namespace {

namespace fs = std::filesystem;

// The fixture points the shared file search at the content folder and starts from a newly made
// layout loader; both are reached through getInstance, so TearDown undoes the setup before the
// base fixture ends. One test builds every .csb file and turns captured log lines into failures;
// the other steps a girl layout frame by frame and counts how often her eyes and mouth are
// visible.
class ContentLayouts : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        const char* res = std::getenv("CHRONOTAP_RES");
        folder = res ? fs::path(res) : fs::path("res");
        FileSearch::getInstance()->setSearchPaths({folder.string()});
        FileSearch::getInstance()->purgeCache();
        LayoutLoader::destroyInstance();
        // The game registers its level-selection reader; the plain reader stands in for it.
        LayoutLoader::getInstance()->registerReader("LevelLayerReader",
                                                    [] { return NodeReader::getInstance(); });
    }
    void TearDown() override {
        LayoutLoader::destroyInstance();
        FileSearch::getInstance()->setSearchPaths({});
        FileSearch::getInstance()->purgeCache();
        EngineTest::TearDown();
    }
    fs::path folder;
};

TEST_F(ContentLayouts, EveryLayoutBuildsWithoutAContentError) {
    int layouts = 0;
    for (const fs::path& file : test::filesWithExtension(folder, ".csb")) {
        // The name is relative to the search folder and has forward slashes on every platform, as
        // in girl/Girl_0_0_0.csb.
        const std::string name = fs::relative(file, folder).generic_string();
        SCOPED_TRACE(name);
        // Made anew in each pass and before both creations, so a logged line is reported under the
        // layout that caused it.
        test::LogCapture log;
        Node* root = LayoutLoader::createNode(name);
        Timeline* timeline = LayoutLoader::createTimeline(name);
        ASSERT_NE(root, nullptr);
        ASSERT_NE(timeline, nullptr);
        EXPECT_GT(root->getChildrenCount(), 0u);
        for (const auto& line : log.lines()) {
            ADD_FAILURE() << line.text;
        }
        ++layouts;
    }
    // Without a minimum, a wrong or empty folder would pass, since the loop would check nothing.
    EXPECT_GT(layouts, 27);
}

TEST_F(ContentLayouts, TheGirlBlinksWhileIdleAndMovesHerMouthWhileSpeaking) {
    for (const char* status : {"0_0_0", "1_2_0", "2_2_2"}) {
        SCOPED_TRACE(status);
        const std::string file = std::string("girl/Girl_") + status + ".csb";
        Node* girl = LayoutLoader::createNode(file);
        Timeline* timeline = LayoutLoader::createTimeline(file);
        scene->addChild(girl);
        girl->runAction(timeline);
        Node* eyes = girl->getChildByName("Eyes_Closed");
        Node* mouth = girl->getChildByName("Mouth_Open");
        ASSERT_NE(eyes, nullptr);
        ASSERT_NE(mouth, nullptr);

        timeline->play("blink", true);
        int closed = 0;
        for (int frame = 0; frame < 360; ++frame) {  // two loops of three seconds
            frames(1);
            closed += eyes->isVisible();
            EXPECT_FALSE(mouth->isVisible());
        }
        // This counts frames, not blinks: 5 to 39 of the 360 pass, so eyes that never close and
        // eyes that stay shut both fail.
        EXPECT_GT(closed, 4);
        EXPECT_LT(closed, 40);

        timeline->play("speak", true);
        int open = 0;
        int changes = 0;
        bool last = mouth->isVisible();
        for (int frame = 0; frame < 120; ++frame) {
            frames(1);
            open += mouth->isVisible();
            changes += mouth->isVisible() != last;
            last = mouth->isVisible();
            EXPECT_FALSE(eyes->isVisible());
        }
        EXPECT_GT(open, 30);
        // A mouth that opens once and stays open satisfies the count above but gives at most one
        // change, so this is the check that proves movement.
        EXPECT_GT(changes, 10);
        girl->removeFromParent();
    }
}

}  // namespace
}  // namespace ct
