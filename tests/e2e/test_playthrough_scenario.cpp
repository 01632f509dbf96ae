// Two whole play-throughs from a fresh store, by the built-in player through the driver's real
// taps: after every stage the store follows the rules of the level record and the player
// progress, and every play-through ends on its own game-over entry with every level reset.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ct/storage/property_list.h"
#include "driver_autoplay.h"
#include "tests/e2e/driver_play.h"

namespace chronotap {
namespace {

namespace fs = std::filesystem;

// Plays the game twice in one driver session and compares a dump of the store after each stage and
// each game-over screen with the dump before it. SetUp reads the level, attribute and game-over
// lists from the content folder, so the expected unlocks, percentages and status keys are worked
// out from that data. The player's events drive the checks while play() runs: a cleared stage goes
// to checkStage and a game over to checkGameOver. Each handler then keeps its dump as the next
// `before`, so every check covers just the step since the last one.
struct Level {
    int stages = 0;
    int lastPoints = 0;  // of the last stage
    // Levels that must all be finished before this one can be entered; an empty list leaves it
    // open from the start.
    std::vector<std::string> locks;
};

class PlaythroughScenarioTest : public test::DriverPlayTest {
  protected:
    static constexpr const char* kPresent = "2015";  // never played

    void SetUp() override {
        useContent({"levelConfigration.plist", "GameOver.plist"});
        // A skip or a fatal failure inside useContent returns from that function only, so SetUp
        // has to ask before it reads files that may not be there.
        if (!IsSkipped() && !HasFatalFailure()) {
            readContent();
        }
    }

    void readContent() {
        const auto read = [&](const char* file) {
            return ct::PropertyList::readFile((res / file).string());
        };
        for (const auto& [name, entry] : read("levelConfigration.plist")) {
            const ct::ValueMap& map = entry.asValueMap();
            Level level;
            const ct::ValueList& times = ct::lookup(map, "times").asValueList();
            level.stages = static_cast<int>(times.size());
            // The last entry of `times` is the number of points that finishes the level; an empty
            // list has no back(), so it counts as 0.
            level.lastPoints = times.empty() ? 0 : times.back().asInt();
            for (const ct::Value& lock : ct::lookup(map, "lock").asValueList()) {
                level.locks.push_back(lock.asString());
            }
            levels[name] = level;
        }
        for (const auto& [attribute, names] : read("personalityConfigration.plist")) {
            for (const ct::Value& name : names.asValueList()) {
                attributes[attribute].push_back(name.asString());
            }
        }
        for (const auto& [entry, fields] : read("GameOver.plist")) {
            // Each entry is kept as a pair, background image first and label text second;
            // checkGameOver unpacks it in that order.
            gameOver[entry] = {ct::lookup(fields.asValueMap(), "background").asString(),
                               ct::lookup(fields.asValueMap(), "content").asString()};
        }
    }

    // The store's value, or the default a getter reads for an absent key.
    static int integer(const Json& store, const std::string& key) {
        return store.contains(key) ? store[key].get<int>() : 0;
    }
    static bool flag(const Json& store, const std::string& key) {
        return store.contains(key) && store[key].get<bool>();
    }
    int stage(const Json& store, const std::string& level) const {
        return integer(store, level + "StageSaveKey");
    }
    int percentage(const Json& store, const std::string& level) const {
        // The division rounds down: 1 of 3 stages gives 33 and 2 of 3 gives 66, so 100 needs every
        // stage. A level without stages divides by 1 instead of 0 and stays at 0 percent.
        return stage(store, level) * 100 / std::max(levels.at(level).stages, 1);
    }
    bool unlocked(const Json& store, const std::string& level) const {
        // One unfinished lock is enough to keep the level closed. A lock that names an unknown
        // level makes at() throw in percentage.
        for (const std::string& lock : levels.at(level).locks) {
            if (percentage(store, lock) <= 99) {
                return false;
            }
        }
        return true;
    }
    // 1 at exactly 50 %, 2 at exactly 100 %, summed over the attribute's levels.
    int attribute(const Json& store, const std::string& name) const {
        int value = 0;
        // A name missing from the content adds nothing and gives 0, so statusKey can still build
        // its key.
        if (const auto found = attributes.find(name); found != attributes.end()) {
            for (const std::string& level : found->second) {
                const int percent = percentage(store, level);
                // A level with 2 stages adds 1 after the first and 2 after the second. A level
                // with 3 stages passes 33 and 66, so it adds nothing until it is finished.
                value += percent == 50 ? 1 : percent == 100 ? 2 : 0;
            }
        }
        return value;
    }
    std::string statusKey(const Json& store) const {
        // The order of the three numbers is part of the key. With faces at 1, body at 2 and
        // personality at 0 the key is status_1_2_0.
        return "status_" + std::to_string(attribute(store, "faces")) + "_" +
               std::to_string(attribute(store, "body")) + "_" +
               std::to_string(attribute(store, "personality"));
    }
    static std::set<std::string> statusKeys(const Json& store) {
        std::set<std::string> keys;
        // Collects all statuses reached so far. Being a set, it stays the same when a stage leads
        // to a status that was reached before.
        for (const auto& [key, value] : store.items()) {
            if (key.starts_with("status_")) {
                EXPECT_EQ(value, true) << key;
                keys.insert(key);
            }
        }
        return keys;
    }
    int playableStages() const {
        int n = 0;
        for (const auto& [name, level] : levels) {
            // The present level is left out, so the sum is the number of stages the player must
            // clear to reach one game over.
            n += name == kPresent ? 0 : level.stages;
        }
        return n;
    }

    // One stage was played: exactly one level that could be entered moved on by one stage.
    void checkStage(const Json& before, const Json& after, int turn) {
        std::vector<std::string> moved;
        // Looks at every level, not just the one expected to move, so progress written to a wrong
        // level shows up too. A level that stood still must also have kept its points.
        for (const auto& [name, level] : levels) {
            if (stage(after, name) != stage(before, name)) {
                moved.push_back(name);
            } else {
                EXPECT_EQ(integer(after, name + "CurPointSaveKey"),
                          integer(before, name + "CurPointSaveKey"))
                    << name;
            }
        }
        // This has to be fatal: with no moved level, front() below would read from an empty
        // vector.
        ASSERT_EQ(moved.size(), 1u) << "one stage per visit";
        const std::string& played = moved.front();
        SCOPED_TRACE("level " + played);
        EXPECT_NE(played, kPresent);
        // Both entry rules are checked on the store before the stage, because clearing it may have
        // finished the level.
        EXPECT_TRUE(unlocked(before, played)) << "only an unlocked level can be entered";
        EXPECT_LT(percentage(before, played), 100) << "a finished level cannot be entered";
        const Level& level = levels.at(played);
        const int now = stage(after, played);
        // With 3 stages, reaching stage 1 or 2 expects 0 points, while reaching stage 3 expects
        // lastPoints.
        EXPECT_EQ(now, stage(before, played) + 1);
        // A new stage starts at 0 points; the last one keeps the points that finished it.
        EXPECT_EQ(integer(after, played + "CurPointSaveKey"),
                  now < level.stages ? 0 : level.lastPoints);
        EXPECT_TRUE(flag(after, played + "kDiveInfoKey"));
        EXPECT_EQ(percentage(after, played), now * 100 / level.stages);

        std::set<std::string> expected = statusKeys(before);
        // The status is worked out from the new stage counts and may already be in the set.
        // Comparing whole sets also catches a lost key or an extra one.
        expected.insert(statusKey(after));
        EXPECT_EQ(statusKeys(after), expected);
        EXPECT_EQ(integer(after, "kKeyDefaultPills"), 1) << "no pill was used";
        EXPECT_EQ(integer(after, "kKeyTurnNumber"), turn);
        EXPECT_EQ(flag(after, "FirstPlay"), true);
    }

    // The game-over screen of `turn` (0 first): its entry on screen, the next turn started
    // with every level back at its start; the last stage's status is kept.
    void checkGameOver(const Json& before, const Json& after, int turn) {
        // Turns count from 0 and the entries from 1, so the first game over reads entry "1".
        const auto& [background, content] = gameOver.at(std::to_string(turn + 1));
        bool backgroundShown = false;
        // Other images may be on screen as well, so one match among them is enough; the label
        // below is searched the same way.
        for (const Json& image : find({{"type", "ImageView"}})) {
            backgroundShown = backgroundShown || image.value("image", "") == background;
        }
        EXPECT_TRUE(backgroundShown) << background;
        bool contentShown = false;
        for (const Json& label : find({{"type", "Label"}})) {
            contentShown = contentShown || label.value("text", "") == content;
        }
        EXPECT_TRUE(contentShown) << content;

        EXPECT_EQ(integer(after, "kKeyTurnNumber"), turn + 1);
        EXPECT_EQ(integer(after, "kKeyDefaultPills"), 1);
        // The reset is checked for every level in the content, including the one that is never
        // played.
        for (const auto& [name, level] : levels) {
            EXPECT_EQ(stage(after, name), 0) << name;
            EXPECT_EQ(integer(after, name + "CurPointSaveKey"), 0) << name;
            EXPECT_FALSE(flag(after, name + "kDiveInfoKey")) << name;
        }
        // Every level done: each attribute at its highest.
        Json done = Json::object();
        for (const auto& [name, level] : levels) {
            // Neither dump can give the final status: `before` lacks the last stage and `after` is
            // already reset. A made-up store with every level at its full stage count stands in
            // for the moment between them.
            done[name + "StageSaveKey"] = level.stages;
        }
        std::set<std::string> expected = statusKeys(before);
        expected.insert(statusKey(done));
        EXPECT_EQ(statusKeys(after), expected);
    }

    std::map<std::string, Level> levels;
    // Attribute name to the levels that count towards it.
    std::map<std::string, std::vector<std::string>> attributes;
    std::map<std::string, std::pair<std::string, std::string>> gameOver;
};

TEST_F(PlaythroughScenarioTest, TwoWholePlayThroughsFromAFreshStore) {
    DriverOptions options;
    options.resourceDirectory = res.string();
    options.storePath = (scratchFolder() / "store.sqlite").string();
    options.time = 1000;
    session = std::make_unique<DriverSession>(options);
    std::string error;
    ASSERT_TRUE(session->start(error)) << error;

    DriverAutoplay autoplay(*session);
    // Taken before any play, as the base for the first checkStage; nothing finished gives zero for
    // all three attributes.
    Json before = ok({{"cmd", "store"}})["store"];
    EXPECT_EQ(statusKeys(before), std::set<std::string>{"status_0_0_0"});
    int turn = 0;
    int stagesThisTurn = 0;
    int entered = 0;
    // The handler works on the locals above by reference, so it has to be set before play() and
    // they must outlive it. A fatal failure in checkStage leaves only that function, and `before`
    // still moves on.
    autoplay.player.onEvent = [&](AutoPlayer::Event event) {
        switch (event) {
            case AutoPlayer::Event::EnteredLevel:
                ++entered;
                break;
            case AutoPlayer::Event::StageCleared: {
                SCOPED_TRACE("turn " + std::to_string(turn) + ", stage " +
                             std::to_string(stagesThisTurn + 1));
                const Json after = ok({{"cmd", "store"}})["store"];
                checkStage(before, after, turn);
                before = after;
                ++stagesThisTurn;
                break;
            }
            case AutoPlayer::Event::GameOverShown: {
                SCOPED_TRACE("game over of turn " + std::to_string(turn));
                // The last stage goes straight here, without a box.
                EXPECT_EQ(stagesThisTurn + 1, playableStages());
                const Json after = ok({{"cmd", "store"}})["store"];
                checkGameOver(before, after, turn);
                before = after;
                stagesThisTurn = 0;
                ++turn;
                break;
            }
            case AutoPlayer::Event::TurnFinished:
                break;
        }
    };
    ASSERT_TRUE(autoplay.play(2, 4 * 3600, error)) << error;
    EXPECT_EQ(turn, 2);
    // Every stage is one entry, but the last of each turn is not counted as cleared. With 10
    // playable stages that makes 20 entries and 18 cleared stages.
    EXPECT_EQ(entered, 2 * playableStages());
    EXPECT_EQ(autoplay.player.clearedStages(), 2 * (playableStages() - 1));

    // The finishing tap fades to a new home screen.
    advance(2.5);
    EXPECT_EQ(info()["scene"], "FrontLayer");
}

}  // namespace
}  // namespace chronotap
