// Sound through SDL_mixer on the dummy driver, and the muted fallback without a device.
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "ct/audio/audio_engine.h"
#include "ct/sdl/sdl_audio.h"
#include "ct/storage/file_search.h"
#include "sdl/sdl_fixture.h"
#include "support/scoped_env.h"

namespace ct::test {
namespace {

namespace fs = std::filesystem;

// A mono 16-bit tone, as a WAV file.
void writeTone(const fs::path& path, int rate, double seconds) {
    // The fraction is cut off: 11025 samples a second for 0.3 seconds gives 3307 samples.
    const auto samples = static_cast<uint32_t>(rate * seconds);
    std::ofstream out(path, std::ios::binary);
    // Numbers go out in the machine's own byte order, which matches WAV's little-endian fields on
    // a little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The bytes that follow this field: 4 for WAVE, 24 for the format chunk, 8 for the data
    // header, then two per sample. For 22050 samples that is 36 + 44100 = 44136.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    // Bytes per second, then below it bytes per sample frame and bits per sample; all three follow
    // from one channel of two bytes.
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i) {
        // A 440 Hz sine at about a quarter of full scale. It passes through int16_t first because
        // converting a negative double straight to an unsigned type is undefined.
        u16(static_cast<uint16_t>(
            static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * i / rate))));
    }
}

// What the process writes to standard error (C stdio included) while `body` runs.
template <typename F>
std::string standardErrorOf(const fs::path& file, F body) {
    // Text buffered before the switch belongs to the real standard error, so it is pushed out
    // first.
    std::fflush(stderr);
    // A second descriptor keeps the real standard error reachable while 2 points at the file; the
    // restore below depends on it.
    const int saved = dup(2);
    const int sink = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(sink, 2);
    close(sink);
    body();
    // Flushed while 2 still is the file; otherwise buffered output of the body would land on the
    // real standard error and be lacking in the result.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Needs no window or scene, so it does not build on SdlTest; the tests make their own backends,
// after SetUp has settled the driver.
class SdlAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = scratchDirectory();
        // A driver chosen from outside wins. Tests that need a particular one set it themselves
        // before making the backend, since SetUp has run by then.
        if (std::getenv("SDL_AUDIODRIVER") == nullptr) {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        }
    }
    fs::path dir;
};

TEST_F(SdlAudioTest, EffectsDecodeOncePlayAndStop) {
    sdl::SdlAudioBackend audio;
    ASSERT_FALSE(audio.isMuted());
    const std::string tone = (dir / "tone.wav").string();
    writeTone(tone, 22050, 1.0);  // resampled to the device's rate
    EXPECT_TRUE(audio.loadEffect(tone));
    EXPECT_TRUE(audio.loadEffect(tone));

    // The tone lasts a second, so this unlooped effect should still be sounding when it is checked
    // a few lines below.
    const unsigned first = audio.playEffect(tone, false, 1, -0.5f, 0.8f);
    const unsigned looping = audio.playEffect(tone, true, 1, 0.5f, 1);
    EXPECT_NE(first, 0u);
    EXPECT_NE(looping, first);
    EXPECT_TRUE(audio.isEffectPlaying(first));
    audio.setEffectsVolume(0.3f);
    audio.stopEffect(first);
    EXPECT_FALSE(audio.isEffectPlaying(first));
    EXPECT_TRUE(audio.isEffectPlaying(looping));
    audio.stopAllEffects();
    EXPECT_FALSE(audio.isEffectPlaying(looping));
    // Nothing is expected afterwards: the call only has to return.
    audio.stopEffect(12345);  // unknown ids are ignored
}

TEST_F(SdlAudioTest, UnreadableSoundsFailWithTheirNameInTheLog) {
    LogCapture log;
    sdl::SdlAudioBackend audio;
    const std::string garbage = (dir / "garbage.wav").string();
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // load.
    std::ofstream(garbage) << "RIFF....WAVE but nothing after";
    const std::string missing = (dir / "missing.ogg").string();
    EXPECT_FALSE(audio.loadEffect(garbage));
    EXPECT_FALSE(audio.loadEffect(missing));
    EXPECT_EQ(audio.playEffect(missing, false, 1, 0, 1), 0u);
    EXPECT_TRUE(log.contains("garbage.wav"));
    EXPECT_TRUE(log.contains("missing.ogg"));
    EXPECT_FALSE(audio.loadMusic(missing));
    audio.playMusic(missing, true);
    EXPECT_FALSE(audio.isMusicPlaying());
}

TEST_F(SdlAudioTest, EffectsDecodeInParallel) {
    sdl::SdlAudioBackend audio;
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) {
        files.push_back((dir / ("tone" + std::to_string(i) + ".wav")).string());
        // The rates cycle through 11025, 22050, 33075 and 44100, so the workers meet differing
        // formats at once.
        writeTone(files.back(), 11025 * (1 + i % 4), 0.3);
    }
    std::vector<std::thread> workers;
    std::atomic<int> loaded{0};
    for (int t = 0; t < 4; ++t) {
        // The worker number is captured by value because the loop changes it while the threads
        // already run.
        workers.emplace_back([&, t] {
            // Every worker loads every file: each is decoded once and kept once.
            for (std::size_t i = 0; i < files.size(); ++i) {
                // Workers start at files 0, 3, 6 and 9 and wrap round: worker 3 takes 9, 10, 11, 0
                // and so on. Each success adds one, 48 in all.
                loaded +=
                    audio.loadEffect(files[(i + static_cast<std::size_t>(t) * 3) % files.size()]);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(loaded, 4 * 12);
    for (const std::string& file : files) {
        EXPECT_NE(audio.playEffect(file, false, 1, 0, 1), 0u) << file;
    }
}

// MP3 effects decode to the sound SDL_mixer's own decoder makes of them: as long (to a few MP3
// frames: decoders treat the encoder's padding differently) and as loud, a mono file the same on
// both sides of the device's stereo. Short, middling and long files (decoded in one buffer, or
// in one grown on the way).
TEST_F(SdlAudioTest, Mp3EffectsDecodeToTheSoundOfTheMixersOwnDecoder) {
    sdl::SdlAudioBackend audio;
    ASSERT_FALSE(audio.isMuted());
    // Loudness as the root of the mean square, summed in double because a few squares of loud
    // samples would overflow an int. An empty sound gives 0 instead of dividing by zero.
    const auto rms = [](const int16_t* samples, std::size_t count) {
        double sum = 0;
        for (std::size_t i = 0; i < count; ++i) {
            sum += double(samples[i]) * samples[i];
        }
        return std::sqrt(sum / double(std::max<std::size_t>(count, 1)));
    };
    for (const char* name : {"se_kick.mp3", "se_timemachine.mp3", "bgm_ending.mp3"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(CHRONOTAP_RES_DIR) + "/" + name;
        ASSERT_TRUE(audio.loadEffect(path));
        const std::vector<int16_t> ours = audio.getEffectSamples(path);
        // SDL_mixer converts the chunk to the format of the open device, so the backend must be
        // alive here. The length it reports is in bytes.
        Mix_Chunk* theirs = Mix_LoadWAV(path.c_str());
        ASSERT_NE(theirs, nullptr) << Mix_GetError();
        const auto* reference = reinterpret_cast<const int16_t*>(theirs->abuf);
        const std::size_t referenceCount = theirs->alen / sizeof(int16_t);
        // Four MP3 frames of 1152 samples on two channels: 9216 values of leeway.
        EXPECT_NEAR(double(ours.size()), double(referenceCount), 4 * 1152 * 2);
        // The files are mono: on a stereo device both sides are the same.
        int channels = 0;
        ASSERT_NE(Mix_QuerySpec(nullptr, nullptr, &channels), 0);
        std::size_t differingSides = 0;
        // On a device that is not stereo the loop does not run and the count stays 0.
        for (std::size_t i = 0; channels == 2 && i + 1 < ours.size(); i += 2) {
            differingSides += ours[i] != ours[i + 1];
        }
        EXPECT_EQ(differingSides, 0u);
        EXPECT_NEAR(rms(ours.data(), ours.size()) / rms(reference, referenceCount), 1.0, 0.03);
        Mix_FreeChunk(theirs);
    }
}

TEST_F(SdlAudioTest, MusicStreamsAndLoops) {
    sdl::SdlAudioBackend audio;
    const std::string tune = (dir / "tune.wav").string();
    // At 0.2 seconds the tune could be over before the check; looping keeps it playing.
    writeTone(tune, 44100, 0.2);
    EXPECT_TRUE(audio.loadMusic(tune));
    audio.setMusicVolume(0.5f);
    audio.playMusic(tune, true);
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
}

TEST_F(SdlAudioTest, TheGamesSoundsPreloadAndPlayThroughTheAudioEngine) {
    FileSearch::getInstance()->setResourceDirectory(CHRONOTAP_RES_DIR);
    FileSearch::getInstance()->setSearchPaths({"res"});
    AudioEngine* engine = AudioEngine::getInstance();
    auto backend = std::make_unique<sdl::SdlAudioBackend>();
    // The engine owns the backend after the move; this pointer serves to look inside and must not
    // be used once the engine is destroyed.
    sdl::SdlAudioBackend* audio = backend.get();
    engine->setBackend(std::move(backend));
    const std::vector<std::string> effects = {"se_kick.mp3", "se_punch.mp3", "se_clear.mp3",
                                              "se_bottun.mp3"};
    engine->preloadEffects(effects);
    for (const std::string& effect : effects) {
        EXPECT_TRUE(engine->isEffectLoaded(effect)) << effect;
    }
    const unsigned id = engine->playEffect("se_kick.mp3");
    EXPECT_TRUE(audio->isEffectPlaying(id));
    engine->playBackgroundMusic("bgm_now1.mp3", true);
    EXPECT_TRUE(audio->isMusicPlaying());
    engine->stopBackgroundMusic();
    EXPECT_FALSE(audio->isMusicPlaying());
    // The engine and the search paths outlive a test, so both are put back for the next one.
    AudioEngine::destroyInstance();
    FileSearch::getInstance()->setSearchPaths({});
}

TEST_F(SdlAudioTest, WithoutASoundDeviceTheGameRunsMutedAndSaysSoOnce) {
    // Capturing starts before the backend is made, because the muted line is logged during its
    // construction.
    LogCapture log;
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-sound-driver");
    sdl::SdlAudioBackend audio;
    EXPECT_TRUE(audio.isMuted());
    EXPECT_EQ(log.count("runs muted"), 1);

    const std::string tone = (dir / "tone.wav").string();
    writeTone(tone, 22050, 0.1);
    // Muted, loading still reports success while playing returns 0, so a lacking device does not
    // look like a lacking file.
    EXPECT_TRUE(audio.loadEffect(tone));
    EXPECT_EQ(audio.playEffect(tone, false, 1, 0, 1), 0u);
    EXPECT_TRUE(audio.loadMusic(tone));
    audio.playMusic(tone, true);
    audio.setMusicVolume(0.2f);
    audio.setEffectsVolume(0.2f);
    audio.stopAllEffects();
    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    // Still one after all the calls above: none of them repeats the message.
    EXPECT_EQ(log.count("runs muted"), 1);
}

// A server with ALSA but no sound card: ALSA's own complaints are not printed over the one line
// that says the game runs muted.
TEST_F(SdlAudioTest, NoSoundCardPrintsOnlyTheMutedLine) {
    // ALSA reads this file in place of its usual configuration and finds no default device in it.
    const fs::path config = dir / "asound.conf";
    std::ofstream(config) << "# no pcm.default here\n";
    ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
    ScopedEnv alsaConfig("ALSA_CONFIG_PATH", config.c_str());
    LogCapture log;
    bool muted = false;
    // The backend lives and dies inside the body, so output from opening and closing is caught;
    // the flag carries its state out.
    const std::string printed = standardErrorOf(dir / "stderr.txt", [&] {
        sdl::SdlAudioBackend audio;
        muted = audio.isMuted();
    });
    EXPECT_TRUE(muted);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(log.count("runs muted"), 1);
}

}  // namespace
}  // namespace ct::test
