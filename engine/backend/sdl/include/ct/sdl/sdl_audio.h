#pragma once
// Sound through SDL_mixer: effects decoded once into memory, music streamed from its file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ct/audio/audio_engine.h"

namespace ct::sdl {

class SdlAudioBackend final : public AudioBackend {
  public:
    // Opens the sound device. Without one (a server, CI without a dummy driver) the backend is
    // muted: it says so once in the log and every call does nothing.
    SdlAudioBackend();
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    [[nodiscard]] bool isMuted() const;
    // The process ends after this backend: its destructor still stops and frees every sound,
    // but leaves the device for the operating system to close. Closing it here would wait out
    // the device's buffers, most of the time a quitting game takes.
    void leaveDeviceOpenAtExit();

    // Thread-safe: preloading decodes on several threads at once.
    bool loadEffect(const std::string& fullPath) override;
    // One decoder per processor this process may run on (more would only take turns).
    void endLoadThread() override;
    // Pitch is not supported by SDL_mixer and is ignored; pan is -1 (left) to 1 (right), and
    // does nothing where the device is mono (as the game's is: its content is mono).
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

    // How long the loaded effect sounds; 0 when it is not loaded (or the backend is muted).
    [[nodiscard]] double getEffectSeconds(const std::string& fullPath) const;
    // The loaded effect's samples in the device's format, 16-bit interleaved; empty when it is
    // not loaded: what a test compares with another decoder's.
    [[nodiscard]] std::vector<int16_t> getEffectSamples(const std::string& fullPath) const;
    // Whether the effect started with `id` is still sounding.
    [[nodiscard]] bool isEffectPlaying(unsigned id) const;
    [[nodiscard]] bool isMusicPlaying() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace ct::sdl
