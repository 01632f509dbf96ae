// Every limit the game puts on a content number, through the game as it reads the value and
// through `chronotap check-content`, on a copy of res/ with that one value changed: inside each
// limit, at it and past it, the game refuses the value exactly when the check reports it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "ContentHelpers.h"
#include "ContentSchema.h"
#include "GameConstants.h"
#include "Girl.h"
#include "ZuPlayerInfo.h"
#include "ZuWorld.h"
#include "check_content_command.h"
#include "ct/scene/scene.h"
#include "tests/game/game_fixture.h"

namespace {

namespace fs = std::filesystem;
using ct::test::LogCapture;

// Which reading of the game the value goes through.
enum class Reader {
    World,      // a level's world settings, world_2012.plist
    Character,  // the character that file names as "subCharacter"
    Speech,     // the voice entries of sound value 0 of the first girl's speech file
    Stage,      // the first stage of level 2012 in the level configuration
};

// One value to try: key set to value in the file the reader stands for. A null value there means
// the key is taken out, see set().
struct Limit {
    Reader reader;
    // A bare pointer, so it has to name storage that outlives limits(): the tests use it long
    // after that function has returned.
    const char* key;
    ct::Value value;
    bool accepted;  // what the game does, as the case expects it
};

void PrintTo(const Limit& limit, std::ostream* out) {
    // Indexed by the Reader value, so the order has to follow the enum. The type is printed as
    // well, since some cases differ from an accepted one only in being a real number and not an
    // integer.
    static constexpr const char* kReaders[] = {"world", "character", "speech", "stage"};
    *out << kReaders[static_cast<int>(limit.reader)] << " " << limit.key << " = "
         << limit.value.asString() << " (" << ct::toString(limit.value.getType()) << ")";
}

constexpr const char kWorldFile[] = "world_2012.plist";
constexpr const char kLevel[] = "2012";

// The bounds come from the content schema, so the cases move along when a limit does; what the
// game should make of each is spelled out by hand.
std::vector<Limit> limits() {
    using content::kCountDefault;
    using content::kCountMax;
    using content::kSpeechInterval;
    using content::kStagePoints;
    // Seven cases for a required integer: one inside, both bounds, one past each bound, then the
    // minimum again as a real number, and no key at all. The last two are refused although no
    // range is broken, so type and presence count too. One inside the range is min + 1, which
    // needs a rule with max above min.
    const auto world = [](const IntegerRule& rule) {
        return std::vector<Limit>{{Reader::World, rule.key, ct::Value(rule.min + 1), true},
                                  {Reader::World, rule.key, ct::Value(rule.min), true},
                                  {Reader::World, rule.key, ct::Value(rule.max), true},
                                  {Reader::World, rule.key, ct::Value(rule.min - 1), false},
                                  {Reader::World, rule.key, ct::Value(rule.max + 1), false},
                                  {Reader::World, rule.key, ct::Value(double(rule.min)), false},
                                  {Reader::World, rule.key, ct::Value(), false}};
    };
    std::vector<Limit> all;
    for (const IntegerRule& rule : {kCountDefault, kCountMax}) {
        const std::vector<Limit> cases = world(rule);
        all.insert(all.end(), cases.begin(), cases.end());
    }
    const char* interval = content::kSpawnInterval.key;
    const char* date = content::kWorldDate.key;
    const char* status = content::itemStatus(true).key;
    const char* notTouch = content::kNotTouch.key;
    // The points are 64 bits wide and the maximum is widened before 1 is added to it, so the case
    // past the limit holds the number meant and does not overflow a narrower type.
    const auto stage = [](int64_t points, bool accepted) {
        return Limit{Reader::Stage, kStagePoints.key, ct::Value(points), accepted};
    };
    const auto speech = [](int64_t ms, bool accepted) {
        return Limit{Reader::Speech, kSpeechInterval.key, ct::Value(ms), accepted};
    };
    // The interval takes an integer where the counts refuse a real number, but not a string that
    // spells a good value. Dates pack year, month and day in decimal: 20000229 is a leap day and
    // passes, 19000229 fails as 1900 had none, 10101 is 1 January of year 1, 20121301 has a month
    // 13 and 100000101 a five-digit year. The notTouch flag may be absent, but an integer 0 does
    // not stand in for false.
    all.insert(
        all.end(),
        {
            {Reader::World, interval, ct::Value(2.5), true},
            {Reader::World, interval, ct::Value(1), true},
            // The smallest and largest a float holds, then what it rounds to 0 or infinity.
            {Reader::World, interval, ct::Value(double(std::numeric_limits<float>::denorm_min())),
             true},
            {Reader::World, interval, ct::Value(double(std::numeric_limits<float>::max())), true},
            {Reader::World, interval, ct::Value(0.0), false},
            {Reader::World, interval, ct::Value(-1), false},
            {Reader::World, interval, ct::Value(1e-50), false},
            {Reader::World, interval, ct::Value(1e39), false},
            {Reader::World, interval, ct::Value("2.5"), false},
            {Reader::World, date, ct::Value(20120704), true},
            {Reader::World, date, ct::Value(20000229), true},
            {Reader::World, date, ct::Value(99991231), true},
            {Reader::World, date, ct::Value(10101), true},
            {Reader::World, date, ct::Value(19000229), false},
            {Reader::World, date, ct::Value(100000101), false},
            {Reader::World, date, ct::Value(20121301), false},
            {Reader::World, date, ct::Value(0), false},
            {Reader::Character, status, ct::Value(3), true},
            {Reader::Character, status, ct::Value(content::kMinItemStatus), true},
            {Reader::Character, status, ct::Value(content::kMaxItemStatus), true},
            {Reader::Character, status, ct::Value(content::kMinItemStatus - 1), false},
            {Reader::Character, status, ct::Value(content::kMaxItemStatus + 1), false},
            {Reader::Character, status, ct::Value(), false},
            {Reader::Character, notTouch, ct::Value(false), true},
            {Reader::Character, notTouch, ct::Value(), true},
            {Reader::Character, notTouch, ct::Value(0), false},
            speech(1500, true),
            speech(kSpeechInterval.min, true),
            speech(kSpeechInterval.max, true),
            speech(kSpeechInterval.min - 1, false),
            speech(kSpeechInterval.max + 1, false),
            stage(10, true),
            stage(kStagePoints.min, true),
            stage(kStagePoints.max, true),
            stage(kStagePoints.min - 1, false),
            stage(int64_t{kStagePoints.max} + 1, false),
        });
    return all;
}

class ContentLimitTest : public game::test::GameTest, public ::testing::WithParamInterface<Limit> {
  protected:
    void SetUp() override {
        const char* source = std::getenv("CHRONOTAP_RES");
        // A failed assertion leaves SetUp here, before the null pointer could be made into a path,
        // and the test body is not run.
        ASSERT_NE(source, nullptr) << "CHRONOTAP_RES names the committed res/";
        from = source;
        // Has to come before the links, which go into the res folder of the base fixture. None of
        // them may exist there yet: create_symlink throws on a name already taken.
        GameTest::SetUp();
        // The committed content, linked file by file, so that one file can be replaced.
        for (const auto& entry : fs::recursive_directory_iterator(from)) {
            const fs::path to = res / fs::relative(entry.path(), from);
            if (entry.is_directory()) {
                // The iterator names a folder before what is in it, so the folder is there by the
                // time its files are linked.
                fs::create_directories(to);
            } else {
                // The link keeps the path as it was given, so CHRONOTAP_RES has to be absolute: a
                // relative target would be looked up from the folder the link is in.
                fs::create_symlink(entry.path(), to);
            }
        }
    }

    // Reads the committed file, not the copy, so a case starts from the committed values.
    [[nodiscard]] ct::ValueMap read(const std::string& name) const {
        return ct::PropertyList::readFile((from / name).string());
    }
    void replace(const std::string& name, const ct::ValueMap& content) const {
        // The link has to go first: writing through it would change the committed file it points
        // to.
        fs::remove(res / name);
        writePlist(name, content);
    }
    // Turns a null value into a missing key, which is how a case tests absence; erasing a key that
    // is not there does nothing.
    static void set(ct::ValueMap& map, const std::string& key, const ct::Value& value) {
        if (value.isNull()) {
            map.erase(key);
        } else {
            map[key] = value;
        }
    }

    // Taken from the world file and not fixed here, so the changed file is the one the world goes
    // on to load.
    [[nodiscard]] std::string characterFile() const {
        return ct::lookup(read(kWorldFile), "subCharacter").asString();
    }
    // Follows two references: the girls' configuration names a status file, and that names the
    // speech file. The zeros have to select the same girl that gameRefuses creates, or the changed
    // file would not be the one she reads.
    [[nodiscard]] std::string speechFile() const {
        const std::string status =
            ct::lookup(read(Girl::kGirlConfigFile), getStatusString(0, 0, 0)).asString();
        return ct::lookup(read(status), kSpeakContentKey).asString();
    }

    // Writes the case's value; answers the file changed.
    std::string apply(const Limit& limit) const {
        std::string file;
        ct::ValueMap content;
        switch (limit.reader) {
            case Reader::World:
                file = kWorldFile;
                content = read(file);
                set(content, limit.key, limit.value);
                break;
            case Reader::Character:
                file = characterFile();
                content = read(file);
                set(content, limit.key, limit.value);
                break;
            case Reader::Speech:
                // Every line, so that whichever she says reads the value.
                file = speechFile();
                content = read(file);
                // The nested maps are copies, so the changed voice goes back into byValue and that
                // into voices, which refers into content. Without both steps the file would be
                // written unchanged. Entries other than "0" stay as they are.
                for (auto& [line, voices] : content) {
                    ct::ValueMap byValue = voices.asValueMap();
                    ct::ValueMap voice = ct::lookup(byValue, "0").asValueMap();
                    set(voice, limit.key, limit.value);
                    byValue["0"] = voice;
                    voices = byValue;
                }
                break;
            case Reader::Stage: {
                file = ZuPlayerInfo::kLevelConfigFile;
                content = read(file);
                // Level and times are copies too, put back from the inside out.
                ct::ValueMap level = ct::lookup(content, kLevel).asValueMap();
                ct::ValueList times = ct::lookup(level, limit.key).asValueList();
                // Needs a committed level with at least one stage; the later ones are kept.
                times[0] = limit.value;
                level[limit.key] = times;
                content[kLevel] = level;
                break;
            }
        }
        replace(file, content);
        return file;
    }

    // Whether the game, reading the value as it plays, logged a content error for it.
    bool gameRefuses(const Limit& limit, const std::string& file) {
        // In place before the game reads anything, since the answer is drawn from the lines logged
        // from here on.
        LogCapture log;
        switch (limit.reader) {
            case Reader::World:
            case Reader::Character: {
                // One load serves both readers, as the world file leads to the character file.
                ZuWorld* world = ZuWorld::create();
                world->loadWithPlist(kWorldFile);
                scene->addChild(world);
                break;
            }
            case Reader::Speech: {
                // Her lines are read when she speaks, so she is put on the screen and tapped in
                // the middle of her layout, half its size converted to world coordinates.
                Girl* girl = Girl::createWithInfo(0, 0, 0, 0, true);
                scene->addChild(girl);
                girl->setPosition({320, 400});
                const ct::Size size = girl->getLayoutNode()->getContentSize();
                tapAt(
                    girl->getLayoutNode()->convertToWorldSpace({size.width / 2, size.height / 2}));
                // Guards against an empty success: a tap that missed her would log no error and
                // look like an accepted value.
                EXPECT_FALSE(girl->getTextLabel()->getString().empty()) << "she said a line";
                break;
            }
            case Reader::Stage: {
                // An instance made earlier could still hold the levels from before the change; the
                // next getInstance() makes a new one.
                ZuPlayerInfo::destroyInstance();
                const bool built = ZuPlayerInfo::getInstance()->getLevelInfo(kLevel) != nullptr;
                EXPECT_EQ(built, limit.accepted) << "the level is built only with good stages";
                break;
            }
        }
        // How the log ends the value's path: 2012.times.0 for the stage, the bare key for world
        // and character. A speech path begins with the spoken line, which differs from entry to
        // entry, so just its tail is looked for. The closing quote added below keeps a longer path
        // from matching.
        const std::string key = limit.reader == Reader::Stage    ? std::string(kLevel) + ".times.0"
                                : limit.reader == Reader::Speech ? ".0." + std::string(limit.key)
                                                                 : std::string(limit.key);
        return std::any_of(log.lines().begin(), log.lines().end(), [&](const auto& line) {
            return line.text.find("content error: " + file + ": '") != std::string::npos &&
                   line.text.find(key + "'") != std::string::npos;
        });
    }

    // Whether check-content reported the value: a line naming the file and the key.
    bool checkRefuses(const Limit& limit, const std::string& file) const {
        // The check writes paths in another form than the game's log: double quotes, slashes
        // between keys and an index in brackets, as in "2012/times[0]".
        const std::string head = "res/" + file + ": \"";
        const std::string key = limit.reader == Reader::Stage ? std::string(kLevel) + "/times[0]\""
                                                              : std::string(limit.key) + "\"";
        // The whole folder is checked, so the list may hold problems of other values; just a line
        // with this file and key counts.
        const std::vector<std::string> problems = chronotap::checkContent(res.string());
        return std::any_of(problems.begin(), problems.end(), [&](const std::string& line) {
            // For speech the spoken line stands between the file and /0/, so the key is searched
            // for and not expected right after the head.
            return limit.reader == Reader::Speech
                       ? line.starts_with(head) && line.find("/0/" + key + " ") != std::string::npos
                       : line.starts_with(head + key + " ");
        });
    }

    // The committed content. It is only read; what a case changes is written to res.
    fs::path from;
};

TEST_P(ContentLimitTest, TheGameRefusesTheValueExactlyWhenTheCheckReportsIt) {
    const Limit& limit = GetParam();
    const std::string file = apply(limit);
    // Both verdicts are taken on the same changed file. The check is compared with what the game
    // really did and not with the expected answer, so a wrong expectation fails the first
    // comparison alone.
    const bool game = gameRefuses(limit, file);
    EXPECT_EQ(game, !limit.accepted) << "the game's reading";
    EXPECT_EQ(checkRefuses(limit, file), game) << "the check's verdict";
}

// Each case is a test of its own and goes through SetUp again, so a changed value does not carry
// over to the next one.
INSTANTIATE_TEST_SUITE_P(EveryLimit, ContentLimitTest, ::testing::ValuesIn(limits()));

}  // namespace
