// A run of the game (GameServices) leaves nothing of itself in the process when it closes: the
// next run in the same process reads, names and measures everything afresh, and text is measured
// only with the fonts a run (or a test) installs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "LevelLayer.h"
#include "Message_CXX.h"
#include "ZuLevelInfo.h"
#include "ZuTouchItem.h"
#include "ZuWorld.h"
#include "ct/scene/font_metrics.h"
#include "ct/scene/picture.h"
#include "tests/game/game_fixture.h"
#include "valid_fun.h"

namespace game::test {
namespace {

// Measures nothing; only told apart from the runner's fonts.
class StandInFonts final : public ct::FontMetrics {
  public:
    const ct::FontFace* open(const std::string&, int) override { return nullptr; }
};

class GameServicesTest : public GameTest {
  protected:
    // A PNG's first bytes, all its size is read from.
    void writePngHeader(const std::string& name, uint32_t width, uint32_t height) const {
        std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        for (const uint32_t v : {width, height}) {
            for (int shift = 24; shift >= 0; shift -= 8) {
                bytes += static_cast<char>((v >> shift) & 0xFF);
            }
        }
        bytes += std::string("\x08\x06\0\0\0", 5);
        writeText(name, bytes);
    }
    // The content errors naming `plist` that making one of its characters logs.
    static int errorsNamedBySpawning(const std::string& plist) {
        ct::test::LogCapture log;
        ZuWorld* world = ZuWorld::create();
        world->setupMoveZone();
        ct::RefPtr<ZuTouchItem> item = ZuTouchItem::create(plist, world);
        return log.count("content error: " + plist);
    }
};

TEST(GameServicesFontsTest, NoneAreInstalledBeforeARun) {
    EXPECT_EQ(ct::getFontMetrics(), nullptr);
}

TEST_F(GameServicesTest, ARunMeasuresWithTheFontsItIsGivenAndPutsBackThoseBefore) {
    services.close();
    ct::FontMetrics* before = ct::getFontMetrics();
    ASSERT_NE(before, nullptr) << "the fixture's real fonts";
    StandInFonts standIn;
    for (ct::FontMetrics* given :
         {static_cast<ct::FontMetrics*>(&standIn), static_cast<ct::FontMetrics*>(nullptr)}) {
        GameServices::Options options = runOptions();
        options.fontMetrics = given;
        services.open(std::move(options));
        EXPECT_EQ(ct::getFontMetrics(), given);
        services.close();
        EXPECT_EQ(ct::getFontMetrics(), before);
    }
}

TEST_F(GameServicesTest, ClosingForgetsWhatTheRunLeftInTheProcess) {
    // The travel box of the level selection holds its level until it is answered.
    ct::RefPtr<ZuLevelInfo> level = ZuLevelInfo::create("2012", levelEntry({10}));
    ASSERT_NE(level, nullptr);
    ct::AutoreleasePool::getInstance().drain();
    Message_CXX::showMessageBox("2012", "Travel?", "Cancel", "Confirm",
                                LevelLayer::travelToLevel(level.get(), "2012"));
    EXPECT_GT(level->getReferenceCount(), 1u);
    // A picture measured, and a character whose settings are broken named once.
    writePngHeader("picture.png", 8, 4);
    const std::string picture = ct::findPicture("picture.png");
    EXPECT_EQ(ct::getPictureSize(picture), ct::Size(8, 4));
    writePlist("broken.plist", {{"Status", "walking"}});
    const int named = errorsNamedBySpawning("broken.plist");
    EXPECT_GT(named, 0);
    EXPECT_EQ(errorsNamedBySpawning("broken.plist"), 0) << "named once per file";

    services.close();
    EXPECT_FALSE(valid_fun) << "the last box's callback";
    EXPECT_EQ(level->getReferenceCount(), 1u) << "the level outlived the run";
    writePngHeader("picture.png", 16, 2);
    EXPECT_EQ(ct::getPictureSize(picture), ct::Size(16, 2)) << "the header the run read";

    services.open(runOptions());
    EXPECT_EQ(errorsNamedBySpawning("broken.plist"), named) << "the next run names it again";
}

}  // namespace
}  // namespace game::test
