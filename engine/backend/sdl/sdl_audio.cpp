#include "ct/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <mpg123.h>

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ct/base/log.h"

namespace ct::sdl {
namespace {

constexpr int kChannels = 32;
constexpr int kDeviceFrequency = 22050;
// The content is mono and the game plays every effect centred: a mono device mixes the same
// samples a stereo one put on both sides (the system's mixer puts them on both speakers), and
// an effect converted to it stays half the size. Pan does nothing on it, as pitch does nothing
// here at all.
constexpr int kDeviceChannels = 1;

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

enum class SoundKind { Wave, Mpeg, Other };

// Reads the header and rewinds, so the decoder reads the same open file.
SoundKind soundKind(SDL_RWops* file) {
    unsigned char magic[12] = {};
    const bool full = SDL_RWread(file, magic, 1, sizeof magic) == sizeof magic;
    SDL_RWseek(file, 0, RW_SEEK_SET);
    if (!full) {
        return SoundKind::Other;
    }
    if (std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WAVE", 4) == 0) {
        return SoundKind::Wave;
    }
    // An ID3v2 tag, or an MPEG audio frame: 11 sync bits, layer III.
    if (std::memcmp(magic, "ID3", 3) == 0 ||
        (magic[0] == 0xFF && (magic[1] & 0xE0) == 0xE0 && (magic[1] & 0x06) == 0x02)) {
        return SoundKind::Mpeg;
    }
    return SoundKind::Other;
}

bool readAll(SDL_RWops* file, std::vector<Uint8>& bytes) {
    const Sint64 size = SDL_RWsize(file);
    if (size <= 0) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    return SDL_RWread(file, bytes.data(), 1, bytes.size()) == bytes.size();
}

// Decoded samples in SDL's heap, with room after them for the conversion to the device format
// to run in place: the effect then owns this buffer, not a copy of it.
struct Pcm {
    Uint8* samples = nullptr;  // owned; signed 16-bit, native byte order, interleaved
    std::size_t used = 0;
    std::size_t capacity = 0;
    int rate = 0;
    Uint8 channels = 0;
    std::string error;

    Pcm() = default;
    Pcm(const Pcm&) = delete;
    Pcm& operator=(const Pcm&) = delete;
    ~Pcm() { SDL_free(samples); }

    // Not cleared: only what is decoded is ever touched.
    bool reserve(std::size_t bytes) {
        if (bytes <= capacity) {
            return true;
        }
        void* grown = SDL_realloc(samples, bytes);
        if (grown == nullptr) {
            error = "out of memory";
            return false;
        }
        samples = static_cast<Uint8*>(grown);
        capacity = bytes;
        return true;
    }
};

// One decoder per call, so files decode in parallel (SDL_mixer serialises its own).
// `roomPerByte(rate, channels)`: the bytes the device format's conversion needs per decoded
// byte, kept free after the samples.
bool decodeMpeg(const std::vector<Uint8>& bytes, Pcm& pcm,
                const std::function<std::size_t(int, Uint8)>& roomPerByte) {
    int status = MPG123_OK;
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> decoder(
        mpg123_new(nullptr, &status), [](mpg123_handle* handle) { mpg123_delete(handle); });
    if (decoder == nullptr) {
        pcm.error = mpg123_plain_strerror(status);
        return false;
    }
    mpg123_handle* mh = decoder.get();
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Any rate and channel count, always 16-bit: SDL converts from there.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i) {
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_open_feed(mh) != MPG123_OK ||
        mpg123_feed(mh, bytes.data(), bytes.size()) != MPG123_OK) {
        pcm.error = mpg123_strerror(mh);
        return false;
    }
    constexpr std::size_t kReadSize = 1 << 14;
    std::size_t room = 1;
    for (;;) {
        if (pcm.capacity / room < pcm.used + kReadSize &&
            !pcm.reserve(std::max<std::size_t>(2 * pcm.capacity, (pcm.used + kReadSize) * room))) {
            return false;
        }
        std::size_t done = 0;
        status = mpg123_read(mh, pcm.samples + pcm.used, pcm.capacity / room - pcm.used, &done);
        pcm.used += done;
        if (status == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channelCount = 0;
            int encoding = 0;
            mpg123_getformat(mh, &rate, &channelCount, &encoding);
            if (pcm.rate != 0 && (rate != pcm.rate || channelCount != pcm.channels)) {
                pcm.error = "the format changes inside the file";
                return false;
            }
            pcm.rate = static_cast<int>(rate);
            pcm.channels = static_cast<Uint8>(channelCount);
            room = std::max<std::size_t>(1, roomPerByte(pcm.rate, pcm.channels));
            // The whole file at its first frame's bit rate, and an eighth more: most files are
            // decoded into one allocation.
            mpg123_frameinfo info{};
            if (mpg123_info(mh, &info) == MPG123_OK && info.bitrate > 0) {
                const double seconds =
                    8.0 * static_cast<double>(bytes.size()) / (info.bitrate * 1000.0);
                const auto estimate =
                    static_cast<std::size_t>(seconds * rate * channelCount * 2 * 1.125) + kReadSize;
                if (!pcm.reserve(estimate * room)) {
                    return false;
                }
            }
        } else if (status == MPG123_NEED_MORE || status == MPG123_DONE) {
            break;  // the whole file was fed: it is all decoded
        } else if (status != MPG123_OK) {
            pcm.error = mpg123_strerror(mh);
            return false;
        }
    }
    if (pcm.rate == 0 || pcm.used == 0) {
        pcm.error = "no audio frames";
        return false;
    }
    return true;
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
    bool leaveOpen = false;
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

    // WAV and MP3 are decoded here, each file with its own decoder, and converted to the device
    // format with SDL alone: safe on any thread, so preloading decodes in parallel. Other
    // formats go through SDL_mixer one at a time.
    bool decode(const std::string& path, Effect& out) {
        SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
        if (file == nullptr) {
            logLevel(LogLevel::Warning, "sound %s could not be decoded (%s)", path.c_str(),
                     SDL_GetError());
            return false;
        }
        const SoundKind kind = soundKind(file);
        if (kind == SoundKind::Wave) {
            SDL_AudioSpec spec;
            Uint8* buffer = nullptr;
            Uint32 length = 0;
            if (SDL_LoadWAV_RW(file, 1, &spec, &buffer, &length) == nullptr) {
                logLevel(LogLevel::Warning, "sound %s could not be decoded (%s)", path.c_str(),
                         SDL_GetError());
                return false;
            }
            const bool made =
                toChunk(path, spec.format, spec.channels, spec.freq, buffer, length, out);
            SDL_FreeWAV(buffer);
            return made;
        }
        if (kind == SoundKind::Mpeg) {
            std::vector<Uint8> bytes;
            const bool read = readAll(file, bytes);
            SDL_RWclose(file);
            Pcm pcm;
            const auto roomPerByte = [this](int rate, Uint8 sourceChannels) {
                return conversionRoom(AUDIO_S16SYS, sourceChannels, rate);
            };
            if (!read || !decodeMpeg(bytes, pcm, roomPerByte)) {
                logLevel(LogLevel::Warning, "sound %s could not be decoded (%s)", path.c_str(),
                         read ? pcm.error.c_str() : "unreadable");
                return false;
            }
            const std::size_t capacity = pcm.capacity;
            return adopt(path, AUDIO_S16SYS, pcm.channels, pcm.rate,
                         std::exchange(pcm.samples, nullptr), capacity,
                         static_cast<Uint32>(pcm.used), out);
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

    // Converts decoded samples to the device format into a buffer the effect owns, and wraps it
    // in a chunk that does not own it (freeEffect frees both).
    bool toChunk(const std::string& path, SDL_AudioFormat sourceFormat, Uint8 sourceChannels,
                 int sourceRate, const Uint8* samples, Uint32 length, Effect& out) const {
        const std::size_t capacity = std::max<std::size_t>(
            1, length * conversionRoom(sourceFormat, sourceChannels, sourceRate));
        auto* buffer = static_cast<Uint8*>(SDL_malloc(capacity));
        if (buffer == nullptr) {
            return false;
        }
        std::memcpy(buffer, samples, length);
        return adopt(path, sourceFormat, sourceChannels, sourceRate, buffer, capacity, length, out);
    }

    // The bytes the conversion from this source to the device's format needs per source byte
    // (1 where it cannot be built: adopt reports that).
    [[nodiscard]] std::size_t conversionRoom(SDL_AudioFormat sourceFormat, Uint8 sourceChannels,
                                             int sourceRate) const {
        SDL_AudioCVT cvt;
        return SDL_BuildAudioCVT(&cvt, sourceFormat, sourceChannels, sourceRate, format,
                                 static_cast<Uint8>(channels), frequency) < 0
                   ? std::size_t{1}
                   : static_cast<std::size_t>(std::max(1, cvt.len_mult));
    }

    // The same for `length` bytes at `buffer` (SDL's heap, `capacity` bytes), converted in place,
    // grown first if the conversion needs more room. The effect owns `buffer` from here on
    // (freed here when this fails).
    bool adopt(const std::string& path, SDL_AudioFormat sourceFormat, Uint8 sourceChannels,
               int sourceRate, Uint8* buffer, std::size_t capacity, Uint32 length,
               Effect& out) const {
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, sourceFormat, sourceChannels, sourceRate, format,
                              static_cast<Uint8>(channels), frequency) < 0) {
            logLevel(LogLevel::Warning, "sound %s could not be converted (%s)", path.c_str(),
                     SDL_GetError());
            SDL_free(buffer);
            return false;
        }
        const std::size_t needed =
            std::max<std::size_t>(1, static_cast<std::size_t>(length) * std::max(1, cvt.len_mult));
        if (cvt.needed != 0 && capacity < needed) {
            void* grown = SDL_realloc(buffer, needed);
            if (grown == nullptr) {
                SDL_free(buffer);
                return false;
            }
            buffer = static_cast<Uint8*>(grown);
        }
        cvt.buf = buffer;
        cvt.len = static_cast<int>(length);
        if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) != 0) {
            SDL_free(buffer);
            return false;
        }
        const Uint32 converted = cvt.needed != 0 ? static_cast<Uint32>(cvt.len_cvt) : length;
        // The room left after the samples is given back (never touched, it cost no memory).
        if (void* fitted = SDL_realloc(buffer, std::max<Uint32>(1, converted))) {
            buffer = static_cast<Uint8*>(fitted);
        }
        out.samples = buffer;
        out.chunk = Mix_QuickLoad_RAW(buffer, converted);
        if (out.chunk == nullptr) {
            freeEffect(out);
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
    [[maybe_unused]] const QuietAlsa quiet;  // empty where there is no ALSA
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logLevel(LogLevel::Warning, "no sound device (%s): the game runs muted", SDL_GetError());
        return;
    }
    // Decoders for compressed formats load on first use; load them here, on this thread.
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    mpg123_init();  // once per process before any decoder; later calls do nothing
    // The content is 22.05 kHz: a device at that rate spares resampling every effect at preload,
    // which was most of the launch time.
    if (Mix_OpenAudio(kDeviceFrequency, MIX_DEFAULT_FORMAT, kDeviceChannels, 1024) != 0) {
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
    if (impl.leaveOpen) {
        return;  // the mixer plays silence, from nothing freed, until the process is gone
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::leaveDeviceOpenAtExit() {
    _impl->leaveOpen = true;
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

void SdlAudioBackend::endLoadThread() {
    SDL_TLSCleanup();  // the error text of a file that failed to decode there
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

std::vector<int16_t> SdlAudioBackend::getEffectSamples(const std::string& fullPath) const {
    const Impl& impl = *_impl;
    const Mix_Chunk* chunk = impl.muted ? nullptr : impl.findEffect(fullPath);
    if (chunk == nullptr || SDL_AUDIO_BITSIZE(impl.format) != 16) {
        return {};
    }
    std::vector<int16_t> samples(chunk->alen / sizeof(int16_t));
    std::memcpy(samples.data(), chunk->abuf, samples.size() * sizeof(int16_t));
    return samples;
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

void SdlAudioBackend::pauseAll() {
    if (!_impl->muted) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    }
}

void SdlAudioBackend::resumeAll() {
    if (!_impl->muted) {
        Mix_Resume(-1);
        Mix_ResumeMusic();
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
