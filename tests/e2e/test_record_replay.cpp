// Record and replay: an autoplayed stage recorded through the driver and replayed by the
// `chronotap --replay` process gives the same store dump and the same final frame; recordings
// of another build or with a bad line are refused, naming the line.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ct/sdl/sdl_platform.h"
#include "driver_autoplay.h"
#include "driver_recording.h"
#include "support/scratch_folder.h"
#include "tests/e2e/driver_play.h"

namespace chronotap {
namespace {

namespace fs = std::filesystem;

// `status` stays -1 when the process could not be started or its shell was ended by a signal, so
// it matches none of the codes the tests look for: 0, 1 and 2.
struct ProcessRun {
    int status = -1;
    std::string output;  // standard output and error
};

// Blocks until the process has ended. The arguments go to the shell as they are, without quoting,
// so the paths put into them must hold no spaces or shell characters.
ProcessRun runChronotap(const std::string& arguments) {
    ProcessRun run;
    // popen passes on only standard output; the redirection adds what is printed as an error, so a
    // refusal is found in `output` whichever stream it went to.
    const std::string command = std::string(CHRONOTAP_EXE) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    size_t n;
    // Reads to the end before pclose, so the process is never cut off while still writing. The
    // buffer has no closing zero, hence the append with a length.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.output.append(buffer, n);
    }
    // pclose gives a wait status, not the exit code, so the code must be taken out with the macros
    // before it can be compared with 1 or 2.
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A header line that the parser accepts, with the keys of the JSON object `change` put over it:
// header(R"({"clock":"noon"})") is wrong in its clock and nowhere else. The build is this test's
// own buildId(), which must equal that of the chronotap process for the replays to get past the
// header.
std::string header(const std::string& change = {}) {
    nlohmann::ordered_json json{{"chronotap_recording", kRecordingFormat},
                                {"build", buildId()},
                                {"clock", 1000.0},
                                {"frame_size", {720, 1280}},
                                {"start", "launch"},
                                {"store", "fresh"},
                                {"java", "driver"}};
    // Parsing an empty string would throw, so the unchanged header skips the update.
    if (!change.empty()) {
        json.update(nlohmann::ordered_json::parse(change));
    }
    // dump() without an indent stays on one line, which the line-by-line format needs.
    return json.dump();
}

// Fixture for both kinds of test here: those that play need level content and skip themselves
// without it, while the parser and refusal tests run with any content folder that is named.
class RecordReplayTest : public test::DriverPlayTest {
  protected:
    void SetUp() override {
        const char* env = std::getenv("CHRONOTAP_RES");
        ASSERT_NE(env, nullptr) << "CHRONOTAP_RES names the content folder";
        res = env;
    }
    // The stream is a temporary, closed at the end of its statement, so the text is completely
    // written before a process is started on the path returned.
    std::string write(const std::string& name, const std::string& text) {
        const fs::path path = scratch / name;
        std::ofstream(path) << text;
        return path.string();
    }
    // Only the arguments: runChronotap puts the program in front. Without `extra` no store is
    // named.
    std::string replay(const std::string& recording, const std::string& extra = {}) {
        return "--replay " + recording + " --res " + res.string() + " " + extra;
    }

    // Replays `recording` into an empty store and expects what the recorded run left: the same
    // store and, pixel for pixel, the same final frame. Answers what the replay printed.
    std::string expectTheSameRun(const std::string& recording, const std::string& recordedStore,
                                 const std::string& recordedFrame) {
        // Names come from the recording, stage.jsonl giving stage-replayed.sqlite, so they never
        // meet the recorded files. The store must be new, because a replay refuses one that
        // already holds keys.
        const std::string stem = fs::path(recording).stem().string();
        const std::string replayedStore = (scratch / (stem + "-replayed.sqlite")).string();
        const std::string replayedFrame = (scratch / (stem + "-replayed.png")).string();
        const ProcessRun replayed = runChronotap(
            replay(recording, "--store " + replayedStore + " --screenshot " + replayedFrame));
        // Shows the last 2000 characters, where a replay that stopped says why. The size is
        // checked first because size_t cannot go below zero: 500 - 2000 would wrap to a huge start
        // and substr would throw. These are EXPECTs since ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_EQ(replayed.status, 0) << replayed.output.substr(
            replayed.output.size() > 2000 ? replayed.output.size() - 2000 : 0);
        // The stores are compared as printed dumps, since two SQLite files with the same contents
        // may differ in their bytes. The status of the first dump is checked so that two equal
        // error messages cannot pass for equal stores.
        const ProcessRun before = runChronotap("store dump --store " + recordedStore);
        const ProcessRun after = runChronotap("store dump --store " + replayedStore);
        EXPECT_EQ(before.status, 0) << before.output;
        EXPECT_EQ(after.output, before.output);
        const ct::sdl::Image expected = ct::sdl::readPng(recordedFrame);
        const ct::sdl::Image actual = ct::sdl::readPng(replayedFrame);
        // Two empty images would compare equal, so the recorded one must hold something.
        EXPECT_FALSE(expected.empty());
        // Size is compared as well as pixels, as a 2x1 and a 1x2 image can hold the same bytes.
        // One EXPECT_TRUE keeps a failure from printing whole pixel buffers.
        EXPECT_TRUE(actual.width == expected.width && actual.height == expected.height &&
                    actual.rgba == expected.rgba)
            << "the final frames differ";
        return replayed.output;
    }

    // Given both to the session in this process and, through replay(), to the started one, so that
    // both play the same content.
    fs::path res;
    const ct::test::ScratchFolder scratch{"chronotap-record-replay"};
};

TEST_F(RecordReplayTest, AnAutoplayedStageReplaysToTheSameStoreAndTheSameFinalFrame) {
    if (!fs::exists(res / "world_2012.plist")) {
        GTEST_SKIP() << "no level content in " << res;
    }
    const std::string recording = (scratch / "stage.jsonl").string();
    const std::string recordedStore = (scratch / "recorded.sqlite").string();
    const std::string recordedFrame = (scratch / "recorded.png").string();
    {
        DriverOptions options;
        options.resourceDirectory = res.string();
        // A file and not ":memory:", because other processes dump this store after the session has
        // gone.
        options.storePath = recordedStore;
        options.time = 1000;
        options.recordPath = recording;
        session = std::make_unique<DriverSession>(options);
        std::string error;
        ASSERT_TRUE(session->start(error)) << error;
        // From the first launch (the guide, the introduction, the level selection) through the
        // first stage to its box, confirmed, and a little of the way home.
        DriverAutoplay autoplay(*session);
        // The bound makes an autoplay that gets stuck fail at the check below instead of looping
        // for ever.
        for (int i = 0; i < 20000 && autoplay.player.clearedStages() == 0; ++i) {
            ASSERT_TRUE(autoplay.step(error)) << error;
        }
        ASSERT_EQ(autoplay.player.clearedStages(), 1);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(autoplay.step(error)) << error;
        }
        advance(0.5);
        // Nothing may advance the session after this: the replay's picture is of its last frame,
        // so the recording has to end on the frame shown here.
        ok({{"cmd", "screenshot"}, {"path", recordedFrame}});
        // Must come before the file is parsed: without the end line `frames` has no value and the
        // check on it fails.
        session.reset();  // the end line
    }
    std::ifstream in(recording);
    std::string error;
    const auto parsed = parseRecording(in, recording, error);
    ASSERT_TRUE(parsed) << error;
    ASSERT_TRUE(parsed->frames.has_value());
    int touches = 0;
    int confirmations = 0;
    for (const RecordedEvent& event : parsed->events) {
        // Each comparison adds 0 or 1. Began, moved and ended count separately, so one tap gives
        // at least two touches.
        touches += event.kind == RecordedEvent::Kind::Touch;
        confirmations += event.kind == RecordedEvent::Kind::Native && event.native == "CallFun";
    }
    EXPECT_GT(touches, 30) << "the taps of a whole stage";
    EXPECT_GE(confirmations, 1) << "the stage's box";

    const std::string replayed = expectTheSameRun(recording, recordedStore, recordedFrame);
    // Shows that the replay ran to the recorded end and did not stop earlier with a matching
    // store.
    EXPECT_NE(replayed.find("replayed " + std::to_string(*parsed->frames) + " frames"),
              std::string::npos)
        << replayed;
    // The two stores are already known to be equal, so looking into one is enough. This rules out
    // that they agree only because no progress was saved in either.
    const ProcessRun recorded = runChronotap("store dump --store " + recordedStore);
    EXPECT_NE(recorded.output.find("\"2012StageSaveKey\": {\"type\": \"int\", \"value\": 1}"),
              std::string::npos)
        << recorded.output;
}

// The runner's headless autoplay records what it does as a person's touches would be; the
// replay, without the player, does the same to the touch. An edited recording goes another way
// and says where, once.
TEST_F(RecordReplayTest, TheRunnersAutoplayedPlayThroughReplaysExactlyAndAnEditedOneDiverges) {
    if (!fs::exists(res / "world_2012.plist")) {
        GTEST_SKIP() << "no level content in " << res;
    }
    const std::string recording = (scratch / "autoplay.jsonl").string();
    const std::string recordedStore = (scratch / "autoplay.sqlite").string();
    const std::string recordedFrame = (scratch / "autoplay.png").string();
    const ProcessRun played = runChronotap(
        "--headless --autoplay --autoplay-turns 1 --res " + res.string() + " --store " +
        recordedStore + " --record " + recording + " --screenshot " + recordedFrame);
    ASSERT_EQ(played.status, 0) << played.output.substr(0, 2000);
    ASSERT_NE(played.output.find("autoplay finished 1 play-throughs"), std::string::npos);

    expectTheSameRun(recording, recordedStore, recordedFrame);

    // Without a tap from the middle of the play-through (its began and its ended), the hero
    // punches another way and the answers of the Java side come elsewhere.
    std::vector<std::string> lines;
    {
        std::ifstream in(recording);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
    }
    // Walks back from the middle to the nearest began line; of 400 lines it starts at index 200.
    // Index 0 is the header, and a search that finds nothing stops at 1, which the assertion below
    // refuses before anything is erased. The text is matched without spaces, as the recorder
    // writes it.
    size_t cut = lines.size() / 2;
    while (cut > 1 && lines[cut].find("\"touch\":\"began\"") == std::string::npos) {
        --cut;
    }
    ASSERT_GT(cut, 1u);
    // Takes out exactly two lines, so it relies on the ended line directly following its began.
    // Removing the began alone would leave the end of a touch that never started.
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(cut),
                lines.begin() + static_cast<std::ptrdiff_t>(cut) + 2);  // its began and ended
    std::string edited;
    for (const std::string& line : lines) {
        edited += line + "\n";
    }
    const ProcessRun diverged = runChronotap(replay(write("edited.jsonl", edited)));
    EXPECT_EQ(diverged.status, 1) << diverged.output.substr(0, 2000);
    EXPECT_EQ(occurrences(diverged.output, "diverged at frame"), 1u);
    EXPECT_NE(diverged.output.find("(line "), std::string::npos);
}

struct BadRecording {
    const char* what;
    std::vector<std::string> lines;
    const char* error;  // after "FILE:"
};

TEST_F(RecordReplayTest, BadRecordingsAreRefusedNamingTheLine) {
    // A good line at frame 9, against which frame 5 and an end of 3 come too early. It also stands
    // after the half-written line, since a broken last line would be dropped and not refused.
    const std::string touch = R"({"frame":9,"touch":"began","id":0,"x":1.5,"y":2})";
    // Each case breaks one thing. The large numbers lie just past a type: 1e400 is over a double's
    // limit of about 1.8e308, -1e39 is past a float's of about 3.4e38, and 18446744073709551615 is
    // 2^64 - 1, too big for a signed 64-bit integer.
    const BadRecording cases[] = {
        {"an empty file", {}, "1: empty"},
        {"a header that is not JSON", {"chronotap"}, "1: not a JSON object"},
        {"another kind of file", {R"({"cmd":"info"})"}, "1: not a chronotap recording"},
        {"another format", {header(R"({"chronotap_recording":2})")}, "1: recorded in format 2"},
        {"another build",
         {header(R"({"build":"0123456789abcdef"})")},
         "1: recorded by another build (0123456789abcdef)"},
        {"no clock", {header(R"({"clock":"noon"})")}, "1: \"clock\" must be a number"},
        {"a clock no seed can hold", {header(R"({"clock":1e300})")}, "1: \"clock\" must be"},
        {"a number beyond a double",
         {header(), R"({"frame":1,"touch":"began","id":0,"x":1e400,"y":2})", touch},
         "2: a number is out of range"},
        {"a point beyond a float",
         {header(), R"({"frame":1,"touch":"began","id":0,"x":1,"y":-1e39})", touch},
         "2: \"y\" must be a number from"},
        {"an id beyond 64 bits",
         {header(), R"({"frame":1,"touch":"began","id":18446744073709551615,"x":1,"y":2})"},
         "2: \"id\" must be an integer"},
        {"a bad frame size", {header(R"({"frame_size":[720]})")}, "1: \"frame_size\" must be"},
        {"a bad start", {header(R"({"start":"menu:2012"})")}, "1: \"start\" must be launch"},
        {"a store value of another type",
         {header(R"({"store":[{"key":"k","type":"int","value":"x"}]})")},
         "1: store key 'k': \"x\" is not a int"},
        {"an unknown Java side", {header(R"({"java":"jvm"})")}, "1: \"java\" must be"},
        {"a line that is not JSON", {header(), "{\"frame\":", touch}, "2: not a JSON object"},
        {"a header cut short", {"{\"chronotap_recording\":1,\"bu"}, "1: not a JSON object"},
        {"a last line that is JSON but no input",
         {header(), touch, R"({"frame":12})"},
         "3: a line must hold"},
        {"an unknown touch phase",
         {header(), R"({"frame":1,"touch":"tapped","id":0,"x":1,"y":2})"},
         "2: \"touch\" must be began"},
        {"a touch without its place",
         {header(), R"({"frame":1,"touch":"began","id":0,"x":1})"},
         "2: no \"y\""},
        {"a negative frame",
         {header(), R"({"frame":-1,"native":"CallFun"})"},
         "2: \"frame\" must be an integer"},
        {"a frame beyond a year of play",
         {header(), R"({"frame":9000000000000000000,"native":"CallFun"})"},
         "2: \"frame\" must be an integer from 0 to 1897344000"},
        {"an end beyond a year of play",
         {header(), touch, R"({"end":9000000000000000000})"},
         "3: \"end\" must be an integer from 0 to 1897344000"},
        {"frames out of order",
         {header(), touch, R"({"frame":5,"native":"CallFun"})"},
         "3: frame 5 comes after frame 9"},
        {"an unknown native",
         {header(), R"({"frame":1,"native":"Quit"})"},
         "2: \"native\" must be CallFun or AddItem"},
        {"an unknown line", {header(), R"({"frame":1,"key":"a"})"}, "2: a line must hold"},
        {"an end before the last input",
         {header(), touch, R"({"end":3})"},
         "3: the end (3 frames) comes before"},
        {"a line after the end", {header(), R"({"end":3})", touch}, "3: nothing may follow"},
    };
    for (const BadRecording& bad : cases) {
        SCOPED_TRACE(bad.what);
        std::string text;
        for (const std::string& line : bad.lines) {
            text += line + "\n";
        }
        std::istringstream in(text);
        std::string error;
        EXPECT_FALSE(parseRecording(in, "r.jsonl", error));
        // rfind from position 0 can match only at the very start, so this is a test for a prefix;
        // find would also accept the text further on.
        EXPECT_EQ(error.rfind(std::string("r.jsonl:") + bad.error, 0), 0u) << error;
    }
    // The same header with good lines reads.
    std::istringstream good(header() + "\n" + touch + "\n" + R"({"frame":9,"native":"AddItem"})" +
                            "\n" + R"({"end":10})" + "\n");
    std::string error;
    const auto recording = parseRecording(good, "r.jsonl", error);
    ASSERT_TRUE(recording) << error;
    ASSERT_EQ(recording->events.size(), 2u);
    // 1.5 has an exact float value, so plain equality holds. The second event shares frame 9 with
    // the touch: equal frames are accepted, only a lower one is refused. Its line is 3, after the
    // header and the touch.
    EXPECT_EQ(recording->events[0].location.x, 1.5f);
    EXPECT_EQ(recording->events[1].line, 3);
    EXPECT_EQ(recording->frames, 10u);
}

TEST_F(RecordReplayTest, ARecordingCutShortInItsLastLineIsReadUpToTheLineBefore) {
    const std::string touch = R"({"frame":9,"touch":"began","id":0,"x":1.5,"y":2})";
    const std::string whole = header() + "\n" + touch + "\n";
    // `dropped` is the number of the line left out, or 0 when all were read.
    struct Case {
        const char* what;
        std::string text;
        size_t events;
        int dropped;
    };
    const Case cases[] = {
        {"cut inside its last line", whole + R"({"frame":11,"touch":"ended","id":0,"x":1.)", 1, 3},
        {"a last line of garbage", whole + std::string("{\"fr\0\0\n", 7), 1, 3},
        {"whole but for its newline", whole + R"({"frame":11,"native":"CallFun"})", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.text);
        std::string error;
        const auto recording = parseRecording(in, "r.jsonl", error);
        ASSERT_TRUE(recording) << error;
        EXPECT_EQ(recording->events.size(), c.events);
        EXPECT_EQ(recording->droppedLine, c.dropped);
        // None of these has an end line, so the length is unknown even where nothing was dropped.
        EXPECT_FALSE(recording->frames.has_value());
    }
}

// Tells the exit codes apart: 2 when the recording or store is refused before the first frame, 1
// when the replay ran and went another way.
TEST_F(RecordReplayTest, TheReplayProcessRefusesBeforeRunningAndReportsADivergence) {
    struct Case {
        const char* what;
        std::string recording;
        bool storeWithKeys;
        int status;
        const char* output;
    };
    const Case cases[] = {
        {"another build", header(R"({"build":"0123456789abcdef"})") + "\n", false, 2,
         ".jsonl:1: recorded by another build"},
        {"a bad line", header() + "\n{\"frame\":1}\n", false, 2, ".jsonl:2: a line must hold"},
        {"a store with progress in it", header() + "\n{\"end\":2}\n", true, 2, "holds 1 keys"},
        // The runner's overlays answer only when their buttons are pressed again; none is. The
        // first answer that does not come is the divergence, and the replay stops there.
        {"answers that never come",
         header(R"({"java":"desktop"})") +
             "\n{\"frame\":5,\"native\":\"CallFun\"}\n{\"frame\":9,\"native\":\"AddItem\"}"
             "\n{\"end\":20}\n",
         false, 1,
         ".jsonl: diverged at frame 5: the recording has CallFun (line 2), which was not "
         "called\nchronotap: replayed 6 frames"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The number is raised before use and serves the store below too, so the third case has
        // case3.jsonl and store3.sqlite, and no case finds the files of another.
        const std::string file = write("case" + std::to_string(++n) + ".jsonl", c.recording);
        std::string extra;
        if (c.storeWithKeys) {
            const std::string store =
                (scratch / ("store" + std::to_string(n) + ".sqlite")).string();
            // Exactly one key is set, as the message expected is "holds 1 keys". It is an ASSERT
            // because with an empty store the replay would have no reason to refuse.
            ASSERT_EQ(runChronotap("store set FiveSwitch bool true --store " + store).status, 0);
            extra = "--store " + store;
        }
        const ProcessRun run = runChronotap(replay(file, extra));
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
        // The output includes the recording's path, so neither the scratch folder nor the case
        // files may have "replayed" in their names.
        if (c.status == 2) {
            EXPECT_EQ(run.output.find("replayed"), std::string::npos) << "nothing ran";
        }
        EXPECT_EQ(occurrences(run.output, "diverged at"), c.status == 1 ? 1 : 0) << "once";
    }
}

}  // namespace
}  // namespace chronotap
