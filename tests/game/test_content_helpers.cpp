/*
 * Checks the helpers that turn numbers into content keys, load plist dictionaries and play sound
 * effects. The key tests compare returned strings only, so they need no fixture. The loading and
 * sound tests run on the game fixture: they write their own content files first, then read back
 * the dictionary, the captured log or the recorded audio calls.
 */
#include "ContentHelpers.h"

#include <climits>

#include "PersonalityType.h"
#include "tests/game/game_fixture.h"

namespace game::test {
namespace {

using ContentHelpersTest = GameTest;

TEST(ContentKeys, StatusEconomyAndDecimalTexts) {
    EXPECT_EQ(getStatusString(0, 0, 0), "status_0_0_0");
    EXPECT_EQ(getStatusString(2, 0, 1), "status_2_0_1");
    EXPECT_EQ(getEconomyString(2), "economy_2");
    // INT_MIN has no positive counterpart in an int, so a conversion that negates first would
    // overflow on it.
    const std::pair<int, const char*> decimals[] = {
        {0, "0"}, {7, "7"}, {-2, "-2"}, {100, "100"}, {INT_MIN, "-2147483648"}};
    for (const auto& [value, text] : decimals) {
        EXPECT_EQ(toString(value), text);
    }
}

TEST(ContentKeys, PersonalityTypesSelectTheirKeys) {
    EXPECT_STREQ(getPersonalityKey(PersonalityTypeSound), "sound");
    EXPECT_STREQ(getPersonalityKey(PersonalityTypeEconomy), "economy");
    EXPECT_STREQ(getPersonalityKey(PersonalityTypePersonality), "personality");
    EXPECT_STREQ(getPersonalityKey(PersonalityTypeBody), "body");
    EXPECT_STREQ(getPersonalityKey(PersonalityTypeFaces), "faces");
    // The values just outside the five types give an empty string, not null: EXPECT_STREQ tells
    // the two apart.
    EXPECT_STREQ(getPersonalityKey(static_cast<PersonalityType>(5)), "");
    EXPECT_STREQ(getPersonalityKey(static_cast<PersonalityType>(-1)), "");
}

TEST_F(ContentHelpersTest, LoadConfigReplacesTheDictionary) {
    writePlist("GameOver.plist", {{"1", ct::ValueMap{{"content", "the end"}}}});
    ct::ValueMap dictionary{{"stale", 1}};
    loadConfig(dictionary, "GameOver.plist");
    EXPECT_EQ(dictionary, (ct::ValueMap{{"1", ct::ValueMap{{"content", "the end"}}}}));

    ct::test::LogCapture log;
    loadConfig(dictionary, "absent.plist");
    EXPECT_TRUE(dictionary.empty());
    writeText("broken.plist", "<plist><dict><key>a</key>");
    // The failed load above left the dictionary empty, so it is filled again; otherwise the next
    // check would pass whatever the load did.
    dictionary = {{"stale", 1}};
    loadConfig(dictionary, "broken.plist");
    EXPECT_TRUE(dictionary.empty());
    EXPECT_TRUE(log.contains("absent.plist"));
    EXPECT_TRUE(log.contains("broken.plist"));
}

TEST_F(ContentHelpersTest, PlayEffectLoadsOnceAndPlaysPlainly) {
    writeText("se_kick.mp3", "sound");
    playEffect("se_kick.mp3");
    playEffect("se_kick.mp3");
    EXPECT_EQ(files("loadEffect"), std::vector<std::string>{"se_kick.mp3"});
    EXPECT_EQ(files("playEffect"), (std::vector<std::string>{"se_kick.mp3", "se_kick.mp3"}));
    const ct::AudioCall play = audio->getCalls("playEffect").front();
    EXPECT_FALSE(play.loop);
    EXPECT_FLOAT_EQ(play.pitch, 1.0f);
    EXPECT_FLOAT_EQ(play.pan, 0.0f);
    EXPECT_FLOAT_EQ(play.gain, 1.0f);
}

}  // namespace
}  // namespace game::test
