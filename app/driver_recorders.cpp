#include "driver_recorders.h"

#include <cstdio>

#include "engine/platform/scene_manager.h"

namespace chronotap {

class JavaCallRecorder::Handle : public ct::StaticMethodHandle {
  public:
    Handle(JavaCallRecorder& owner, Call call, ct::JavaValue::Type result)
        : _owner(owner), _call(std::move(call)), _result(result) {}

    std::optional<ct::JavaValue> invoke(std::span<const ct::JavaValue> arguments) override {
        Call call = _call;
        call.args.assign(arguments.begin(), arguments.end());
        const ct::SceneManager* manager = ct::SceneManager::peekInstance();
        call.frame = manager ? manager->getTotalFrames() : 0;
        _owner._calls.push_back(std::move(call));
        switch (_result) {
            case ct::JavaValue::Type::Void:
                return ct::JavaValue();
            case ct::JavaValue::Type::Boolean:
                return ct::JavaValue(false);
            case ct::JavaValue::Type::Int:
                return ct::JavaValue(int32_t{0});
            case ct::JavaValue::Type::Long:
                return ct::JavaValue(int64_t{0});
            case ct::JavaValue::Type::Float:
                return ct::JavaValue(1.0f);
            case ct::JavaValue::Type::Double:
                return ct::JavaValue(0.0);
            case ct::JavaValue::Type::String:
                return ct::JavaValue(std::string());
        }
        return ct::JavaValue();
    }

  private:
    JavaCallRecorder& _owner;
    Call _call;
    ct::JavaValue::Type _result;
};

std::unique_ptr<ct::StaticMethodHandle> JavaCallRecorder::resolve(
    std::string_view className, std::string_view methodName, std::string_view descriptor,
    const ct::MethodSignature& signature) {
    Call call;
    call.className = className;
    call.method = methodName;
    call.descriptor = descriptor;
    return std::make_unique<Handle>(*this, std::move(call), signature.result);
}

AudioCallRecorder::AudioCallRecorder(std::string resourceDirectory)
    : _resourcePrefix(std::move(resourceDirectory)) {
    if (!_resourcePrefix.empty() && _resourcePrefix.back() != '/') {
        _resourcePrefix += '/';
    }
}

std::string AudioCallRecorder::shortName(const std::string& fullPath) const {
    if (!_resourcePrefix.empty() && fullPath.starts_with(_resourcePrefix)) {
        return fullPath.substr(_resourcePrefix.size());
    }
    return fullPath;
}

void AudioCallRecorder::record(std::string op, const std::string& fullPath,
                               std::map<std::string, double> numbers) {
    _calls.push_back({std::move(op), shortName(fullPath), std::move(numbers)});
}

bool AudioCallRecorder::loadEffect(const std::string& fullPath) {
    const std::lock_guard lock(_mutex);
    record("load_effect", fullPath);
    return true;
}

unsigned AudioCallRecorder::playEffect(const std::string& fullPath, bool loop, float pitch,
                                       float pan, float gain) {
    const std::lock_guard lock(_mutex);
    record("play_effect", fullPath,
           {{"loop", loop ? 1 : 0}, {"pitch", pitch}, {"pan", pan}, {"gain", gain}});
    const unsigned id = ++_nextId;
    _playing[id] = fullPath;
    return id;
}

void AudioCallRecorder::stopEffect(unsigned id) {
    const std::lock_guard lock(_mutex);
    const auto found = _playing.find(id);
    record("stop_effect", found != _playing.end() ? found->second : std::string());
    if (found != _playing.end()) {
        _playing.erase(found);
    }
}

void AudioCallRecorder::stopAllEffects() {
    const std::lock_guard lock(_mutex);
    record("stop_all_effects", {});
    _playing.clear();
}

bool AudioCallRecorder::loadMusic(const std::string& fullPath) {
    const std::lock_guard lock(_mutex);
    record("load_music", fullPath);
    return true;
}

void AudioCallRecorder::playMusic(const std::string& fullPath, bool loop) {
    const std::lock_guard lock(_mutex);
    record("play_music", fullPath, {{"loop", loop ? 1 : 0}});
}

void AudioCallRecorder::stopMusic() {
    const std::lock_guard lock(_mutex);
    record("stop_music", {});
}

void AudioCallRecorder::setMusicVolume(float volume) {
    const std::lock_guard lock(_mutex);
    record("music_volume", {}, {{"volume", volume}});
}

void AudioCallRecorder::setEffectsVolume(float volume) {
    const std::lock_guard lock(_mutex);
    record("effects_volume", {}, {{"volume", volume}});
}

std::vector<AudioCallRecorder::Call> AudioCallRecorder::calls() const {
    const std::lock_guard lock(_mutex);
    return _calls;
}

LogRecorder::LogRecorder() {
    _previous = ct::setLogSink([this](ct::LogLevel level, std::string_view text) {
        std::fprintf(stderr, "[%s] %.*s\n", ct::toString(level), static_cast<int>(text.size()),
                     text.data());
        const std::lock_guard lock(_mutex);
        _lines.push_back({level, std::string(text)});
    });
}

LogRecorder::~LogRecorder() {
    ct::setLogSink(std::move(_previous));
}

std::vector<LogRecorder::Line> LogRecorder::take() {
    const std::lock_guard lock(_mutex);
    std::vector<Line> lines;
    lines.swap(_lines);
    return lines;
}

}  // namespace chronotap
