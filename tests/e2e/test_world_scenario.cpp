// A level's world started on its own through the driver (--start world:FILE), played with the
// driver's commands as a script would: tap a wandering character, see the punch, tap it again,
// see it fly off and be collected.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/e2e/driver_play.h"

namespace chronotap {
namespace {

class WorldScenarioTest : public test::DriverPlayTest {
  protected:
    void SetUp() override {
        const char* res = std::getenv("CHRONOTAP_RES");
        ASSERT_NE(res, nullptr) << "CHRONOTAP_RES names the content folder";
        if (!std::filesystem::exists(std::filesystem::path(res) / "world_2012.plist")) {
            GTEST_SKIP() << "no play-field content in " << res;
        }
        DriverOptions options;
        options.resourceDirectory = res;
        options.time = 1000;
        options.start = DriverStart{DriverStart::Kind::World, "world_2012.plist"};
        session = std::make_unique<DriverSession>(options);
        std::string error;
        ASSERT_TRUE(session->start(error)) << "the driver cannot start the world: " << error;
    }
};

TEST_F(WorldScenarioTest, TapPunchTapKickCollect) {
    ok({{"cmd", "advance"}, {"seconds", 0.5}});
    EXPECT_EQ(ok({{"cmd", "info"}})["scene"], "ZuWorld");
    const Json wanderer = touchable(2);
    ASSERT_FALSE(wanderer.is_null()) << "a wandering character to tap";
    ASSERT_FALSE(hero().is_null());
    const int before = world()["props"]["itemCount"];

    // Tap: the hero walks over (0.5 s) and punches; input is off until the blow lands.
    tapCharacter(wanderer);
    ASSERT_TRUE(until([&] { return hero()["props"]["status"] == 5; }, 1.0));
    EXPECT_EQ(ok({{"cmd", "info"}})["dispatcher"], false);
    // The punch shows (and sounds) at the hero's next update.
    ok({{"cmd", "advance"}, {"seconds", 1.0 / 60}});
    EXPECT_EQ(plays("se_punch.mp3"), 1);
    ASSERT_TRUE(until([&] { return ok({{"cmd", "info"}})["dispatcher"] == true; }, 2.1));

    // The punched character stands; a second tap sends the hero to kick it off the field.
    const Json punched = touchable(3);
    ASSERT_FALSE(punched.is_null()) << "the punched character stands";
    tapCharacter(punched);
    ASSERT_TRUE(until([&] { return plays("se_kick.mp3") == 1; }, 1.0));
    // It flies off (no flight is shorter than a few frames).
    const Json kicked = touchable(4);
    ASSERT_FALSE(kicked.is_null()) << "the kicked character is in flight";
    ok({{"cmd", "advance"}, {"seconds", 1.0 / 60}});
    const Json flying = touchable(4);
    ASSERT_FALSE(flying.is_null());
    EXPECT_NE(flying["props"]["x"], kicked["props"]["x"]);
    ASSERT_TRUE(until([&] { return world()["props"]["collectCount"] == 1; }, 1.0));
    EXPECT_EQ(world()["props"]["itemCount"], before - 1);
    // The kick ends at its last event frame; the hero stands, ready for the next tap.
    ASSERT_TRUE(until([&] { return hero()["props"]["status"] == 3; }, 1.0));
    EXPECT_EQ(plays("se_punch.mp3"), 1);
}

}  // namespace
}  // namespace chronotap
