#include "ct/headless/recording_audio_backend.h"

namespace ct {

void RecordingAudioBackend::failLoading(const std::string& fullPath) {
    std::lock_guard lock(_mutex);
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
    return _calls;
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
    _calls.clear();
}

void RecordingAudioBackend::record(AudioCall call) {
    std::lock_guard lock(_mutex);
    _calls.push_back(std::move(call));
}

bool RecordingAudioBackend::recordLoad(const char* op, const std::string& fullPath) {
    bool check = false;
    {
        std::lock_guard lock(_mutex);
        check = _checkSoundHeaders;
    }
    // Read outside the lock: parallel loads read their files at once.
    const bool sound = !check || hasSoundHeader(fullPath);
    std::lock_guard lock(_mutex);
    const bool loaded = sound && _failing.count(fullPath) == 0;
    _calls.push_back(AudioCall{.op = op, .file = fullPath, .loaded = loaded});
    return loaded;
}

bool RecordingAudioBackend::loadEffect(const std::string& fullPath) {
    return recordLoad("loadEffect", fullPath);
}

unsigned RecordingAudioBackend::loadThreads() const {
    std::lock_guard lock(_mutex);
    return _loadThreads;
}

unsigned RecordingAudioBackend::playEffect(const std::string& fullPath, bool loop, float pitch,
                                           float pan, float gain) {
    std::lock_guard lock(_mutex);
    if (++_nextId == 0) {
        ++_nextId;
    }
    _calls.push_back(AudioCall{.op = "playEffect",
                               .file = fullPath,
                               .loop = loop,
                               .pitch = pitch,
                               .pan = pan,
                               .gain = gain,
                               .id = _nextId});
    return _nextId;
}

void RecordingAudioBackend::stopEffect(unsigned id) {
    record(AudioCall{.op = "stopEffect", .id = id});
}

void RecordingAudioBackend::stopAllEffects() {
    record(AudioCall{.op = "stopAllEffects"});
}

bool RecordingAudioBackend::loadMusic(const std::string& fullPath) {
    return recordLoad("loadMusic", fullPath);
}

void RecordingAudioBackend::playMusic(const std::string& fullPath, bool loop) {
    record(AudioCall{.op = "playMusic", .file = fullPath, .loop = loop});
}

void RecordingAudioBackend::stopMusic() {
    record(AudioCall{.op = "stopMusic"});
}

void RecordingAudioBackend::pauseAll() {
    record(AudioCall{.op = "pauseAll"});
}

void RecordingAudioBackend::resumeAll() {
    record(AudioCall{.op = "resumeAll"});
}

void RecordingAudioBackend::setMusicVolume(float volume) {
    record(AudioCall{.op = "setMusicVolume", .volume = volume});
}

void RecordingAudioBackend::setEffectsVolume(float volume) {
    record(AudioCall{.op = "setEffectsVolume", .volume = volume});
}

}  // namespace ct
