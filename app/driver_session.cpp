#include "driver_session.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "AppDelegate.h"
#include "JniBriage.h"
#include "ct/audio/audio_engine.h"
#include "ct/events/event_dispatcher.h"
#include "ct/headless/recording_audio_backend.h"
#include "ct/headless/recording_native_alert_presenter.h"
#include "ct/headless/recording_static_method_backend.h"
#include "ct/headless/recording_url_opener.h"
#include "ct/platform/clock.h"
#include "ct/platform/native_alert.h"
#include "ct/platform/open_url.h"
#include "ct/platform/scene_manager.h"
#include "ct/platform/static_method_lookup.h"
#include "ct/platform/transition.h"
#include "ct/platform/view.h"
#include "ct/scene/scene.h"
#include "ct/storage/file_search.h"
#include "ct/storage/key_value_store.h"
#include "driver_capture.h"
#include "driver_inspect.h"
#include "driver_json.h"
#include "driver_recorders.h"
#include "driver_recording.h"

namespace chronotap {
namespace {

// Objects keep their keys in the order written: "ok" comes first.
using Json = nlohmann::ordered_json;
using Answer = Json;

// More than a day of frames in one command is a mistake, not a scenario.
constexpr double kMaxAdvanceSeconds = 86400;

// A request the driver cannot carry out; its message is the error sentence.
struct RequestError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string errorAnswer(std::string_view sentence) {
    std::string out = "{\"ok\":false,\"error\":";
    json_text::appendString(out, sentence);
    out += '}';
    return out;
}

std::string dump(const Answer& answer) {
    return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Answer okAnswer() {
    Answer answer;
    answer["ok"] = true;
    return answer;
}

// A float as the shortest decimal that reads back as it (0.7, not 0.699999988).
double shortestDouble(double value) {
    const auto asFloat = static_cast<float>(value);
    if (!std::isfinite(asFloat) || static_cast<double>(asFloat) != value) {
        return value;
    }
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, asFloat).ptr;
    double shortest = value;
    std::from_chars(buffer, end, shortest);
    return shortest;
}

Json toJson(const ct::JavaValue& value) {
    switch (value.getType()) {
        case ct::JavaValue::Type::Void:
            return nullptr;
        case ct::JavaValue::Type::Boolean:
            return value.getBool();
        case ct::JavaValue::Type::Int:
            return value.getInt();
        case ct::JavaValue::Type::Long:
            return value.getLong();
        case ct::JavaValue::Type::Float:
            return shortestDouble(value.getFloat());
        case ct::JavaValue::Type::Double:
            return value.getDouble();
        case ct::JavaValue::Type::String:
            return value.getString();
    }
    return nullptr;
}

// Frame times add up in binary: 120 frames of 1/60 s make 2.0000000000000013 s.
double roundedSeconds(double value) {
    return std::round(value * 1e6) / 1e6;
}

// Whole numbers as integers ([720, 1280]), others as the shortest decimal.
Json number(float value) {
    if (std::trunc(value) == value && std::abs(value) < 1e9f) {
        return static_cast<int64_t>(value);
    }
    return shortestDouble(value);
}

Json sizeJson(const ct::Size& size) {
    return Json::array({number(size.width), number(size.height)});
}

}  // namespace

// The parsed line, with typed access to its fields.
struct DriverSession::Request {
    const Json& json;
    std::string_view command;

    [[nodiscard]] bool has(const char* field) const { return json.contains(field); }

    [[nodiscard]] const Json& field(const char* name, const char* what) const {
        const auto found = json.find(name);
        if (found == json.end()) {
            throw RequestError(std::string(command) + " needs '" + name + "', " + what + ".");
        }
        return *found;
    }
    [[nodiscard]] double number(const char* name) const {
        const Json& value = field(name, "a number");
        if (!value.is_number()) {
            throw RequestError("'" + std::string(name) + "' must be a number.");
        }
        return value.get<double>();
    }
    [[nodiscard]] std::string string(const char* name) const {
        const Json& value = field(name, "a string");
        if (!value.is_string()) {
            throw RequestError("'" + std::string(name) + "' must be a string.");
        }
        return value.get<std::string>();
    }
    [[nodiscard]] int integer(const char* name, int fallback) const {
        const auto found = json.find(name);
        if (found == json.end()) {
            return fallback;
        }
        const bool whole =
            found->is_number_integer() ||
            (found->is_number_float() && std::trunc(found->get<double>()) == found->get<double>());
        const double value = found->is_number() ? found->get<double>() : 0;
        if (!whole || value < std::numeric_limits<int>::min() ||
            value > std::numeric_limits<int>::max()) {
            throw RequestError("'" + std::string(name) + "' must be a whole number.");
        }
        return static_cast<int>(value);
    }
};

const std::pair<std::string_view, DriverSession::Handler> DriverSession::kCommands[] = {
    {"advance", &DriverSession::advance},
    {"touch", &DriverSession::touch},
    {"tap", &DriverSession::tap},
    {"tree", &DriverSession::tree},
    {"find", &DriverSession::find},
    {"tap_node", &DriverSession::tapNode},
    {"store", &DriverSession::store},
    {"store_set", &DriverSession::storeSet},
    {"java", &DriverSession::java},
    {"java_confirm", &DriverSession::javaConfirm},
    {"java_reward", &DriverSession::javaReward},
    {"audio", &DriverSession::audio},
    {"alerts", &DriverSession::alerts},
    {"urls", &DriverSession::urls},
    {"log", &DriverSession::log},
    {"screenshot", &DriverSession::screenshot},
    {"info", &DriverSession::info},
    {"quit", &DriverSession::quit},
};

DriverSession::DriverSession(DriverOptions options)
    : _options(std::move(options)), _inspector(std::make_unique<NodeInspector>()) {}

DriverSession::~DriverSession() {
    _capture.reset();
    _run.close();
}

bool DriverSession::start(std::string& error) {
    return open({}, error);
}

bool DriverSession::isBadStart() const {
    return _run.failure() == GameRun::Failure::Usage;
}

bool DriverSession::startWithScene(ct::Scene* scene, std::string& error) {
    ct::RefPtr<ct::Scene> keep(scene);
    return open([keep] { return keep.get(); }, error);
}

bool DriverSession::open(std::function<ct::Scene*()> firstScene, std::string& error) {
    _log = std::make_unique<LogRecorder>();

    // One load after another: the calls are written down in the order the game asks.
    auto audio = std::make_unique<ct::RecordingAudioBackend>();
    audio->setLoadThreads(1);
    audio->setCheckSoundHeaders(true);  // a file that is no sound fails, as in a window
    _audio = audio.get();

    GameRun::Options run;
    run.resourceDirectory = _options.resourceDirectory;
    run.storePath = _options.storePath;
    // Virtual from the start, so that time stands still between commands.
    if (_options.time) {
        run.clock = *_options.time;
    } else {
        using namespace std::chrono;
        run.clock = duration<double>(system_clock::now().time_since_epoch()).count();
    }
    // The services set the launch's frame rate and design resolution too: a world or a level
    // started on its own needs the same.
    run.frameSize = {static_cast<float>(_options.frameWidth),
                     static_cast<float>(_options.frameHeight)};
    run.display = GameRun::Display::None;
    // Every method of the bridge is there; the two measurements answer 1.0. Native alerts and
    // the addresses the game asks the platform to open are written down, neither shown nor
    // opened.
    run.javaSide = GameRun::JavaSide::Driver;
    run.audio = std::move(audio);
    run.start = _options.start;
    run.firstScene = std::move(firstScene);
    run.recordPath = _options.recordPath;
    run.servicesOpened = [this] {
        _run.driverJavaSide()->setOnCall([this](const ct::RecordingStaticMethodBackend::Call&) {
            _javaFrames.push_back(ct::SceneManager::getInstance()->getTotalFrames());
        });
        _audio->clearCalls();  // the volumes handed over: the driver's doing, not the game's
    };
    if (!_run.open(std::move(run), error)) {
        _audio = nullptr;
        return false;
    }
    _capture = std::make_unique<FrameCapture>(_options.frameWidth, _options.frameHeight);
    return true;
}

std::string DriverSession::handle(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    Json json;
    try {
        json = Json::parse(line);
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        const size_t detail = what.find("] ");
        return errorAnswer("The line is not JSON (" +
                           (detail == std::string::npos ? what : what.substr(detail + 2)) + ").");
    }
    if (!json.is_object()) {
        return errorAnswer("A command is a JSON object such as {\"cmd\":\"info\"}.");
    }
    const auto cmd = json.find("cmd");
    if (cmd == json.end() || !cmd->is_string()) {
        return errorAnswer("The command has no \"cmd\" string.");
    }
    const std::string& name = cmd->get_ref<const std::string&>();
    for (const auto& [command, handler] : kCommands) {
        if (command == name) {
            try {
                return (this->*handler)(Request{json, command});
            } catch (const RequestError& e) {
                return errorAnswer(e.what());
            } catch (const Json::exception& e) {
                return errorAnswer(std::string("The command could not be answered: ") + e.what());
            }
        }
    }
    return errorAnswer("Unknown command '" + name + "'.");
}

ct::Node* DriverSession::inspectedRoot() const {
    ct::Scene* running = ct::SceneManager::getInstance()->getRunningScene();
    if (auto* transition = dynamic_cast<ct::TransitionFade*>(running)) {
        if (ct::Scene* shown = transition->getShownScene()) {
            return shown;
        }
    }
    return running;
}

ct::Node& DriverSession::requireRoot() const {
    ct::Node* root = inspectedRoot();
    if (root == nullptr) {
        throw RequestError("No scene is running.");
    }
    return *root;
}

uint64_t DriverSession::runFrames(uint64_t frames) {
    return _run.runFrames(frames);
}

namespace {

// What every command that runs frames answers: the frames it ran and the time now.
Answer timeAnswer(uint64_t frames) {
    const ct::SceneManager* manager = ct::SceneManager::getInstance();
    Answer answer = okAnswer();
    answer["frames"] = frames;
    answer["time"] = roundedSeconds(manager->getTotalTime());
    if (manager->isEndRequested()) {
        answer["ended"] = true;
    }
    return answer;
}

}  // namespace

std::string DriverSession::advance(const Request& request) {
    const double seconds = request.number("seconds");
    if (!(seconds >= 0) || seconds > kMaxAdvanceSeconds) {
        throw RequestError("'seconds' must be from 0 to 86400.");
    }
    return dump(timeAnswer(runFrames(ct::framesFor(seconds))));
}

std::string DriverSession::touch(const Request& request) {
    static constexpr std::pair<std::string_view, ct::TouchPhase> kPhases[] = {
        {"began", ct::TouchPhase::Began},
        {"moved", ct::TouchPhase::Moved},
        {"ended", ct::TouchPhase::Ended},
        {"cancelled", ct::TouchPhase::Cancelled},
    };
    const std::string phaseName = request.string("phase");
    const auto x = static_cast<float>(request.number("x"));
    const auto y = static_cast<float>(request.number("y"));
    const int id = request.integer("id", 0);
    for (const auto& [name, phase] : kPhases) {
        if (name != phaseName) {
            continue;
        }
        // The engine drops the rest of a gesture that never began; a script means something else.
        if (phase == ct::TouchPhase::Began) {
            _activeTouches.insert(id);
        } else if (!_activeTouches.contains(id)) {
            throw RequestError("Touch " + std::to_string(id) +
                               " has not begun: send phase began first.");
        } else if (phase != ct::TouchPhase::Moved) {
            _activeTouches.erase(id);
        }
        ct::SceneManager::getInstance()->queueTouch(phase, id, ct::Vec2(x, y));
        return dump(timeAnswer(runFrames(1)));
    }
    throw RequestError("'phase' must be began, moved, ended or cancelled.");
}

uint64_t DriverSession::tapAt(float x, float y, int id) {
    ct::SceneManager* manager = ct::SceneManager::getInstance();
    const uint64_t before = manager->getTotalFrames();
    manager->queueTouch(ct::TouchPhase::Began, id, ct::Vec2(x, y));
    runFrames(1);
    manager->queueTouch(ct::TouchPhase::Ended, id, ct::Vec2(x, y));
    _activeTouches.erase(id);
    runFrames(1);
    return manager->getTotalFrames() - before;
}

std::string DriverSession::tap(const Request& request) {
    const auto x = static_cast<float>(request.number("x"));
    const auto y = static_cast<float>(request.number("y"));
    const int id = request.integer("id", 0);
    return dump(timeAnswer(tapAt(x, y, id)));
}

std::string DriverSession::tree(const Request&) {
    ct::Node& root = requireRoot();
    std::string out;
    out.reserve(_treeAnswerSize + _treeAnswerSize / 8 + 64);  // the tree changes little
    out = "{\"ok\":true,\"scene\":";
    _inspector->writeTree(root, ct::SceneManager::getInstance()->getEventDispatcher()->isEnabled(),
                          out);
    out += '}';
    _treeAnswerSize = out.size();
    return out;
}

std::string DriverSession::find(const Request& request) {
    const bool byName = request.has("name");
    const bool byType = request.has("type");
    if (!byName && !byType) {
        throw RequestError("find needs 'name' or 'type', a string.");
    }
    const std::string name = byName ? request.string("name") : std::string();
    const std::string type = byType ? request.string("type") : std::string();
    ct::Node& root = requireRoot();
    const bool touchEnabled = ct::SceneManager::getInstance()->getEventDispatcher()->isEnabled();
    std::string out = "{\"ok\":true,\"nodes\":[";
    bool first = true;
    _inspector->walk(root, [&](const InspectedNode& node) {
        if ((!byName || node.node->getName() == name) &&
            (!byType || _inspector->typeName(*node.node) == type)) {
            if (!first) {
                out += ',';
            }
            first = false;
            _inspector->writeNode(node, touchEnabled, out);
        }
        return true;
    });
    out += "]}";
    return out;
}

std::string DriverSession::tapNode(const Request& request) {
    ct::Node& root = requireRoot();
    ct::Rect box;
    std::string path;
    if (request.has("path")) {
        path = request.string("path");
        const InspectedNode node = _inspector->resolve(root, path);
        if (node.node == nullptr) {
            throw RequestError("No node has the path '" + path + "'.");
        }
        if (!node.shown) {
            throw RequestError("The node at '" + path + "' is not shown.");
        }
        box = node.worldBox();
    } else {
        const std::string name = request.string("name");
        const bool indexed = request.has("index");
        const int index = request.integer("index", 0);
        int matches = 0;
        int shown = 0;
        bool found = false;
        _inspector->walk(root, [&](const InspectedNode& node) {
            if (node.node->getName() != name) {
                return true;
            }
            ++matches;
            if (node.shown) {
                if (shown == index) {
                    box = node.worldBox();
                    path = node.path;
                    found = true;
                }
                ++shown;
            }
            return true;
        });
        if (matches == 0) {
            throw RequestError("No node is named '" + name + "'.");
        }
        if (shown == 0) {
            throw RequestError("No node named '" + name + "' is shown.");
        }
        if (!indexed && shown > 1) {
            throw RequestError(std::to_string(shown) + " shown nodes are named '" + name +
                               "': give 'index' (0 to " + std::to_string(shown - 1) + ").");
        }
        if (!found) {
            throw RequestError("'index' must be from 0 to " + std::to_string(shown - 1) + ": " +
                               std::to_string(shown) + " shown nodes are named '" + name + "'.");
        }
    }
    const float x = box.getMidX();
    const float y = box.getMidY();
    Answer answer = timeAnswer(tapAt(x, y, 0));
    answer["path"] = path;
    answer["x"] = number(x);
    answer["y"] = number(y);
    return dump(answer);
}

std::string DriverSession::store(const Request&) {
    // Engine values are written by the one encoder the node tree uses too.
    ct::ValueMap entries;
    for (auto& entry : ct::KeyValueStore::getInstance()->entries()) {
        entries.emplace(std::move(entry.key), std::move(entry.value));
    }
    std::string out = "{\"ok\":true,\"store\":";
    json_text::appendMap(out, entries);
    out += '}';
    return out;
}

std::string DriverSession::storeSet(const Request& request) {
    const std::string key = request.string("key");
    if (key.empty()) {
        throw RequestError("'key' must not be empty.");
    }
    const Json& value = request.field("value", "a bool, integer, number or string");
    using Type = ct::KeyValueStore::Type;
    Type type;
    ct::Value stored;
    if (value.is_boolean()) {
        type = Type::Bool;
        stored = value.get<bool>();
    } else if (value.is_number_integer()) {
        const bool fits = value.is_number_unsigned()
                              ? value.get<uint64_t>() <= std::numeric_limits<int>::max()
                              : value.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                    value.get<int64_t>() <= std::numeric_limits<int>::max();
        if (!fits) {
            throw RequestError("An integer 'value' must fit in 32 bits.");
        }
        type = Type::Integer;
        stored = static_cast<int>(value.get<int64_t>());
    } else if (value.is_number_float()) {
        type = Type::Float;
        stored = value.get<double>();
    } else if (value.is_string()) {
        type = Type::String;
        stored = value.get<std::string>();
    } else {
        throw RequestError("'value' must be a bool, integer, number or string.");
    }
    if (!ct::KeyValueStore::getInstance()->setValueForKey(key, type, stored)) {
        throw RequestError("The store could not write '" + key + "'.");
    }
    if (InputRecorder* recorder = _run.recorder()) {
        // As the store holds it, so that the replay writes the same.
        if (const auto entry = ct::KeyValueStore::getInstance()->getEntry(key)) {
            recorder->recordStoreSet(*entry);
        }
    }
    return dump(okAnswer());
}

std::string DriverSession::java(const Request&) {
    Answer answer = okAnswer();
    Json calls = Json::array();
    const auto& recorded = _run.driverJavaSide()->getCalls();
    for (size_t i = 0; i < recorded.size(); ++i) {
        const auto& call = recorded[i];
        Json args = Json::array();
        for (const auto& arg : call.arguments) {
            args.push_back(toJson(arg));
        }
        Json entry;
        entry["method"] = call.methodName;
        entry["args"] = std::move(args);
        entry["frame"] = i < _javaFrames.size() ? _javaFrames[i] : 0;
        entry["class"] = call.className;
        entry["signature"] = call.descriptor;
        calls.push_back(std::move(entry));
    }
    answer["calls"] = std::move(calls);
    return dump(answer);
}

std::string DriverSession::javaConfirm(const Request&) {
    if (!_run.driverJavaSide()->callNative(JniBriage::kClassName, JniBriage::kConfirmNative.name)) {
        throw RequestError("The game has no native CallFun for the Java side to call.");
    }
    return dump(okAnswer());
}

std::string DriverSession::javaReward(const Request&) {
    if (!_run.driverJavaSide()->callNative(JniBriage::kClassName, JniBriage::kRewardNative.name)) {
        throw RequestError("The game has no native AddItem for the Java side to call.");
    }
    return dump(okAnswer());
}

std::string DriverSession::audio(const Request&) {
    std::string prefix = ct::FileSearch::getInstance()->getResourceDirectory();
    if (!prefix.empty() && prefix.back() != '/') {
        prefix += '/';
    }
    Answer answer = okAnswer();
    Json calls = Json::array();
    for (const auto& call : _audio->getCalls()) {
        Json entry;
        entry["op"] = call.op;
        entry["file"] = call.file.starts_with(prefix) ? call.file.substr(prefix.size()) : call.file;
        if (call.op == "playEffect") {
            entry["loop"] = call.loop;
            entry["pitch"] = shortestDouble(call.pitch);
            entry["pan"] = shortestDouble(call.pan);
            entry["gain"] = shortestDouble(call.gain);
        } else if (call.op == "playMusic") {
            entry["loop"] = call.loop;
        } else if (call.op == "setMusicVolume" || call.op == "setEffectsVolume") {
            entry["volume"] = shortestDouble(call.volume);
        } else if (call.op == "loadEffect" || call.op == "loadMusic") {
            entry["loaded"] = call.loaded;
        }
        calls.push_back(std::move(entry));
    }
    answer["calls"] = std::move(calls);
    return dump(answer);
}

std::string DriverSession::alerts(const Request&) {
    Answer answer = okAnswer();
    Json alerts = Json::array();
    for (const ct::NativeAlert& alert : _run.alerts()->getAlerts()) {
        Json entry;
        entry["title"] = alert.title;
        entry["message"] = alert.message;
        alerts.push_back(std::move(entry));
    }
    answer["alerts"] = std::move(alerts);
    return dump(answer);
}

std::string DriverSession::urls(const Request&) {
    Answer answer = okAnswer();
    answer["urls"] = _run.urls()->getURLs();
    return dump(answer);
}

std::string DriverSession::log(const Request&) {
    Answer answer = okAnswer();
    Json lines = Json::array();
    for (auto& line : _log->take()) {
        lines.push_back(std::move(line.text));
    }
    answer["lines"] = std::move(lines);
    return dump(answer);
}

std::string DriverSession::screenshot(const Request& request) {
    const std::string path = request.string("path");
    if (path.empty()) {
        throw RequestError("'path' must not be empty.");
    }
    std::string error;
    if (!_capture->save(path, error)) {
        throw RequestError(error);
    }
    Answer answer = okAnswer();
    answer["path"] = path;
    return dump(answer);
}

std::string DriverSession::info(const Request&) {
    const ct::SceneManager* manager = ct::SceneManager::getInstance();
    Answer answer = okAnswer();
    answer["frames"] = manager->getTotalFrames();
    answer["time"] = roundedSeconds(manager->getTotalTime());
    answer["clock"] = roundedSeconds(ct::Clock::now());
    answer["frame_size"] = sizeJson(manager->getFrameSize());
    answer["design_size"] = sizeJson(manager->getDesignResolutionSize());
    answer["visible_size"] = sizeJson(manager->getVisibleSize());
    // The game's class of the scene: a scene subclass itself, or else the first game class
    // among its children (FrontLayer under a plain scene).
    ct::Scene* scene = manager->getRunningScene();
    if (auto* transition = dynamic_cast<ct::TransitionFade*>(scene)) {
        scene = transition->getIncomingScene();
    }
    if (scene == nullptr) {
        answer["scene"] = nullptr;
    } else {
        answer["scene"] = _inspector->gameClassName(*scene);
    }
    answer["dispatcher"] = manager->getEventDispatcher()->isEnabled();
    answer["animating"] = manager->isAnimating();
    return dump(answer);
}

std::string DriverSession::quit(const Request&) {
    _quit = true;
    return dump(okAnswer());
}

}  // namespace chronotap
