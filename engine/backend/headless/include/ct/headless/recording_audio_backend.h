#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ct/audio/audio_engine.h"

namespace ct {

// One call the audio engine made on its backend.
struct AudioCall {
    // "loadEffect", "playEffect", "stopEffect", "stopAllEffects", "loadMusic", "playMusic",
    // "stopMusic", "setMusicVolume", "setEffectsVolume", "pauseAll" or "resumeAll".
    std::string op = {};
    // The full path, for the load and play calls; "" otherwise.
    std::string file = {};
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
    // The two volume calls.
    float volume = 0.0f;
    // The id playEffect answered, or the one stopEffect was given.
    unsigned id = 0;
    // loadEffect and loadMusic: whether the load succeeded.
    bool loaded = true;
};

// A backend that plays nothing and writes down every call, in order (tests, the automation
// driver, headless runs). Effects load one after another unless setLoadThreads allows more;
// calls from parallel loads are written down as they finish. Given a backend to play through
// (a page's driver listening to a game that plays), it hands every call on and writes down
// what that one answered.
class RecordingAudioBackend : public AudioBackend {
  public:
    RecordingAudioBackend() = default;
    explicit RecordingAudioBackend(std::unique_ptr<AudioBackend> playsThrough,
                                   size_t keep = SIZE_MAX);

    // Loading `fullPath` fails from now on, as a file that cannot be decoded would.
    void failLoading(const std::string& fullPath);
    void setLoadThreads(unsigned threads);
    // With `check`, a load also fails for a file without a sound header (hasSoundHeader), as
    // a window run would fail to decode it. Off by default: tests load stand-in files.
    void setCheckSoundHeaders(bool check);

    [[nodiscard]] std::vector<AudioCall> getCalls() const;
    // The calls with this op, in order.
    [[nodiscard]] std::vector<AudioCall> getCalls(std::string_view op) const;
    void clearCalls();

    bool loadEffect(const std::string& fullPath) override;
    [[nodiscard]] unsigned loadThreads() const override;
    void endLoadThread() override;
    unsigned playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    bool loadMusic(const std::string& fullPath) override;
    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic() override;
    void pauseAll() override;
    void resumeAll() override;
    void setMusicVolume(float volume) override;
    void setEffectsVolume(float volume) override;

  private:
    void record(AudioCall call);
    // Under the lock.
    void keep(AudioCall call);
    // A load call written down; it fails for the files given to failLoading.
    bool recordLoad(const char* op, const std::string& fullPath);

    mutable std::mutex _mutex;
    std::deque<AudioCall> _calls;
    std::set<std::string, std::less<>> _failing;
    unsigned _loadThreads = 1;
    bool _checkSoundHeaders = false;
    unsigned _nextId = 0;
    std::unique_ptr<AudioBackend> _inner;
    size_t _keep = SIZE_MAX;  // the newest calls kept
};

}  // namespace ct
