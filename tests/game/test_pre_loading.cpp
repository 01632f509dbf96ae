/*
 * Checks the loading of voices, effects and music on small content that each test writes for
 * itself. The walk under test goes from girlconfig.plist to the status files, from a status file
 * through its "speakcontent" to a speech file, and from there to the voices of each line. The
 * fixture builds that chain from the far end: voices first, then the status files, and the table
 * last. Results are read from the recorded audio calls, sorted by name where the order of loading
 * is not fixed.
 */
#include "PreLoading.h"

#include <algorithm>

#include "ContentHelpers.h"
#include "tests/game/game_fixture.h"

namespace game::test {
namespace {

class PreLoadingTest : public GameTest {
  protected:
    // One voice entry per sound value of `sounds`, each a file that exists.
    ct::ValueMap line(const std::vector<std::string>& voices) {
        ct::ValueMap bySound;
        for (std::size_t i = 0; i < voices.size(); ++i) {
            // The keys are the sound values as text: line({"a0.mp3", "a1.mp3"}) gives "0" with
            // a0.mp3 and "1" with a1.mp3. The map is only returned; writing it into a speech file
            // is left to the caller.
            bySound[std::to_string(i)] = ct::ValueMap{{"sound", voices[i]}, {"interval", 1500}};
            writeText(voices[i], "voice");
        }
        return bySound;
    }
    // Enters the status in girlConfig and writes its file. A second call for the same key replaces
    // the file, so a test can silence the whole girl first and then give single statuses their
    // lines.
    void writeStatus(const std::string& key, const std::string& speechFile) {
        girlConfig[key] = key + ".plist";
        writePlist(key + ".plist", {{"csbfile", "Girl.csb"},
                                    {"blink", "blink"},
                                    {"speak", "speak"},
                                    {"textbackground", "bubble.png"},
                                    {"speakcontent", speechFile}});
    }
    // Every status present, with no lines, unless changed afterwards.
    void writeSilentGirl() {
        // Three values for each of the three parts make 27 statuses; the empty speech file name
        // stands for no lines.
        for (int f = 0; f <= 2; ++f) {
            for (int b = 0; b <= 2; ++b) {
                for (int p = 0; p <= 2; ++p) {
                    writeStatus(getStatusString(f, b, p), "");
                }
            }
        }
    }
    // girlConfig exists only in memory until this runs, so a change made later needs another call.
    void writeGirlConfig() { writePlist("girlconfig.plist", girlConfig); }

    std::vector<std::string> sortedVoices() const {
        std::vector<std::string> voices = files("loadEffect");
        std::sort(voices.begin(), voices.end());
        return voices;
    }

    ct::ValueMap girlConfig;
};

TEST_F(PreLoadingTest, EveryLineLoadsOneVoicePerSoundValue) {
    writeSilentGirl();
    writeStatus("status_0_0_0", "speech_a.plist");
    writeStatus("status_2_2_2", "speech_b.plist");
    writeGirlConfig();
    writePlist("speech_a.plist", {{"Hello!", line({"a0.mp3", "a1.mp3", "a2.mp3"})},
                                  {"Good\\nmorning", line({"b0.mp3", "b1.mp3", "b2.mp3"})}});
    // Shared voices are loaded once.
    writePlist("speech_b.plist", {{"Hi", line({"c0.mp3", "a1.mp3"})}});

    EXPECT_TRUE(PreLoading().loadVoice());
    EXPECT_EQ(sortedVoices(), (std::vector<std::string>{"a0.mp3", "a1.mp3", "a2.mp3", "b0.mp3",
                                                        "b1.mp3", "b2.mp3", "c0.mp3"}));
}

TEST_F(PreLoadingTest, MissingStatusIsLoggedOnceAndTheWalkGoesOn) {
    writeSilentGirl();
    writeStatus("status_2_2_2", "speech.plist");
    // Only the entry in the table goes; the status file stays on disk. The one voice hangs on the
    // last combination, so a walk in ascending order can load it only after passing the gap.
    girlConfig.erase("status_1_2_0");
    writeGirlConfig();
    writePlist("speech.plist", {{"Hi", line({"v0.mp3"})}});

    ct::test::LogCapture log;
    EXPECT_TRUE(PreLoading().loadVoice());
    EXPECT_EQ(log.count("value status_1_2_0 not found at girlconfig.plist "), 1);
    EXPECT_EQ(log.count("not found at girlconfig.plist"), 1);
    EXPECT_EQ(sortedVoices(), std::vector<std::string>{"v0.mp3"});
}

TEST_F(PreLoadingTest, StatusWithoutLinesLoadsNothing) {
    writeSilentGirl();
    writeGirlConfig();
    ct::test::LogCapture log;
    EXPECT_TRUE(PreLoading().loadVoice());
    EXPECT_TRUE(files("loadEffect").empty());
    // An empty speech file name is a valid way to have no lines, so nothing at all may be logged.
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(PreLoadingTest, BrokenSpeechContentIsReportedAndTheRestLoads) {
    writeSilentGirl();
    writeStatus("status_0_0_1", "speech.plist");
    writeGirlConfig();
    // The status file of 0_0_2 has no "speakcontent"; 1_0_0 names no status file.
    writePlist("status_0_0_2.plist", {{"csbfile", "Girl.csb"}});
    girlConfig["status_1_0_0"] = "";
    writeGirlConfig();
    ct::ValueMap gap = line({"g0.mp3", "g1.mp3", "g2.mp3"});
    // Keys "0" and "2" remain. g0.mp3 loads, the missing "1" is reported, and g2.mp3 behind the
    // gap is not loaded.
    gap.erase("1");
    ct::ValueMap noSound = line({"n0.mp3"});
    noSound["0"].asValueMap().erase("sound");
    writePlist("speech.plist", {{"gap", gap}, {"nosound", noSound}, {"ok", line({"k0.mp3"})}});

    ct::test::LogCapture log;
    EXPECT_TRUE(PreLoading().loadVoice());
    EXPECT_EQ(sortedVoices(), (std::vector<std::string>{"g0.mp3", "k0.mp3"}));
    EXPECT_TRUE(log.contains("status_0_0_2.plist: 'speakcontent': missing"));
    EXPECT_TRUE(log.contains("girlconfig.plist: 'status_1_0_0': expected a status file name"));
    EXPECT_TRUE(log.contains("speech.plist: 'gap.1': missing"));
    EXPECT_TRUE(log.contains("speech.plist: 'nosound.0.sound'"));
}

TEST_F(PreLoadingTest, FindvoiceLoadsTheVoicesOfOneSpeechFile) {
    PreLoading().findvoice({{"Hi", line({"x0.mp3", "x1.mp3", "x2.mp3"})}});
    EXPECT_EQ(sortedVoices(), (std::vector<std::string>{"x0.mp3", "x1.mp3", "x2.mp3"}));
}

TEST_F(PreLoadingTest, EffectsThenMusicInTheirOrder) {
    for (const std::string& file : PreLoading::effectFiles()) {
        writeText(file, "effect");
    }
    for (const std::string& file : PreLoading::musicFiles()) {
        writeText(file, "music");
    }
    audio->setLoadThreads(1);  // one after another: the order is the one asked for
    EXPECT_TRUE(PreLoading().loadEffect());
    std::vector<std::string> order;
    for (const ct::AudioCall& call : audio->getCalls()) {
        // Only the operation and the bare file name are compared, so the folder the test runs in
        // does not matter.
        order.push_back(call.op + " " + std::filesystem::path(call.file).filename().string());
    }
    EXPECT_EQ(order, (std::vector<std::string>{
                         "loadEffect se_album.mp3",
                         "loadEffect se_bottun.mp3",
                         "loadEffect se_capsule.mp3",
                         "loadEffect se_clear.mp3",
                         "loadEffect se_kick.mp3",
                         "loadEffect se_ng.mp3",
                         "loadEffect se_panel_open.mp3",
                         "loadEffect se_punch.mp3",
                         "loadEffect se_timemachine.mp3",
                         "loadEffect se_timemachine_after.mp3",
                         "loadEffect se_timemachine_before.mp3",
                         "loadMusic bgm_ending.mp3",
                         "loadMusic bgm_now1.mp3",
                         "loadMusic bgm_now2.mp3",
                         "loadMusic bgm_now3.mp3",
                         "loadMusic bgm_openig.mp3",
                         "loadMusic bgm_past.mp3",
                         "loadMusic bgm_stage7.mp3",
                     }));
}

TEST_F(PreLoadingTest, LoadingRunsVoicesAndEffects) {
    writeSilentGirl();
    writeStatus("status_1_1_1", "speech.plist");
    writeGirlConfig();
    writePlist("speech.plist", {{"Hi", line({"v0.mp3"})}});
    // One effect is enough: the other effects and the music are not written here, and loading()
    // must still return true.
    writeText("se_kick.mp3", "effect");
    EXPECT_TRUE(PreLoading().loading());
    EXPECT_EQ(sortedVoices(), (std::vector<std::string>{"se_kick.mp3", "v0.mp3"}));
}

}  // namespace
}  // namespace game::test
