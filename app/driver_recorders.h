#pragma once
// What a drive session writes down: the calls into the Java side, the audio calls and the log.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/platform/static_method_lookup.h"

namespace chronotap {

// The Java side in drive mode: every class and method is found; a call is written down and
// answers the zero value of its result type, except float methods (the two screen
// measurements), which answer 1.0.
class JavaCallRecorder : public ct::StaticMethodBackend {
  public:
    struct Call {
        std::string className;
        std::string method;
        std::string descriptor;
        std::vector<ct::JavaValue> args;
        uint64_t frame = 0;
    };

    std::unique_ptr<ct::StaticMethodHandle> resolve(std::string_view className,
                                                    std::string_view methodName,
                                                    std::string_view descriptor,
                                                    const ct::MethodSignature& signature) override;

    [[nodiscard]] const std::vector<Call>& calls() const { return _calls; }

  private:
    class Handle;
    std::vector<Call> _calls;
};

// The audio backend in drive mode: plays nothing, writes every call down in order. Files are
// named relative to the resource folder when they lie in it.
class AudioCallRecorder : public ct::AudioBackend {
  public:
    struct Call {
        std::string op;
        std::string file;
        std::map<std::string, double> numbers;  // volume, loop, pitch, pan, gain where given
    };

    explicit AudioCallRecorder(std::string resourceDirectory);

    bool loadEffect(const std::string& fullPath) override;
    unsigned playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    bool loadMusic(const std::string& fullPath) override;
    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;
    void setEffectsVolume(float volume) override;

    // A copy: effect loads may come from worker threads.
    [[nodiscard]] std::vector<Call> calls() const;

  private:
    void record(std::string op, const std::string& fullPath,
                std::map<std::string, double> numbers = {});
    [[nodiscard]] std::string shortName(const std::string& fullPath) const;

    std::string _resourcePrefix;
    mutable std::mutex _mutex;
    std::vector<Call> _calls;
    std::map<unsigned, std::string> _playing;  // effect id -> full path
    unsigned _nextId = 0;
};

// Takes the log over while alive: every line still goes to standard error, and is kept until
// the next take().
class LogRecorder {
  public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    struct Line {
        ct::LogLevel level;
        std::string text;
    };
    // The lines since the last take, oldest first.
    [[nodiscard]] std::vector<Line> take();

  private:
    ct::LogSink _previous;
    std::mutex _mutex;
    std::vector<Line> _lines;
};

}  // namespace chronotap
