/*
 * Drives the audio engine against a scratch folder of tiny files and a backend that writes down
 * each call instead of playing it. A name given to the engine is looked up through the file
 * search, loaded once under its full path and passed to the backend; the tests then compare the
 * recorded calls, the returned ids and the captured log lines. Engine and file search are shared
 * by the whole process, so the fixture rebuilds the engine and resets the search paths around each
 * test. A slower backend measures parallel and held preloads, and a last test covers the recording
 * backend when it wraps another one.
 */
#include "ct/audio/audio_engine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "ct/base/processors.h"
#include "ct/headless/recording_audio_backend.h"
#include "ct/storage/file_search.h"
#include "support/engine_fixture.h"
#include "support/scratch_folder.h"

namespace ct {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, a new engine and a recording backend. The engine owns the
// backend, so `backend` is valid only until a test destroys the engine or gives it another one.
class AudioEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = scratch.path();
        for (const char* name : {"se_kick.mp3", "se_punch.mp3", "se_ng.mp3", "bgm_now1.mp3",
                                 "bgm_past.mp3", "voice_0.mp3"}) {
            // The content is the plain word "sound", which no format check accepts. That is enough
            // here because the recording backend checks no headers unless told to.
            std::ofstream(dir / name) << "sound";
        }
        FileSearch::getInstance()->setSearchPaths({dir.string()});
        // Cached lookups could still point into the folder of an earlier test.
        FileSearch::getInstance()->purgeCache();
        // Volumes, loaded files and remembered failures live in the engine, so a leftover instance
        // would carry them into this test.
        AudioEngine::destroyInstance();
        audio = AudioEngine::getInstance();
        auto owned = std::make_unique<RecordingAudioBackend>();
        // The raw pointer has to be taken before the move, which leaves `owned` empty.
        backend = owned.get();
        audio->setBackend(std::move(owned));
        // Setting a backend already passes it the current volumes; clearing drops those calls, so
        // ops() starts with what the test itself causes.
        backend->clearCalls();
    }
    void TearDown() override {
        AudioEngine::destroyInstance();
        FileSearch::getInstance()->setSearchPaths({});
        FileSearch::getInstance()->purgeCache();
    }

    std::string path(const char* name) const { return (dir / name).string(); }
    // Flattens the recorded calls to "operation file" with the folder cut off, so expectations
    // don't depend on the scratch path. A call without a file keeps the space: "stopMusic ".
    std::vector<std::string> ops() const {
        std::vector<std::string> result;
        for (const AudioCall& call : backend->getCalls()) {
            result.push_back(call.op + " " + fs::path(call.file).filename().string());
        }
        return result;
    }

    test::ScratchFolder scratch{"ct-audio"};
    fs::path dir;
    AudioEngine* audio = nullptr;
    RecordingAudioBackend* backend = nullptr;
};

TEST_F(AudioEngineTest, AnEffectIsLoadedOncePerFullPath) {
    audio->preloadEffect("se_kick.mp3");
    audio->preloadEffect("se_kick.mp3");
    audio->preloadEffect(path("se_kick.mp3"));  // the same file by its full path
    audio->preloadEffects({"se_kick.mp3", "se_kick.mp3"});
    // Six mentions of the sound, by name and by full path, end in one load, because both forms
    // resolve to the same full path.
    ASSERT_EQ(backend->getCalls("loadEffect").size(), 1u);
    EXPECT_EQ(backend->getCalls("loadEffect")[0].file, path("se_kick.mp3"));
    EXPECT_TRUE(audio->isEffectLoaded("se_kick.mp3"));
    EXPECT_FALSE(audio->isEffectLoaded("se_punch.mp3"));
    EXPECT_EQ(audio->getLoadedEffectCount(), 1u);
}

TEST_F(AudioEngineTest, PlayingLoadsOnDemandAndPassesPitchPanAndGain) {
    // The arguments after the name are loop, pitch, pan and gain, checked one by one further down.
    const unsigned first = audio->playEffect("se_punch.mp3", false, 1.5f, -0.5f, 0.25f);
    const unsigned second = audio->playEffect("se_punch.mp3");
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, first);
    // Only the first play loads; the second finds the effect in place and goes straight to
    // playing.
    EXPECT_EQ(ops(), (std::vector<std::string>{"loadEffect se_punch.mp3", "playEffect se_punch.mp3",
                                               "playEffect se_punch.mp3"}));
    const AudioCall played = backend->getCalls("playEffect")[0];
    EXPECT_FALSE(played.loop);
    EXPECT_EQ(played.pitch, 1.5f);
    EXPECT_EQ(played.pan, -0.5f);
    EXPECT_EQ(played.gain, 0.25f);
    EXPECT_EQ(played.id, first);

    audio->stopEffect(first);
    audio->stopEffect(0);  // "could not play" has nothing to stop
    audio->stopAllEffects();
    // Two stops were asked for, but id 0 is filtered out before the backend, so one arrives.
    ASSERT_EQ(backend->getCalls("stopEffect").size(), 1u);
    EXPECT_EQ(backend->getCalls("stopEffect")[0].id, first);
    EXPECT_EQ(backend->getCalls("stopAllEffects").size(), 1u);
}

TEST_F(AudioEngineTest, AMissingFileIsLoggedOnceAndNeverReachesTheBackend) {
    test::LogCapture log;
    EXPECT_EQ(audio->playEffect("se_missing.mp3"), 0u);
    audio->preloadEffect("se_missing.mp3");
    audio->preloadEffects({"se_missing.mp3"});
    EXPECT_EQ(audio->playEffect("se_missing.mp3"), 0u);
    // Four requests, by play and by preload, share one log line: the failure is remembered
    // whichever way the file was asked for.
    EXPECT_EQ(log.count("se_missing.mp3"), 1);
    EXPECT_TRUE(backend->getCalls().empty());
}

TEST_F(AudioEngineTest, AFileThatCannotBeDecodedIsTriedAndLoggedOnce) {
    // The failure is set by full path because that is what the engine hands to the backend.
    backend->failLoading(path("se_ng.mp3"));
    test::LogCapture log;
    audio->preloadEffect("se_ng.mp3");
    EXPECT_EQ(audio->playEffect("se_ng.mp3"), 0u);
    audio->preloadEffects({"se_ng.mp3"});
    // The file exists, so unlike a missing one it does reach the backend, but a single time. The
    // later play and the group preload are answered from the remembered failure.
    EXPECT_EQ(ops(), (std::vector<std::string>{"loadEffect se_ng.mp3"}));
    EXPECT_EQ(log.count("se_ng.mp3"), 1);
    EXPECT_FALSE(audio->isEffectLoaded("se_ng.mp3"));
    EXPECT_EQ(audio->getLoadedEffectCount(), 0u);
}

TEST(SoundHeaderTest, TellsTheFormatsTheWindowDecodesFromAnythingElse) {
    const struct {
        const char* name;
        // Samples that need their zero bytes are built with an explicit length. A bare literal
        // ends at its first zero, so the ID3 sample is written as four bytes, while the wave
        // sample keeps all 16.
        std::string bytes;
        bool sound;
    } cases[] = {
        {"mp3 frame", std::string("\xFF\xF3\x40\xC4", 4), true},
        {"mp3 frame, MPEG-1 layer III", std::string("\xFF\xFB\x90\x00", 4), true},
        {"id3 tag", "ID3\x04\x00", true},
        {"wav", std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16), true},
        {"ogg", "OggS\x00\x02", true},
        {"flac", "fLaC\x00", true},
        {"riff that is not wave",
         std::string("RIFF\x24\x00\x00\x00"
                     "AVI LIST",
                     16),
         false},
        {"riff cut short", "RIFF", false},
        {"frame sync, reserved layer", std::string("\xFF\xF1\x40", 3), false},
        {"frame sync, reserved version", std::string("\xFF\xEB\x40", 3), false},
        {"a png", "\x89PNG\r\n\x1a\n", false},
        {"text", "sound", false},
        {"one byte", std::string("\xFF", 1), false},
        {"empty", "", false},
    };
    const test::ScratchFolder dir("ct-sound-header");
    const fs::path file = dir / "file";
    for (const auto& c : cases) {
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the check reads them. Truncation removes the rest of a longer earlier sample.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(hasSoundHeader(file.string()), c.sound) << c.name;
    }
    EXPECT_FALSE(hasSoundHeader((dir / "missing").string()));
}

TEST_F(AudioEngineTest, WithoutASoundDeviceAFileThatIsNoSoundIsReportedOnce) {
    // Gives this one file a real frame header; the others keep the word "sound" and must be
    // refused.
    std::ofstream(dir / "se_kick.mp3", std::ios::binary) << std::string("\xFF\xF3\x40\xC4", 4);
    // The silent engine without a backend (headless runs) and the recording one with its checks
    // (the driver).
    for (const bool recording : {false, true}) {
        // A fresh engine for each pass: one that remembered the failures of the first pass would
        // log nothing in the second. The fixture's `backend` pointer is dead from here on, so the
        // test doesn't use it.
        AudioEngine::destroyInstance();
        audio = AudioEngine::getInstance();
        // The first pass sets no backend at all and so exercises the check made by the engine
        // itself.
        if (recording) {
            auto owned = std::make_unique<RecordingAudioBackend>();
            owned->setCheckSoundHeaders(true);
            audio->setBackend(std::move(owned));
        }
        test::LogCapture log;
        // Repeated plays, as from a sound tied to a spawning character, must each answer 0 yet add
        // up to one log line.
        for (int spawn = 0; spawn < 15; ++spawn) {
            EXPECT_EQ(audio->playEffect("se_punch.mp3"), 0u) << recording;
        }
        audio->preloadBackgroundMusic("bgm_now1.mp3");
        audio->playBackgroundMusic("bgm_now1.mp3", true);
        audio->playBackgroundMusic("bgm_now1.mp3", true);
        EXPECT_EQ(log.count("se_punch.mp3"), 1) << recording;
        EXPECT_EQ(log.count("bgm_now1.mp3"), 1) << recording;
        EXPECT_NE(audio->playEffect("se_kick.mp3"), 0u) << recording;
        EXPECT_EQ(log.count("se_kick.mp3"), 0) << recording;
    }
}

TEST_F(AudioEngineTest, PreloadingManyLoadsEachNewFileOnceInOrderWhenTheBackendAsks) {
    audio->preloadEffect("se_punch.mp3");
    backend->failLoading(path("se_ng.mp3"));
    // Hides the load of se_punch.mp3, so that the list below holds only what the group preload
    // does.
    backend->clearCalls();
    test::LogCapture log;
    audio->preloadEffects({"se_kick.mp3", "se_punch.mp3", "se_missing.mp3", "se_ng.mp3",
                           "voice_0.mp3", "se_kick.mp3"});
    // The loads follow the order of the list. The file already loaded, the missing one and the
    // repeated name cause none, while the failing one is still tried in its turn.
    EXPECT_EQ(ops(), (std::vector<std::string>{"loadEffect se_kick.mp3", "loadEffect se_ng.mp3",
                                               "loadEffect voice_0.mp3"}));
    // se_punch.mp3 from before, plus se_kick.mp3 and voice_0.mp3; the failed file doesn't count.
    EXPECT_EQ(audio->getLoadedEffectCount(), 3u);
    EXPECT_EQ(log.count("se_missing.mp3"), 1);
    EXPECT_EQ(log.count("se_ng.mp3"), 1);
}

// Decodes slowly and keeps count of how many decodes ran at once.
class SlowBackend : public RecordingAudioBackend {
  public:
    explicit SlowBackend(unsigned threads) : _threads(threads) {}
    // Can run on several threads at once, so the counters are atomic and the list is guarded by
    // the mutex. A path containing "bad" is counted as tried but reported as failed.
    bool loadEffect(const std::string& fullPath) override {
        const int now = ++running;
        int seen = mostAtOnce.load();
        // Raises the maximum without a lock. A failed exchange reloads `seen`, so with now = 2 and
        // seen = 1 it either stores 2 or retries against the newer value, and stops once another
        // thread has stored 2 or more.
        while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
        }
        // Long enough for decodes on other threads to overlap, which is what the maximum and the
        // elapsed time are meant to show.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        {
            std::lock_guard lock(mutex);
            loaded.push_back(fullPath);
        }
        ++*loads;
        --running;
        return fullPath.find("bad") == std::string::npos;
    }
    [[nodiscard]] unsigned loadThreads() const override { return _threads; }
    // Runs on the thread that is ending, so the recorded ids tell which threads did so, and how
    // many.
    void endLoadThread() override {
        std::lock_guard lock(mutex);
        endedOn.push_back(std::this_thread::get_id());
    }

    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    // Guards `loaded` and `endedOn`, which several loading threads append to.
    std::mutex mutex;
    std::vector<std::string> loaded;
    std::vector<std::thread::id> endedOn;
    // The count of files loaded, readable after a new backend has taken this one's place.
    std::shared_ptr<std::atomic<std::size_t>> loads = std::make_shared<std::atomic<std::size_t>>(0);

  private:
    unsigned _threads;
};

TEST_F(AudioEngineTest, PreloadingManyDecodesInParallelAndReturnsWhenAllAreLoaded) {
    std::vector<std::string> files;
    for (int i = 0; i < 16; ++i) {
        // One failing file in the middle shows that a failure doesn't stop the files after it.
        const std::string name = (i == 5 ? "bad_" : "voice_") + std::to_string(i) + ".mp3";
        std::ofstream(dir / name) << "sound";
        files.push_back(name);
    }
    // Four threads means the calling thread and three workers, since the caller decodes too.
    auto owned = std::make_unique<SlowBackend>(4);
    SlowBackend* slow = owned.get();
    audio->setBackend(std::move(owned));

    test::LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    audio->preloadEffects(files);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    // Read without the mutex: the preload has returned, so its workers are done with the list.
    EXPECT_EQ(slow->loaded.size(), files.size());
    EXPECT_EQ(slow->running.load(), 0);
    // At least two proves overlap, and at most four proves the backend's number is respected.
    // Exactly four isn't demanded because it depends on scheduling.
    EXPECT_GE(slow->mostAtOnce.load(), 2);
    EXPECT_LE(slow->mostAtOnce.load(), 4);
    EXPECT_EQ(audio->getLoadedEffectCount(), files.size() - 1);
    EXPECT_FALSE(audio->isEffectLoaded("bad_5.mp3"));
    EXPECT_TRUE(audio->isEffectLoaded("voice_15.mp3"));
    EXPECT_EQ(log.count("bad_5.mp3"), 1);
    // 16 decodes of 20 ms one after another would take 320 ms.
    EXPECT_LT(elapsed, std::chrono::milliseconds(300));
    // Each of the three workers ends on its own thread; the caller's thread keeps its state.
    const std::set<std::thread::id> ended(slow->endedOn.begin(), slow->endedOn.end());
    EXPECT_EQ(slow->endedOn.size(), 3u);
    EXPECT_EQ(ended.size(), 3u);
    EXPECT_EQ(ended.count(std::this_thread::get_id()), 0u);

    // A second request decodes nothing, not even the file that failed the first time.
    audio->preloadEffects(files);
    EXPECT_EQ(slow->loaded.size(), files.size());
}

// Held preloads decode nothing until started, then decode beside the caller; whatever needs
// one of their files first waits for them, or decodes them all then if they never started. A
// new backend drops them. Each file is loaded once, its failure logged once.
TEST_F(AudioEngineTest, HeldPreloadsDecodeOnceStartedOrWhenFirstNeeded) {
    struct Case {
        const char* name;
        bool started;
        // Runs after the hold, against the engine built for this case: `audio` is a member, so the
        // lambda sees its current value.
        std::function<void()> need;
        std::size_t loads;  // by the first backend
    };
    const Case cases[] = {
        {"started, then played", true, [&] { EXPECT_NE(audio->playEffect("se_kick.mp3"), 0u); }, 3},
        {"started, then asked", true, [&] { EXPECT_TRUE(audio->isEffectLoaded("se_kick.mp3")); },
         3},
        {"never started, played", false, [&] { EXPECT_NE(audio->playEffect("se_punch.mp3"), 0u); },
         3},
        {"never started, counted", false, [&] { EXPECT_EQ(audio->getLoadedEffectCount(), 2u); }, 3},
        {"never started, preloaded again", false, [&] { audio->preloadEffect("se_kick.mp3"); }, 3},
        {"dropped for a new backend", false,
         [&] { audio->setBackend(std::make_unique<RecordingAudioBackend>()); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioEngine::destroyInstance();
        audio = AudioEngine::getInstance();
        auto owned = std::make_unique<SlowBackend>(2);
        SlowBackend* slow = owned.get();  // gone once a case gives the engine a new backend
        // A shared copy keeps the count readable in the last case, where the backend itself is
        // destroyed.
        const auto loads = owned->loads;
        audio->setBackend(std::move(owned));
        test::LogCapture log;
        std::ofstream(dir / "bad.mp3") << "sound";  // SlowBackend fails to decode it
        // Holding has to come before the preload, or the files would be decoded within the call.
        audio->holdPreloads();
        // Four names but three different files, hence the three loads expected wherever the
        // preloads run.
        audio->preloadEffects({"se_kick.mp3", "se_punch.mp3", "bad.mp3", "se_kick.mp3"});
        // Longer than one 20 ms decode, so work that had wrongly begun would show as running or as
        // loaded.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(slow->running.load() + static_cast<int>(loads->load()), 0);
        if (c.started) {
            audio->startHeldPreloads();
        }
        c.need();
        EXPECT_EQ(loads->load(), c.loads);
        // Skipped when the preloads were dropped, because then neither file was ever tried.
        if (c.loads > 0) {
            EXPECT_TRUE(audio->isEffectLoaded("se_punch.mp3"));
            EXPECT_FALSE(audio->isEffectLoaded("bad.mp3"));
            EXPECT_EQ(log.count("bad.mp3"), 1);
        }
        // Preloads after these are no longer held.
        audio->preloadEffects({"voice_0.mp3"});
        EXPECT_TRUE(audio->isEffectLoaded("voice_0.mp3"));
    }
}

// Left to choose, the engine starts a thread only for a worthwhile share of bytes to decode;
// a backend's own number stands whatever the size.
TEST_F(AudioEngineTest, PreloadThreadsFollowTheBytesToDecodeUpToTheWorkers) {
    const std::uintmax_t share = AudioEngine::kSoundBytesPerLoadThread;
    const unsigned workers = backgroundWorkers();
    struct Case {
        const char* name;
        std::vector<std::uintmax_t> sizes;  // one file each; a missing file counts as no bytes
        unsigned backendThreads;
        unsigned expected;
    };
    // The cases fit whole shares of the total, capped by the number of files and of workers, with
    // at least one thread for any file. Two shares less one byte still give 1, and three shares in
    // a single file also give 1 because one file can't be split.
    const std::vector<Case> cases = {
        {"no files", {}, 0, 0},
        {"small files, one thread", {5, 5, 5, 5}, 0, 1},
        {"just under two shares", {share, share - 1}, 0, 1},
        {"three shares in three files", {share, share, share}, 0, std::min(3u, workers)},
        {"three shares in one file", {3 * share}, 0, 1},
        {"a missing file adds nothing", {share, 0}, 0, 1},
        {"more shares than workers", std::vector<std::uintmax_t>(workers + 3, share), 0, workers},
        {"the backend's number", {5, 5, 5}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            const fs::path file = dir / ("sized_" + std::to_string(i) + ".mp3");
            // The names repeat from case to case, so a file left by an earlier one would give a
            // size of 0 the wrong meaning.
            fs::remove(file);
            if (c.sizes[i] > 0) {
                std::ofstream(file) << std::string(c.sizes[i], 'x');
            }
            paths.push_back(file.string());
        }
        // Zero leaves the choice to the engine; any other number is taken as it is.
        backend->setLoadThreads(c.backendThreads);
        EXPECT_EQ(audio->preloadThreads(paths), c.expected);
    }
}

TEST_F(AudioEngineTest, BackgroundMusicPlaysStopsAndKeepsPlayingWhenANewFileFails) {
    audio->preloadBackgroundMusic("bgm_now1.mp3");
    audio->preloadBackgroundMusic("bgm_now1.mp3");
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("bgm_now1.mp3");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->getBackgroundMusic(), "bgm_now1.mp3");
    // Music loops unless the caller says otherwise.
    EXPECT_TRUE(backend->getCalls("playMusic")[0].loop);

    test::LogCapture log;
    backend->failLoading(path("bgm_past.mp3"));
    audio->playBackgroundMusic("bgm_past.mp3", false);
    audio->playBackgroundMusic("bgm_missing.mp3");
    // Neither the undecodable nor the missing file replaces the current track: the new one has to
    // load before the old one gives way.
    EXPECT_EQ(audio->getBackgroundMusic(), "bgm_now1.mp3");
    EXPECT_EQ(log.count("bgm_past.mp3"), 1);
    EXPECT_EQ(log.count("bgm_missing.mp3"), 1);

    audio->playBackgroundMusic("bgm_now1.mp3", false);  // starts again from the beginning
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->getBackgroundMusic(), "");
    // One loadMusic for bgm_now1.mp3 despite two preloads and two plays. The missing track leaves
    // no call, and the restart is a second playMusic without a stop before it.
    EXPECT_EQ(ops(), (std::vector<std::string>{"loadMusic bgm_now1.mp3", "playMusic bgm_now1.mp3",
                                               "loadMusic bgm_past.mp3", "playMusic bgm_now1.mp3",
                                               "stopMusic "}));
    EXPECT_FALSE(backend->getCalls("playMusic")[1].loop);
}

TEST_F(AudioEngineTest, VolumesAreClampedAndFollowTheEngineToANewBackend) {
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(audio->getEffectsVolume(), 1.0f);
    audio->setBackgroundMusicVolume(0.7f);
    audio->setEffectsVolume(1.5f);
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.7f);
    EXPECT_EQ(audio->getEffectsVolume(), 1.0f);
    audio->setEffectsVolume(-1.0f);
    EXPECT_EQ(audio->getEffectsVolume(), 0.0f);
    // NaN compares false with both ends of the range, so a clamp made of plain comparisons could
    // let it through.
    audio->setEffectsVolume(std::nanf(""));
    EXPECT_EQ(audio->getEffectsVolume(), 0.0f);
    EXPECT_EQ(backend->getCalls("setMusicVolume").back().volume, 0.7f);

    audio->preloadEffect("se_kick.mp3");
    auto owned = std::make_unique<RecordingAudioBackend>();
    RecordingAudioBackend* next = owned.get();
    audio->setBackend(std::move(owned));
    // The new backend is told the volumes at once, before anything plays, so a change of backend
    // isn't heard as a jump in loudness.
    EXPECT_EQ(next->getCalls("setMusicVolume").at(0).volume, 0.7f);
    EXPECT_EQ(next->getCalls("setEffectsVolume").at(0).volume, 0.0f);
    // The new backend has loaded nothing yet.
    EXPECT_FALSE(audio->isEffectLoaded("se_kick.mp3"));
    audio->playEffect("se_kick.mp3");
    EXPECT_EQ(next->getCalls("loadEffect").size(), 1u);
}

TEST_F(AudioEngineTest, AFreshEngineHasTheSilentBackendAndDefaultVolumes) {
    audio->setEffectsVolume(0.2f);
    // The silent engine checks headers, so the fixture's word "sound" would be refused; an ID3
    // mark is enough to be accepted.
    std::ofstream(dir / "se_kick.mp3", std::ios::binary) << "ID3\x03";
    AudioEngine::destroyInstance();
    AudioEngine* fresh = AudioEngine::getInstance();
    EXPECT_EQ(fresh->getBackend(), nullptr);
    EXPECT_EQ(fresh->getEffectsVolume(), 1.0f);
    // Without a backend a good file still gets an id other than 0 and counts as loaded, so callers
    // needn't tell a silent run apart.
    EXPECT_NE(fresh->playEffect("se_kick.mp3"), 0u);
    EXPECT_EQ(fresh->getLoadedEffectCount(), 1u);
}

}  // namespace
}  // namespace ct

namespace ct::test {
namespace {

// Writes the calls on one line and marks a failed load with "!", so two loads of which the second
// failed read "loadEffect loadEffect! ".
std::string ops(const std::vector<AudioCall>& calls) {
    std::string text;
    for (const AudioCall& call : calls) {
        text += call.op + (call.loaded ? "" : "!") + " ";
    }
    return text;
}

// Listening to a game that plays: every call goes on to the backend that plays, the ids and load
// results are that one's, and only the newest calls are kept.
TEST(RecordingAudioBackendTest, APlayingBackendGetsEveryCallAndItsAnswersAreWrittenDown) {
    auto inner = std::make_unique<RecordingAudioBackend>();
    RecordingAudioBackend* plays = inner.get();
    plays->failLoading("/bad.mp3");
    plays->setLoadThreads(3);
    // Wraps the inner backend, which it now owns, and keeps at most four calls of its own.
    RecordingAudioBackend listening(std::move(inner), 4);
    EXPECT_EQ(listening.loadThreads(), 3u);
    EXPECT_TRUE(listening.loadEffect("/a.mp3"));
    EXPECT_FALSE(listening.loadEffect("/bad.mp3"));
    const unsigned id = listening.playEffect("/a.mp3", false, 1, 0, 1);
    listening.stopEffect(id);
    listening.pauseAll();
    listening.resumeAll();
    // The inner backend has no such limit here and shows all six calls; the outer one has dropped
    // the two loads, its oldest.
    EXPECT_EQ(ops(plays->getCalls()),
              "loadEffect loadEffect! playEffect stopEffect pauseAll resumeAll ");
    EXPECT_EQ(plays->getCalls("playEffect").at(0).id, id);
    EXPECT_EQ(ops(listening.getCalls()), "playEffect stopEffect pauseAll resumeAll ")
        << "the newest four";
}

}  // namespace
}  // namespace ct::test
