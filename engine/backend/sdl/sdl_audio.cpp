#include "ct/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "ct/base/log.h"

namespace ct::sdl {
namespace {

constexpr int kChannels = 32;
constexpr int kDeviceFrequency = 22050;

int mixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

struct Effect {
    Mix_Chunk* chunk = nullptr;
    Uint8* samples = nullptr;  // owned when decoded here (the chunk does not own them then)
};

void freeEffect(Effect& effect) {
    if (effect.chunk != nullptr) {
        Mix_FreeChunk(effect.chunk);
    }
    SDL_free(effect.samples);
    effect = {};
}

// Reads the header and rewinds, so the decoder reads the same open file.
bool isWave(SDL_RWops* file) {
    char magic[12] = {};
    const bool wave = SDL_RWread(file, magic, 1, sizeof magic) == sizeof magic &&
                      std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WAVE", 4) == 0;
    SDL_RWseek(file, 0, RW_SEEK_SET);
    return wave;
}

#if defined(__linux__)
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card ALSA prints its own complaints, several lines of them, while SDL probes
// it; the device's error in the one line this backend logs says the same. Quiet only while the
// device is opened, so ALSA's reports during play still show.
class QuietAlsa {
  public:
    QuietAlsa() {
        // Already loaded when SDL links it; loading it here is harmless when SDL loads it later.
        _alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (_alsa != nullptr) {
            _setHandler = reinterpret_cast<SetHandler>(dlsym(_alsa, "snd_lib_error_set_handler"));
        }
        if (_setHandler != nullptr) {
            _setHandler(&ignoreAlsaError);
        }
    }
    ~QuietAlsa() {
        if (_setHandler != nullptr) {
            _setHandler(nullptr);  // ALSA's default handler again
        }
        if (_alsa != nullptr) {
            dlclose(_alsa);
        }
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

  private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* _alsa = nullptr;
    SetHandler _setHandler = nullptr;
};
#else
struct QuietAlsa {};
#endif

}  // namespace

struct SdlAudioBackend::Impl {
    bool muted = true;
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;

    mutable std::mutex mutex;  // guards effects
    std::mutex decoderMutex;   // SDL_mixer's own decoders are not known to be reentrant
    std::unordered_map<std::string, Effect> effects;
    std::unordered_map<std::string, Mix_Music*> music;

    float effectsVolume = 1;
    unsigned nextId = 0;
    std::vector<unsigned> channelIds = std::vector<unsigned>(kChannels, 0);
    std::vector<float> channelGains = std::vector<float>(kChannels, 1);

    // WAV is decoded and converted to the device format with SDL alone, which is safe on any
    // thread; other formats go through SDL_mixer one at a time.
    bool decode(const std::string& path, Effect& out) {
        SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
        if (file == nullptr) {
            logLevel(LogLevel::Warning, "sound %s could not be decoded (%s)", path.c_str(),
                     SDL_GetError());
            return false;
        }
        if (isWave(file)) {
            SDL_AudioSpec spec;
            Uint8* buffer = nullptr;
            Uint32 length = 0;
            if (SDL_LoadWAV_RW(file, 1, &spec, &buffer, &length) == nullptr) {
                logLevel(LogLevel::Warning, "sound %s could not be decoded (%s)", path.c_str(),
                         SDL_GetError());
                return false;
            }
            SDL_AudioCVT cvt;
            if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, format,
                                  static_cast<Uint8>(channels), frequency) < 0) {
                logLevel(LogLevel::Warning, "sound %s could not be converted (%s)", path.c_str(),
                         SDL_GetError());
                SDL_FreeWAV(buffer);
                return false;
            }
            cvt.len = static_cast<int>(length);
            cvt.buf = static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(cvt.len) * cvt.len_mult));
            if (cvt.buf == nullptr) {
                SDL_FreeWAV(buffer);
                return false;
            }
            std::memcpy(cvt.buf, buffer, length);
            SDL_FreeWAV(buffer);
            if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) != 0) {
                SDL_free(cvt.buf);
                return false;
            }
            const Uint32 converted = cvt.needed != 0 ? static_cast<Uint32>(cvt.len_cvt) : length;
            out.samples = cvt.buf;
            out.chunk = Mix_QuickLoad_RAW(cvt.buf, converted);
            if (out.chunk == nullptr) {
                freeEffect(out);
                return false;
            }
            return true;
        }
        std::lock_guard lock(decoderMutex);
        out.chunk = Mix_LoadWAV_RW(file, 1);
        if (out.chunk == nullptr) {
            logLevel(LogLevel::Warning, "sound %s could not be decoded (%s)", path.c_str(),
                     Mix_GetError());
            return false;
        }
        return true;
    }

    Mix_Chunk* findEffect(const std::string& path) const {
        std::lock_guard lock(mutex);
        auto it = effects.find(path);
        return it != effects.end() ? it->second.chunk : nullptr;
    }

    Mix_Music* findMusic(const std::string& path) {
        auto it = music.find(path);
        if (it != music.end()) {
            return it->second;
        }
        Mix_Music* loaded = Mix_LoadMUS(path.c_str());
        if (loaded == nullptr) {
            logLevel(LogLevel::Warning, "music %s could not be opened (%s)", path.c_str(),
                     Mix_GetError());
            return nullptr;
        }
        music.emplace(path, loaded);
        return loaded;
    }

    int channelOf(unsigned id) const {
        if (id == 0) {
            return -1;
        }
        for (int channel = 0; channel < kChannels; ++channel) {
            if (channelIds[static_cast<std::size_t>(channel)] == id) {
                return channel;
            }
        }
        return -1;
    }
};

SdlAudioBackend::SdlAudioBackend() : _impl(std::make_unique<Impl>()) {
    Impl& impl = *_impl;
    const QuietAlsa quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logLevel(LogLevel::Warning, "no sound device (%s): the game runs muted", SDL_GetError());
        return;
    }
    // Decoders for compressed formats load on first use; load them here, on this thread.
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    // The content is 22.05 kHz: a device at that rate spares resampling every effect at preload,
    // which was most of the launch time.
    if (Mix_OpenAudio(kDeviceFrequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logLevel(LogLevel::Warning, "no sound device (%s): the game runs muted", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_QuerySpec(&impl.frequency, &impl.format, &impl.channels);
    Mix_AllocateChannels(kChannels);
    // NOTE: SDL picks its sample converters on first use, without a lock; pick them here,
    // before effects are decoded on several threads at once.
    SDL_AudioCVT warmUp;
    SDL_BuildAudioCVT(&warmUp, AUDIO_S16LSB, 1, 44100, impl.format,
                      static_cast<Uint8>(impl.channels), impl.frequency);
    impl.muted = false;
    logLevel(LogLevel::Info, "sound through %s, %d Hz, %d channels", SDL_GetCurrentAudioDriver(),
             impl.frequency, impl.channels);
}

SdlAudioBackend::~SdlAudioBackend() {
    Impl& impl = *_impl;
    if (impl.muted) {
        return;
    }
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, effect] : impl.effects) {
        freeEffect(effect);
    }
    for (auto& [path, music] : impl.music) {
        Mix_FreeMusic(music);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioBackend::isMuted() const {
    return _impl->muted;
}

bool SdlAudioBackend::loadEffect(const std::string& fullPath) {
    Impl& impl = *_impl;
    if (impl.muted) {
        return true;
    }
    if (impl.findEffect(fullPath) != nullptr) {
        return true;
    }
    Effect effect;
    if (!impl.decode(fullPath, effect)) {
        return false;
    }
    std::lock_guard lock(impl.mutex);
    auto [it, added] = impl.effects.try_emplace(fullPath, effect);
    if (!added) {
        freeEffect(effect);  // another thread decoded it meanwhile
    }
    return true;
}

double SdlAudioBackend::getEffectSeconds(const std::string& fullPath) const {
    const Impl& impl = *_impl;
    const Mix_Chunk* chunk = impl.muted ? nullptr : impl.findEffect(fullPath);
    const int frameBytes = SDL_AUDIO_BITSIZE(impl.format) / 8 * impl.channels;
    if (chunk == nullptr || frameBytes <= 0 || impl.frequency <= 0) {
        return 0;
    }
    return static_cast<double>(chunk->alen) / frameBytes / impl.frequency;
}

unsigned SdlAudioBackend::playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                                     float gain) {
    (void)pitch;
    Impl& impl = *_impl;
    if (impl.muted) {
        return 0;
    }
    Mix_Chunk* chunk = impl.findEffect(fullPath);
    if (chunk == nullptr && loadEffect(fullPath)) {
        chunk = impl.findEffect(fullPath);
    }
    if (chunk == nullptr) {
        return 0;
    }
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) {
        return 0;  // every channel is busy
    }
    if (++impl.nextId == 0) {
        ++impl.nextId;
    }
    const auto slot = static_cast<std::size_t>(channel);
    impl.channelIds[slot] = impl.nextId;
    impl.channelGains[slot] = gain;
    Mix_Volume(channel, mixerVolume(gain * impl.effectsVolume));
    const float p = std::clamp(pan, -1.0f, 1.0f);
    const auto left = static_cast<Uint8>(std::lround(255 * (p > 0 ? 1 - p : 1)));
    const auto right = static_cast<Uint8>(std::lround(255 * (p < 0 ? 1 + p : 1)));
    Mix_SetPanning(channel, left, right);
    return impl.nextId;
}

void SdlAudioBackend::stopEffect(unsigned id) {
    const int channel = _impl->channelOf(id);
    if (!_impl->muted && channel >= 0) {
        Mix_HaltChannel(channel);
        _impl->channelIds[static_cast<std::size_t>(channel)] = 0;
    }
}

void SdlAudioBackend::stopAllEffects() {
    if (!_impl->muted) {
        Mix_HaltChannel(-1);
        std::fill(_impl->channelIds.begin(), _impl->channelIds.end(), 0);
    }
}

bool SdlAudioBackend::isEffectPlaying(unsigned id) const {
    const int channel = _impl->channelOf(id);
    return !_impl->muted && channel >= 0 && Mix_Playing(channel) != 0;
}

bool SdlAudioBackend::loadMusic(const std::string& fullPath) {
    return _impl->muted || _impl->findMusic(fullPath) != nullptr;
}

void SdlAudioBackend::playMusic(const std::string& fullPath, bool loop) {
    if (_impl->muted) {
        return;
    }
    Mix_Music* music = _impl->findMusic(fullPath);
    if (music != nullptr && Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        logLevel(LogLevel::Warning, "music %s could not be played (%s)", fullPath.c_str(),
                 Mix_GetError());
    }
}

void SdlAudioBackend::stopMusic() {
    if (!_impl->muted) {
        Mix_HaltMusic();
    }
}

bool SdlAudioBackend::isMusicPlaying() const {
    return !_impl->muted && Mix_PlayingMusic() != 0;
}

void SdlAudioBackend::setMusicVolume(float volume) {
    if (!_impl->muted) {
        Mix_VolumeMusic(mixerVolume(volume));
    }
}

void SdlAudioBackend::setEffectsVolume(float volume) {
    Impl& impl = *_impl;
    impl.effectsVolume = std::clamp(volume, 0.0f, 1.0f);
    if (impl.muted) {
        return;
    }
    for (int channel = 0; channel < kChannels; ++channel) {
        const auto slot = static_cast<std::size_t>(channel);
        if (impl.channelIds[slot] != 0 && Mix_Playing(channel) != 0) {
            Mix_Volume(channel, mixerVolume(impl.channelGains[slot] * impl.effectsVolume));
        }
    }
}

}  // namespace ct::sdl
