#include "ct/audio/audio_engine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "ct/base/log.h"
#include "ct/base/processors.h"
#include "ct/storage/file_search.h"

namespace ct {
namespace {

float clampVolume(float volume) {
    // NaN compares false both ways and ends at 0.
    return volume >= 1.0f ? 1.0f : (volume > 0.0f ? volume : 0.0f);
}

std::unique_ptr<AudioEngine>& instanceSlot() {
    static std::unique_ptr<AudioEngine> instance;
    return instance;
}

}  // namespace

bool hasSoundHeader(const std::string& fullPath) {
    std::array<unsigned char, 12> b{};
    std::ifstream in(fullPath, std::ios::binary);
    in.read(reinterpret_cast<char*>(b.data()), b.size());
    const std::streamsize n = in.gcount();
    const auto starts = [&](std::size_t at, const char* magic) {
        const std::size_t length = std::strlen(magic);
        return static_cast<std::size_t>(n) >= at + length &&
               std::memcmp(b.data() + at, magic, length) == 0;
    };
    if (starts(0, "RIFF")) {
        return starts(8, "WAVE");
    }
    if (starts(0, "ID3") || starts(0, "OggS") || starts(0, "fLaC")) {
        return true;
    }
    // An MPEG audio frame: 11 sync bits, then a version and a layer that are not reserved.
    return n >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && ((b[1] >> 3) & 3) != 1 &&
           ((b[1] >> 1) & 3) != 0;
}

namespace {

// What plays when no backend is installed (no sound device, headless runs): nothing. A load
// succeeds when the file has a sound header, so a file that is no sound is still reported.
class Silence : public AudioBackend {
  public:
    bool loadEffect(const std::string& fullPath) override { return hasSoundHeader(fullPath); }
    unsigned playEffect(const std::string&, bool, float, float, float) override {
        // Never 0, which means "could not play".
        if (++_nextId == 0) {
            ++_nextId;
        }
        return _nextId;
    }
    void stopEffect(unsigned) override {}
    void stopAllEffects() override {}
    bool loadMusic(const std::string& fullPath) override { return hasSoundHeader(fullPath); }
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void setMusicVolume(float) override {}
    void setEffectsVolume(float) override {}

  private:
    unsigned _nextId = 0;
};

}  // namespace

struct AudioEngine::Impl {
    // The installed backend, or null; `backend` below is the one calls go to.
    std::unique_ptr<AudioBackend> installed;
    Silence silence;
    AudioBackend* backend = &silence;
    // Full path -> whether it loaded; a failed file is not tried (nor logged) again.
    std::unordered_map<std::string, bool> effects;
    std::unordered_map<std::string, bool> music;
    float musicVolume = 1.0f;
    float effectsVolume = 1.0f;
    // The file playing as background music; "" when none is.
    std::string musicName;
    bool paused = false;

    // Preloads noted while holding (holdPreloads), and once started their decoding, whose
    // results only the engine's own thread records.
    struct Held {
        std::vector<std::string> paths;
        std::unordered_set<std::string> asked;
        std::vector<char> loaded;
        std::atomic<bool> cancelled{false};
        std::thread decoder;
    };
    bool holding = false;
    std::unique_ptr<Held> held;

    ~Impl() { dropHeld(); }

    // Waits for the held decoding, or decodes what is held now when it was never started, and
    // records it.
    void settleHeld(unsigned threads) {
        if (held == nullptr) {
            return;
        }
        const std::unique_ptr<Held> job = std::move(held);
        if (job->decoder.joinable()) {
            job->decoder.join();
        } else {
            job->loaded = loadInParallel(job->paths, threads, nullptr);
        }
        recordEffects(job->paths, job->loaded);
    }

    // Appends to `paths` the files of `files` found and neither loaded nor in `asked` yet.
    void noteNewEffects(const std::vector<std::string>& files, std::vector<std::string>& paths,
                        std::unordered_set<std::string>& asked) const {
        for (const std::string& file : files) {
            std::string fullPath = resolve(file);
            if (!fullPath.empty() && !effects.count(fullPath) && asked.insert(fullPath).second) {
                paths.push_back(std::move(fullPath));
            }
        }
    }

    void recordEffects(const std::vector<std::string>& paths, const std::vector<char>& loaded) {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            recordEffect(paths[i], loaded[i] != 0);
        }
    }

    // What is held is not wanted any more (a new backend, the engine's end): what is being
    // decoded stops after its file.
    void dropHeld() {
        if (held != nullptr) {
            held->cancelled = true;
            if (held->decoder.joinable()) {
                held->decoder.join();
            }
            held.reset();
        }
    }

    void forget() {
        dropHeld();
        effects.clear();
        music.clear();
        musicName.clear();
    }

    // The full path of a content file; "" (logged once by the file search) when it is missing.
    static std::string resolve(std::string_view file) {
        return FileSearch::getInstance()->fullPathForFilename(file);
    }

    void recordEffect(const std::string& fullPath, bool loaded) {
        effects.emplace(fullPath, loaded);
        if (!loaded) {
            logLevel(LogLevel::Error, "cannot load sound effect %s", fullPath.c_str());
        }
    }

    bool loadEffect(const std::string& fullPath) {
        if (const auto known = effects.find(fullPath); known != effects.end()) {
            return known->second;
        }
        const bool loaded = backend->loadEffect(fullPath);
        recordEffect(fullPath, loaded);
        return loaded;
    }

    bool loadMusic(const std::string& fullPath) {
        if (const auto known = music.find(fullPath); known != music.end()) {
            return known->second;
        }
        const bool loaded = backend->loadMusic(fullPath);
        music.emplace(fullPath, loaded);
        if (!loaded) {
            logLevel(LogLevel::Error, "cannot load background music %s", fullPath.c_str());
        }
        return loaded;
    }

    // Decodes `paths` on up to `threads` threads (the calling one among them), until
    // `cancelled` (when given) is set.
    std::vector<char> loadInParallel(const std::vector<std::string>& paths, unsigned threads,
                                     const std::atomic<bool>* cancelled) {
        std::vector<char> loaded(paths.size(), 0);
        std::atomic<std::size_t> next{0};
        AudioBackend* target = backend;
        auto work = [&] {
            for (std::size_t i = next++; i < paths.size() && !(cancelled && *cancelled);
                 i = next++) {
                try {
                    loaded[i] = target->loadEffect(paths[i]) ? 1 : 0;
                } catch (...) {
                    loaded[i] = 0;
                }
            }
        };
        std::vector<std::thread> workers;
        workers.reserve(threads - 1);
        for (unsigned t = 1; t < threads; ++t) {
            try {
                workers.emplace_back([&] {
                    work();
                    target->endLoadThread();
                });
            } catch (const std::system_error&) {
                break;  // fewer threads than hoped: the others share the work
            }
        }
        work();
        for (std::thread& worker : workers) {
            worker.join();
        }
        return loaded;
    }
};

AudioEngine::AudioEngine() : _impl(std::make_unique<Impl>()) {}
AudioEngine::~AudioEngine() = default;

AudioEngine* AudioEngine::getInstance() {
    std::unique_ptr<AudioEngine>& slot = instanceSlot();
    if (!slot) {
        slot.reset(new AudioEngine());
    }
    return slot.get();
}

void AudioEngine::destroyInstance() {
    instanceSlot().reset();
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    _impl->installed = std::move(backend);
    _impl->backend = _impl->installed ? _impl->installed.get() : &_impl->silence;
    _impl->forget();
    _impl->backend->setMusicVolume(_impl->musicVolume);
    _impl->backend->setEffectsVolume(_impl->effectsVolume);
}

AudioBackend* AudioEngine::getBackend() const {
    return _impl->installed.get();
}

void AudioEngine::settleHeldPreloads() const {
    if (_impl->held != nullptr) {
        _impl->settleHeld(preloadThreads(_impl->held->paths));
    }
}

void AudioEngine::holdPreloads() {
    _impl->holding = true;
}

void AudioEngine::startHeldPreloads() {
    _impl->holding = false;
    Impl::Held* job = _impl->held.get();
    if (job == nullptr || job->decoder.joinable()) {
        return;
    }
    const unsigned threads = preloadThreads(job->paths);
    try {
        job->decoder = std::thread([impl = _impl.get(), job, threads] {
            job->loaded = impl->loadInParallel(job->paths, threads, &job->cancelled);
            impl->backend->endLoadThread();
        });
    } catch (const std::system_error&) {
        settleHeldPreloads();  // no thread to spare: decoded here and now
    }
}

void AudioEngine::preloadEffect(std::string_view file) {
    const std::string fullPath = Impl::resolve(file);
    settleHeldPreloads();
    if (!fullPath.empty()) {
        _impl->loadEffect(fullPath);
    }
}

void AudioEngine::preloadEffects(const std::vector<std::string>& files) {
    if (_impl->holding) {
        if (_impl->held == nullptr) {
            _impl->held = std::make_unique<Impl::Held>();
        }
        _impl->noteNewEffects(files, _impl->held->paths, _impl->held->asked);
        return;
    }
    settleHeldPreloads();
    std::vector<std::string> paths;
    std::unordered_set<std::string> asked;
    _impl->noteNewEffects(files, paths, asked);
    const unsigned threads = preloadThreads(paths);
    if (threads <= 1) {
        for (const std::string& fullPath : paths) {
            _impl->loadEffect(fullPath);
        }
        return;
    }
    _impl->recordEffects(paths, _impl->loadInParallel(paths, threads, nullptr));
}

unsigned AudioEngine::preloadThreads(const std::vector<std::string>& fullPaths) const {
    unsigned threads = _impl->backend->loadThreads();
    if (threads == 0) {
        // A thread's start and the processor it wakes are worth a few milliseconds of decoding
        // (about 64 KiB of compressed sound), not less: the game's 47 short effects split over
        // 14 threads took 2.2x the serial time / 14, over 4 threads 1.06x / 4. A preload beside
        // other start-up work gains more from the processors it leaves alone.
        std::uintmax_t bytes = 0;
        for (const std::string& path : fullPaths) {
            std::error_code error;
            const std::uintmax_t size = std::filesystem::file_size(path, error);
            bytes += error ? 0 : size;
        }
        const auto worth = static_cast<unsigned>(
            std::min<std::uintmax_t>(bytes / kSoundBytesPerLoadThread, backgroundWorkers()));
        threads = std::max(1u, worth);
    }
    return static_cast<unsigned>(std::min<std::size_t>(threads, fullPaths.size()));
}

unsigned AudioEngine::playEffect(std::string_view file, bool loop, float pitch, float pan,
                                 float gain) {
    const std::string fullPath = Impl::resolve(file);
    if (_impl->held != nullptr && _impl->held->asked.count(fullPath)) {
        settleHeldPreloads();
    }
    if (fullPath.empty() || !_impl->loadEffect(fullPath)) {
        return 0;
    }
    return _impl->backend->playEffect(fullPath, loop, pitch, pan, gain);
}

void AudioEngine::stopEffect(unsigned id) {
    if (id != 0) {
        _impl->backend->stopEffect(id);
    }
}

void AudioEngine::stopAllEffects() {
    _impl->backend->stopAllEffects();
}

void AudioEngine::preloadBackgroundMusic(std::string_view file) {
    const std::string fullPath = Impl::resolve(file);
    if (!fullPath.empty()) {
        _impl->loadMusic(fullPath);
    }
}

void AudioEngine::playBackgroundMusic(std::string_view file, bool loop) {
    const std::string fullPath = Impl::resolve(file);
    if (fullPath.empty() || !_impl->loadMusic(fullPath)) {
        return;
    }
    _impl->backend->playMusic(fullPath, loop);
    _impl->musicName = std::string(file);
}

void AudioEngine::stopBackgroundMusic() {
    _impl->backend->stopMusic();
    _impl->musicName.clear();
}

void AudioEngine::pauseAll() {
    if (!std::exchange(_impl->paused, true)) {
        _impl->backend->pauseAll();
    }
}

void AudioEngine::resumeAll() {
    if (std::exchange(_impl->paused, false)) {
        _impl->backend->resumeAll();
    }
}

bool AudioEngine::isPaused() const {
    return _impl->paused;
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    return !_impl->musicName.empty();
}

const std::string& AudioEngine::getBackgroundMusic() const {
    return _impl->musicName;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    _impl->musicVolume = clampVolume(volume);
    _impl->backend->setMusicVolume(_impl->musicVolume);
}

float AudioEngine::getBackgroundMusicVolume() const {
    return _impl->musicVolume;
}

void AudioEngine::setEffectsVolume(float volume) {
    _impl->effectsVolume = clampVolume(volume);
    _impl->backend->setEffectsVolume(_impl->effectsVolume);
}

float AudioEngine::getEffectsVolume() const {
    return _impl->effectsVolume;
}

bool AudioEngine::isEffectLoaded(std::string_view file) {
    settleHeldPreloads();
    FileSearch* files = FileSearch::getInstance();
    if (!files->isFileExist(file)) {
        return false;
    }
    const auto known = _impl->effects.find(files->fullPathForFilename(file));
    return known != _impl->effects.end() && known->second;
}

std::size_t AudioEngine::getLoadedEffectCount() const {
    settleHeldPreloads();
    return static_cast<std::size_t>(
        std::count_if(_impl->effects.begin(), _impl->effects.end(),
                      [](const auto& effect) { return effect.second; }));
}

}  // namespace ct
