#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ct {

// Where sound goes. The SDL backend decodes and plays; the recording backend (headless backend:
// tests, driver) writes down every call. With none installed the engine is silent: it plays
// nothing, and a load succeeds when the file has a sound header (headless runs).
//
// Threads: every call comes from the thread that drives the engine, except that
// preloadEffects calls loadEffect from several worker threads at once (never twice for the
// same file, and never while any other call is running). loadEffect must therefore guard
// whatever it shares between files, and must not touch engine state.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // Decodes an effect; false when the file cannot be read or decoded.
    virtual bool loadEffect(const std::string& fullPath) = 0;
    // How many effects preloadEffects may decode at once: 0 for one per processor this process
    // may run on but one, left to the drawing thread (backgroundWorkers), and no more than
    // the files' size is worth (see AudioEngine::preloadThreads); 1 for one after another on
    // the calling thread, in the order asked.
    [[nodiscard]] virtual unsigned loadThreads() const { return 0; }
    // Called on each worker thread preloadEffects started, as its last call there: what the
    // backend keeps per thread (an error text, say) would otherwise outlive the thread.
    virtual void endLoadThread() {}
    // Plays a loaded effect; answers an id for stopEffect (0 when it could not play).
    virtual unsigned playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                                float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual bool loadMusic(const std::string& fullPath) = 0;
    virtual void playMusic(const std::string& fullPath, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual void setEffectsVolume(float volume) = 0;
    // The application in the background: everything playing holds still, and goes on where it
    // was when it comes back.
    virtual void pauseAll() {}
    virtual void resumeAll() {}
};

// Whether the file starts as a sound the SDL backend can decode: WAV ("RIFF" ... "WAVE"), MP3
// (an ID3 tag or an MPEG audio frame header), Ogg ("OggS") or FLAC ("fLaC"). Only the first
// bytes are read: backends that never decode (no sound device, the driver) tell a file that is
// no sound at all, as a window run would, though not a damaged one with a sound header.
[[nodiscard]] bool hasSoundHeader(const std::string& fullPath);

// The game's audio: preload and play effects (pitch, pan, gain) and looping background music,
// and volumes. Files are found through FileSearch and cached by full path: preloading the same
// file twice loads it once. A file that cannot be found or decoded is logged once.
class AudioEngine {
  public:
    static AudioEngine* getInstance();
    // Back to a fresh engine: no backend (silent), empty cache, volumes 1 (tests).
    static void destroyInstance();
    // Replaces the backend (and forgets the cache); null for none (silent, the default). The
    // present volumes are handed to the new backend.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    // The installed backend; null when the engine is silent.
    [[nodiscard]] AudioBackend* getBackend() const;

    // All calls below come from the thread that drives the engine.
    void preloadEffect(std::string_view file);
    // Loads all at once, decoding in parallel on worker threads (preloadThreads of them);
    // returns when every file is loaded. Files already loaded are not loaded again; failures
    // are logged in the order of `files`.
    void preloadEffects(const std::vector<std::string>& files);
    // How many threads preloadEffects decodes these files on (full paths): the backend's
    // loadThreads, or when that is 0 one for each kSoundBytesPerLoadThread of the files (at
    // least one) up to backgroundWorkers.
    [[nodiscard]] unsigned preloadThreads(const std::vector<std::string>& fullPaths) const;
    static constexpr std::uintmax_t kSoundBytesPerLoadThread = 64 * 1024;
    // From here on preloadEffects only notes its files, to be decoded on worker threads from
    // startHeldPreloads on while the caller goes on: for a window's launch, whose first frame
    // needs no sound. Whatever needs one of them first (playing it, preloading, asking what is
    // loaded) waits for that decoding, or decodes them all there if it never started.
    void holdPreloads();
    // Starts decoding what was held (and holds no more); returns at once.
    void startHeldPreloads();
    // Loads the effect first when it is not loaded yet. Answers the backend's id, or 0 when
    // the file cannot be found or decoded. Pitch, pan and gain go to the backend as given.
    unsigned playEffect(std::string_view file, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f);
    void stopEffect(unsigned id);
    void stopAllEffects();

    void preloadBackgroundMusic(std::string_view file);
    // Starts `file` from its beginning (also when it is the one playing). A file that cannot
    // be found or decoded changes nothing: what was playing goes on.
    void playBackgroundMusic(std::string_view file, bool loop = true);
    void stopBackgroundMusic();
    // From a successful playBackgroundMusic until stopBackgroundMusic.
    [[nodiscard]] bool isBackgroundMusicPlaying() const;
    // The file name last passed to a successful playBackgroundMusic; "" once stopped.
    [[nodiscard]] const std::string& getBackgroundMusic() const;

    // Volumes are clamped to 0..1 and handed to the backend.
    void setBackgroundMusicVolume(float volume);
    [[nodiscard]] float getBackgroundMusicVolume() const;
    void setEffectsVolume(float volume);
    [[nodiscard]] float getEffectsVolume() const;

    // What a platform does when the application goes to the background and comes back (a
    // minimised window, a hidden tab): music and effects hold still and go on. Twice is once.
    void pauseAll();
    void resumeAll();
    [[nodiscard]] bool isPaused() const;

    [[nodiscard]] bool isEffectLoaded(std::string_view file);
    [[nodiscard]] std::size_t getLoadedEffectCount() const;

    ~AudioEngine();

  private:
    AudioEngine();
    // What is held is loaded (waited for, or decoded now) and recorded.
    void settleHeldPreloads() const;
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace ct
