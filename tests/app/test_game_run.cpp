// A run of the game: the one start switch, the failures it names, and what closing puts back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ct/headless/recording_static_method_backend.h"
#include "ct/platform/open_url.h"
#include "ct/platform/scene_manager.h"
#include "ct/platform/static_method_lookup.h"
#include "ct/scene/scene.h"
#include "ct/storage/key_value_store.h"
#include "driver_inspect.h"
#include "driver_session.h"
#include "game_run.h"

namespace chronotap {
namespace {

// Each run starts from the same fixed clock. The parse result is dereferenced unchecked, so a
// start passed here must be one that parseDriverStart accepts. Settings not made here keep their
// defaults until a test changes them.
GameRun::Options runOptions(const std::string& start) {
    GameRun::Options options;
    options.clock = 1000;
    options.start = *parseDriverStart(start);
    return options;
}

// One row of the table below. Of the last two fields only one is read per row, chosen by whether
// the run opened; the other stays empty.
struct StartCase {
    const char* start;
    GameRun::Failure failure;
    const char* gameClass;  // of the running scene, when it opened
    const char* error;      // a part of the sentence, when it did not
};

TEST(GameRunTest, EachStartOpensItsSceneOrNamesWhyNot) {
    // One world file stands for all the level content: without it the test is skipped, since the
    // starts that should open would fail for lack of files.
    if (!std::filesystem::exists(defaultResourceDirectory() + "/world_2012.plist")) {
        GTEST_SKIP() << "no level content";
    }
    // Both sides of the failure split are covered: a year that cannot be played, such as 1900 or
    // 2015, is a Usage failure, while a world file that is not there is Other.
    const StartCase cases[] = {
        {"launch", GameRun::Failure::None, "FrontLayer", ""},
        {"world:world_2012.plist", GameRun::Failure::None, "ZuWorld", ""},
        {"level:2012", GameRun::Failure::None, "ZuGameScene", ""},
        {"level:1900", GameRun::Failure::Usage, "", "The level '1900' is not in"},
        {"level:2015", GameRun::Failure::Usage, "", "the present year"},
        {"world:nowhere.plist", GameRun::Failure::Other, "", "'nowhere.plist' is not in"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.start);
        // A fresh run for each row, destroyed at the end of the pass, so one start does not carry
        // its run object into the next.
        GameRun run;
        std::string error;
        const bool opened = run.open(runOptions(c.start), error);
        EXPECT_EQ(opened, c.failure == GameRun::Failure::None) << error;
        EXPECT_EQ(run.failure(), c.failure);
        // Compared with what open returned, not with what the row expects, so the two must agree
        // even when the expectation above has failed.
        EXPECT_EQ(run.isOpen(), opened) << "a run that did not open is closed again";
        if (opened) {
            NodeInspector inspector;
            ct::Scene* scene = ct::SceneManager::getInstance()->getRunningScene();
            // An assertion, because the scene is dereferenced next; a failure here ends the whole
            // test, not just this row.
            ASSERT_NE(scene, nullptr);
            EXPECT_EQ(inspector.gameClassName(*scene), c.gameClass);
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(ct::SceneManager::peekInstance(), nullptr) << "nothing left running";
        }
    }
}

TEST(GameRunTest, ClosingPutsBackTheJavaSideAndTheOpenerThereWereBefore) {
    ct::RecordingStaticMethodBackend before;
    // The backend that was there before the test is kept, to be put back on the last line.
    ct::StaticMethodBackend* outer = before.install();
    std::string opened;
    // The opener holds a reference to the local string, so it must be taken out again before the
    // test returns.
    const ct::URLOpener previousOpener =
        ct::setURLOpener([&](std::string_view url) { opened = url; });
    for (const auto javaSide : {GameRun::JavaSide::Driver, GameRun::JavaSide::Desktop}) {
        GameRun run;
        GameRun::Options options = runOptions("launch");
        options.javaSide = javaSide;
        std::string error;
        ASSERT_TRUE(run.open(std::move(options), error)) << error;
        // While the run is open its own backend has to be in place, otherwise the check after
        // closing would pass without anything having been put back.
        EXPECT_NE(ct::StaticMethodLookup::getBackend(), &before);
        ct::openURL("https://example.org/inside");
        EXPECT_EQ(opened, "") << "the run writes addresses down";
        run.close();
        EXPECT_EQ(ct::StaticMethodLookup::getBackend(), &before);
        ct::openURL("https://example.org/after");
        EXPECT_EQ(opened, "https://example.org/after");
        // Emptied for the second pass, whose check inside the run expects no address to have
        // reached this opener.
        opened.clear();
    }
    ct::setURLOpener(previousOpener);
    ct::StaticMethodLookup::setBackend(outer);
}

TEST(GameRunTest, ARecordedStoreGoesOnlyIntoAnEmptyOne) {
    GameRun::Options options = runOptions("launch");
    options.storeEntries = std::vector<ct::KeyValueStore::Entry>{
        {"FiveSwitch", ct::KeyValueStore::Type::Bool, ct::Value(false)},
        {"2012StageSaveKey", ct::KeyValueStore::Type::Integer, ct::Value(2)}};
    GameRun run;
    std::string error;
    ASSERT_TRUE(run.open(std::move(options), error)) << error;
    // The launch writes FiveSwitch afresh on top; the progress stays as recorded.
    EXPECT_EQ(ct::KeyValueStore::getInstance()->getIntegerForKey("2012StageSaveKey"), 2);
    // Closed before the next part, which opens other runs in the same process.
    run.close();

    const std::string store =
        (std::filesystem::temp_directory_path() / "chronotap-game-run-store.sqlite").string();
    // A store left by an earlier test run would give the first run old keys; removing a file that
    // is not there is no error.
    std::filesystem::remove(store);
    GameRun first;
    GameRun::Options playing = runOptions("launch");
    playing.storePath = store;
    ASSERT_TRUE(first.open(std::move(playing), error)) << error;
    // The first run is closed before the replay opens the same path, and what its launch stored is
    // what the replay must find there.
    first.close();
    GameRun replay;
    GameRun::Options replaying = runOptions("launch");
    replaying.storePath = store;
    // An empty list is still a recorded store, unlike leaving the field unset, so the refusal
    // comes from the keys already in the file and not from the entries given.
    replaying.storeEntries = std::vector<ct::KeyValueStore::Entry>{};
    EXPECT_FALSE(replay.open(std::move(replaying), error));
    EXPECT_EQ(replay.failure(), GameRun::Failure::Refused);
    EXPECT_NE(error.find("keys; a replay starts from the recorded store"), std::string::npos)
        << error;
    std::filesystem::remove(store);
}

TEST(GameRunTest, ARecordingThatCannotBeWrittenStopsARunOnlyWhenAskedFor) {
    for (const bool required : {true, false}) {
        SCOPED_TRACE(required ? "--record" : "the flight recorder");
        GameRun::Options options = runOptions("launch");
        // The folder does not exist, so the file cannot be created in it.
        options.recordPath = "/nonexistent-folder/session.jsonl";
        options.recordingRequired = required;
        GameRun run;
        std::string error;
        // The same bad path gives opposite results: with required true open must return false,
        // with required false it must return true. Either way there is no recorder afterwards.
        EXPECT_EQ(run.open(std::move(options), error), !required) << error;
        EXPECT_EQ(run.recorder(), nullptr);
        if (required) {
            EXPECT_NE(error.find("/nonexistent-folder/session.jsonl"), std::string::npos) << error;
        }
    }
}

// A page's driver: queries on a run it did not open, which goes on as it was.
TEST(GameRunTest, AnAttachedDriverAnswersQueriesAndRefusesToAct) {
    GameRun run;
    GameRun::Options options = runOptions("launch");
    options.javaSide = GameRun::JavaSide::Desktop;
    options.urlOpener = [](std::string_view) {};
    std::string error;
    ASSERT_TRUE(run.open(std::move(options), error)) << error;
    // Counted before the driver attaches, so that a frame run by any of the queries, or by the
    // refused advance, would show at the end.
    const uint64_t frames = ct::SceneManager::getInstance()->getTotalFrames();
    {
        // The inner scope destroys the attached driver before the last checks, so they also cover
        // what its destructor does to the run.
        DriverSession attached(run);
        const struct {
            const char* line;
            const char* answer;  // how it starts
        } cases[] = {
            {R"({"cmd":"info"})", R"({"ok":true)"},
            {R"({"cmd":"find","name":"Girl"})", R"({"ok":true,"nodes":[{)"},
            {R"({"cmd":"store"})", R"({"ok":true,"store":{)"},
            {R"({"cmd":"log"})", R"({"ok":true,"lines":[)"},
            {R"({"cmd":"advance","seconds":1})",
             R"({"ok":false,"error":"Here the game runs on its own)"},
            {R"({"cmd":"tap","x":320,"y":400})", R"({"ok":false)"},
            {R"({"cmd":"java"})", R"({"ok":true,"calls":[{"method":"getDisplayMetrics")"},
            {R"({"cmd":"alerts"})", R"({"ok":true,"alerts":[])"},
            {R"({"cmd":"audio"})", R"({"ok":false,"error":"This run keeps no record)"},
            {R"({"cmd":"urls"})", R"({"ok":true,"urls":[])"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.line);
            const std::string answer = attached.handle(c.line);
            // Searching backwards from position 0 can match only at the start, so this tests a
            // prefix; the rest of the answer may vary.
            EXPECT_EQ(answer.rfind(c.answer, 0), 0u) << answer;
        }
    }
    EXPECT_TRUE(run.isOpen()) << "the run is not the attached driver's to close";
    EXPECT_EQ(ct::SceneManager::getInstance()->getTotalFrames(), frames) << "no frame ran";
}

}  // namespace
}  // namespace chronotap
