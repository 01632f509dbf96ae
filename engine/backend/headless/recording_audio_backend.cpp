/*
 * Writes down the calls an audio backend receives and, when it was given an inner backend, hands
 * them on to that one first. Load calls go through recordLoad, which decides success from the
 * header check, the inner backend and the files marked as failing; the others end in keep,
 * directly or through record. One mutex guards the calls, settings and ids, and it is released
 * while files are read or the inner backend works, so parallel loads do not wait for each other.
 */
#include "ct/headless/recording_audio_backend.h"

#include <string_view>
#include <utility>

namespace ct {

RecordingAudioBackend::RecordingAudioBackend(std::unique_ptr<AudioBackend> playsThrough,
                                             size_t keep)
    : _inner(std::move(playsThrough)), _keep(keep) {}

void RecordingAudioBackend::keep(AudioCall call) {
    // Without this return, a limit of 0 would reach pop_front on an empty deque. With a limit of
    // 2, a third call pushes out the first.
    if (_keep == 0) {
        return;
    }
    if (_calls.size() >= _keep) {
        _calls.pop_front();
    }
    _calls.push_back(std::move(call));
}

void RecordingAudioBackend::failLoading(const std::string& fullPath) {
    std::lock_guard lock(_mutex);
    // AudioEngine remembers each load result, so a file it has already loaded keeps playing until
    // a backend is set again.
    _failing.insert(fullPath);
}

void RecordingAudioBackend::setCheckSoundHeaders(bool check) {
    std::lock_guard lock(_mutex);
    _checkSoundHeaders = check;
}

void RecordingAudioBackend::setLoadThreads(unsigned threads) {
    std::lock_guard lock(_mutex);
    _loadThreads = threads;
}

std::vector<AudioCall> RecordingAudioBackend::getCalls() const {
    std::lock_guard lock(_mutex);
    return {_calls.begin(), _calls.end()};
}

std::vector<AudioCall> RecordingAudioBackend::getCalls(std::string_view op) const {
    std::lock_guard lock(_mutex);
    std::vector<AudioCall> result;
    for (const AudioCall& call : _calls) {
        if (call.op == op) {
            result.push_back(call);
        }
    }
    return result;
}

void RecordingAudioBackend::clearCalls() {
    std::lock_guard lock(_mutex);
    // Ids and failing files stay: after two plays and a clear, the next own id is 3.
    _calls.clear();
}

void RecordingAudioBackend::record(AudioCall call) {
    std::lock_guard lock(_mutex);
    keep(std::move(call));
}

bool RecordingAudioBackend::recordLoad(const char* op, const std::string& fullPath) {
    bool check = false;
    {
        std::lock_guard lock(_mutex);
        check = _checkSoundHeaders;
    }
    // Read outside the lock: parallel loads read their files at once.
    bool sound = !check || hasSoundHeader(fullPath);
    if (sound && _inner) {
        sound = std::string_view(op) == "loadMusic" ? _inner->loadMusic(fullPath)
                                                    : _inner->loadEffect(fullPath);
    }
    std::lock_guard lock(_mutex);
    // Looked up after the load, so a file marked meanwhile still fails, even if the inner backend
    // has loaded it.
    const bool loaded = sound && _failing.count(fullPath) == 0;
    keep(AudioCall{.op = op, .file = fullPath, .loaded = loaded});
    return loaded;
}

bool RecordingAudioBackend::loadEffect(const std::string& fullPath) {
    return recordLoad("loadEffect", fullPath);
}

unsigned RecordingAudioBackend::loadThreads() const {
    if (_inner) {
        // The inner backend's answer wins over setLoadThreads. An answer of 0 lets AudioEngine
        // choose the number from the file sizes.
        return _inner->loadThreads();
    }
    std::lock_guard lock(_mutex);
    return _loadThreads;
}

void RecordingAudioBackend::endLoadThread() {
    if (_inner) {
        _inner->endLoadThread();
    }
}

unsigned RecordingAudioBackend::playEffect(const std::string& fullPath, bool loop, float pitch,
                                           float pan, float gain) {
    const unsigned played = _inner ? _inner->playEffect(fullPath, loop, pitch, pan, gain) : 0;
    std::lock_guard lock(_mutex);
    // Own ids skip 0, which means "could not play": after the largest unsigned value comes 1. An
    // inner backend's id is passed on unchanged, 0 included.
    if (!_inner && ++_nextId == 0) {
        ++_nextId;
    }
    const unsigned id = _inner ? played : _nextId;
    keep(AudioCall{.op = "playEffect",
                   .file = fullPath,
                   .loop = loop,
                   .pitch = pitch,
                   .pan = pan,
                   .gain = gain,
                   .id = id});
    return id;
}

void RecordingAudioBackend::stopEffect(unsigned id) {
    if (_inner) {
        _inner->stopEffect(id);
    }
    // Fields not named here keep their defaults, so `loaded` reads true although nothing was
    // loaded.
    record(AudioCall{.op = "stopEffect", .id = id});
}

void RecordingAudioBackend::stopAllEffects() {
    if (_inner) {
        _inner->stopAllEffects();
    }
    record(AudioCall{.op = "stopAllEffects"});
}

bool RecordingAudioBackend::loadMusic(const std::string& fullPath) {
    return recordLoad("loadMusic", fullPath);
}

void RecordingAudioBackend::playMusic(const std::string& fullPath, bool loop) {
    if (_inner) {
        _inner->playMusic(fullPath, loop);
    }
    record(AudioCall{.op = "playMusic", .file = fullPath, .loop = loop});
}

void RecordingAudioBackend::stopMusic() {
    if (_inner) {
        _inner->stopMusic();
    }
    record(AudioCall{.op = "stopMusic"});
}

void RecordingAudioBackend::pauseAll() {
    if (_inner) {
        _inner->pauseAll();
    }
    record(AudioCall{.op = "pauseAll"});
}

void RecordingAudioBackend::resumeAll() {
    if (_inner) {
        _inner->resumeAll();
    }
    record(AudioCall{.op = "resumeAll"});
}

// AudioEngine::setBackend sends both volumes to a new backend, so they come before any play call.
void RecordingAudioBackend::setMusicVolume(float volume) {
    if (_inner) {
        _inner->setMusicVolume(volume);
    }
    record(AudioCall{.op = "setMusicVolume", .volume = volume});
}

void RecordingAudioBackend::setEffectsVolume(float volume) {
    if (_inner) {
        _inner->setEffectsVolume(volume);
    }
    record(AudioCall{.op = "setEffectsVolume", .volume = volume});
}

}  // namespace ct
