/*
 * Answers commands given as lines of JSON against a game that the session either opens itself or
 * is attached to while it runs. handle() parses a line, finds the command in kCommands and calls
 * its handler, which builds an Answer or throws a RequestError that becomes an error answer. In a
 * game the session opened, frames run only through the commands that ask for them, so the state
 * holds still between lines. Such a session needs a successful start() or startWithScene() before
 * handle(); an attached one answers only the commands in kQueries.
 */
#include "driver_session.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iterator>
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
#include "desktop_java_side.h"
#include "driver_capture.h"
#include "driver_inspect.h"
#include "driver_json.h"
#include "driver_recorders.h"
#include "driver_recording.h"

namespace chronotap {
namespace {

using Json = nlohmann::ordered_json;
using json_text::Writer;

// More than a day of frames in one command is a mistake, not a scenario.
constexpr double kMaxAdvanceSeconds = 86400;

// A request the driver cannot carry out; its message is the error sentence.
struct RequestError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string errorAnswer(std::string_view sentence) {
    std::string out;
    Writer(out).beginObject().key("ok").boolean(false).key("error").string(sentence).endObject();
    return out;
}

// An answer being written: "ok" first, then the command's fields. It stays where it is made:
// its writer holds on to its text.
class Answer {
  public:
    Answer() { _writer.beginObject().key("ok").boolean(true); }
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;

    // The writer, placed for the value of `name`.
    Writer& field(std::string_view name) { return _writer.key(name); }
    // Moves the text out, so it is called once and last; the writer has nothing left to write to
    // afterwards.
    std::string done() {
        _writer.endObject();
        return std::move(_text);
    }

  private:
    // Declared before the writer because members are initialised in this order and the writer is
    // bound to this string.
    std::string _text;
    Writer _writer{_text};
};

std::string okAnswer() {
    return Answer().done();
}

void writeJavaValue(Writer& writer, const ct::JavaValue& value) {
    switch (value.getType()) {
        case ct::JavaValue::Type::Void:
            writer.null();
            return;
        case ct::JavaValue::Type::Boolean:
            writer.boolean(value.getBool());
            return;
        case ct::JavaValue::Type::Int:
            writer.integer(value.getInt());
            return;
        case ct::JavaValue::Type::Long:
            writer.integer(value.getLong());
            return;
        case ct::JavaValue::Type::Float:
            writer.real(value.getFloat());
            return;
        case ct::JavaValue::Type::Double:
            writer.real(value.getDouble());
            return;
        case ct::JavaValue::Type::String:
            writer.string(value.getString());
            return;
    }
    // Reached only for a value outside the listed types. The switch has no default, so a compiler
    // can point out a type added later and not handled here.
    writer.null();
}

// nlohmann's message without its "[json.exception.parse_error.101] " prefix.
std::string exceptionDetail(const std::exception& e) {
    std::string what = e.what();
    // The first "] " ends the prefix and its two characters are skipped with it; a message without
    // one is kept whole.
    const size_t detail = what.find("] ");
    return detail == std::string::npos ? what : what.substr(detail + 2);
}

// Frame times add up in binary: 120 frames of 1/60 s make 2.0000000000000013 s.
double roundedSeconds(double value) {
    // Six decimals, that is whole microseconds: 2.0000000000000013 becomes 2000000 after scaling
    // and rounding, and then exactly 2.
    return std::round(value * 1e6) / 1e6;
}

// [w, h]; whole numbers as integers ([720, 1280]).
void writeSize(Writer& writer, const ct::Size& size) {
    writer.beginArray().number(size.width).number(size.height).endArray();
}

}  // namespace

// The parsed line, with typed access to its fields.
struct DriverSession::Request {
    // Refers to the object parsed in handle(), so a Request is good only for the length of one
    // handler call.
    const Json& json;
    std::string_view command;

    [[nodiscard]] bool has(const char* field) const { return json.contains(field); }

    // `what` finishes the error sentence: a tap without x is answered with "tap needs 'x', a
    // number." A field that is present but null counts as found and is left to the caller's type
    // check.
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
    // A design point's coordinate: a number the engine's float holds.
    [[nodiscard]] float coordinate(const char* name) const {
        const double value = number(name);
        // Tested as a double before the cast, because converting a double beyond a float's range
        // is undefined in C++. 1e39, for one, is a fine double but no float.
        if (std::abs(value) > std::numeric_limits<float>::max()) {
            throw RequestError("'" + std::string(name) +
                               "' must be a number from -3.4e38 to 3.4e38 (a float).");
        }
        return static_cast<float>(value);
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
        // The fallback stands in for an absent field only; a null or a string under this name is
        // refused below.
        if (found == json.end()) {
            return fallback;
        }
        // A number written with a fraction part of zero passes too: 3.0 is taken as 3, while 3.5
        // is refused.
        const bool whole =
            found->is_number_integer() ||
            (found->is_number_float() && std::trunc(found->get<double>()) == found->get<double>());
        const double value = found->is_number() ? found->get<double>() : 0;
        // The limits are compared as doubles, which hold each 32-bit int exactly, and before the
        // cast: 2147483647 passes and 2147483648 does not. A value that is no number was read as 0
        // above, but it is not whole and so ends here as well.
        if (!whole || value < std::numeric_limits<int>::min() ||
            value > std::numeric_limits<int>::max()) {
            throw RequestError("'" + std::string(name) + "' must be a whole number.");
        }
        return static_cast<int>(value);
    }
};

// What an attached session answers. Commands that run frames, write the store, call into the game
// or quit are left out, as that game is not the session's to steer; screenshot is out too, since
// only open() makes the capture it needs.
const std::string_view DriverSession::kQueries[] = {"info",  "tree",   "find", "store", "java",
                                                    "audio", "alerts", "urls", "log"};

// handle() goes through these rows by name. A new command needs a row here, and its name in
// kQueries as well if an attached session is to answer it.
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

// Borrows a run that its owner opens and closes. The cast gives null when that run's audio backend
// is not the recording one, and audio() then answers with an error instead of a list.
DriverSession::DriverSession(GameRun& run)
    : _run(&run),
      _attached(true),
      _inspector(std::make_unique<NodeInspector>()),
      _log(std::make_unique<LogRecorder>(kAttachedLogLines)),
      _audio(dynamic_cast<ct::RecordingAudioBackend*>(run.audioBackend())) {}

DriverSession::~DriverSession() {
    // The capture was made after the run had opened, so it is given up before the run closes. An
    // attached run is left open for its owner.
    _capture.reset();
    if (!_attached) {
        _run->close();
    }
}

bool DriverSession::start(std::string& error) {
    // The empty function hands over no scene, which leaves the first scene to the start given in
    // the options.
    return open({}, error);
}

bool DriverSession::isBadStart() const {
    return _run->failure() == GameRun::Failure::Usage;
}

bool DriverSession::startWithScene(ct::Scene* scene, std::string& error) {
    // The function copies this pointer, so the scene stays referenced for as long as the run keeps
    // the function, beyond the end of this method.
    ct::RefPtr<ct::Scene> keep(scene);
    return open([keep] { return keep.get(); }, error);
}

bool DriverSession::open(std::function<ct::Scene*()> firstScene, std::string& error) {
    // Made before the run opens, so that the recorder is already in place while the game launches.
    _log = std::make_unique<LogRecorder>();

    // One load after another: the calls are written down in the order the game asks.
    auto audio = std::make_unique<ct::RecordingAudioBackend>();
    audio->setLoadThreads(1);
    audio->setCheckSoundHeaders(true);  // a file that is no sound fails, as in a window
    // A plain pointer kept for the audio command; the backend itself moves into the run's options
    // further down and belongs to the run from then on.
    _audio = audio.get();

    GameRun::Options run;
    run.resourceDirectory = _options.resourceDirectory;
    run.storePath = _options.storePath;
    // Virtual from the start, so that time stands still between commands.
    if (_options.time) {
        run.clock = *_options.time;
    } else {
        using namespace std::chrono;
        // Seconds since the epoch with their fraction, as the duration counts in double: 1500 ms
        // would give 1.5. The clock is read once here and serves as the starting point.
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
    // The callback and the hook it sets both hold `this`, so the session must stay at its address
    // while the run can call them.
    run.servicesOpened = [this] {
        _run->driverJavaSide()->setOnCall([this](const ct::RecordingStaticMethodBackend::Call&) {
            // One entry per recorded call, in the order of the calls: java() pairs the two lists
            // by index, so nothing else may add to or remove from this one.
            _javaFrames.push_back(ct::SceneManager::getInstance()->getTotalFrames());
        });
        _audio->clearCalls();  // the volumes handed over: the driver's doing, not the game's
    };
    if (!_run->open(std::move(run), error)) {
        // The backend went into the run with the options and may be gone after a failed open, so
        // the pointer to it is dropped.
        _audio = nullptr;
        return false;
    }
    _capture = std::make_unique<FrameCapture>(_options.frameWidth, _options.frameHeight);
    return true;
}

std::string DriverSession::handle(std::string_view line) {
    // Text with Windows line ends, split at the newline, leaves a carriage return at the end of
    // each line.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    Json json;
    try {
        // The parse error is caught first because it derives from the library's general exception;
        // the other way round the second handler would take both.
        json = Json::parse(line);
    } catch (const Json::parse_error& e) {
        return errorAnswer("The line is not JSON (" + exceptionDetail(e) + ").");
    } catch (const Json::exception& e) {
        // A number beyond a double (1e400) is well-formed JSON that no double holds.
        return errorAnswer("A number on the line is out of range (" + exceptionDetail(e) + ").");
    }
    // A line such as 5 or [1] is valid JSON but has no fields to look up.
    if (!json.is_object()) {
        return errorAnswer("A command is a JSON object such as {\"cmd\":\"info\"}.");
    }
    const auto cmd = json.find("cmd");
    if (cmd == json.end() || !cmd->is_string()) {
        return errorAnswer("The command has no \"cmd\" string.");
    }
    // A reference into the parsed object, which lives until handle() returns.
    const std::string& name = cmd->get_ref<const std::string&>();
    // Checked before the table, so in an attached session a name that no command has gets this
    // answer too, with the list of what can be asked.
    if (_attached &&
        std::find(std::begin(kQueries), std::end(kQueries), name) == std::end(kQueries)) {
        std::string queries;
        for (const std::string_view query : kQueries) {
            queries += (queries.empty() ? "" : ", ") + std::string(query);
        }
        return errorAnswer("Here the game runs on its own: only queries are answered (" + queries +
                           "), not '" + name + "'.");
    }
    for (const auto& [command, handler] : kCommands) {
        if (command == name) {
            try {
                // A RequestError already holds a sentence for the user and goes out as it is,
                // while an error of the JSON library gets an introduction. Exceptions of other
                // kinds are not caught and leave handle().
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
    // During a fade the tree is that of the scene on display, so that paths and boxes belong to
    // what a picture would show. When the transition names no shown scene, the transition itself
    // is the root. The result is null when no scene runs.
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
    return _run->runFrames(frames);
}

namespace {

// What every command that runs frames answers: the frames it ran and the time now.
void writeTime(Answer& answer, uint64_t frames) {
    // Reads the time as it is now, so the frames must have run before this is called. "ended" is
    // written only once the game has asked to end; a script takes its absence as still running.
    const ct::SceneManager* manager = ct::SceneManager::getInstance();
    answer.field("frames").integer(static_cast<int64_t>(frames));
    answer.field("time").real(roundedSeconds(manager->getTotalTime()));
    if (manager->isEndRequested()) {
        answer.field("ended").boolean(true);
    }
}

std::string timeAnswer(uint64_t frames) {
    Answer answer;
    writeTime(answer, frames);
    return answer.done();
}

}  // namespace

std::string DriverSession::advance(const Request& request) {
    const double seconds = request.number("seconds");
    // Written as a negated comparison so that a NaN would be refused along with negative numbers.
    // Zero is allowed.
    if (!(seconds >= 0) || seconds > kMaxAdvanceSeconds) {
        throw RequestError("'seconds' must be from 0 to 86400.");
    }
    // The count answered is the one runFrames returns, which falls short of the request when the
    // game ends on the way.
    return timeAnswer(runFrames(ct::framesFor(seconds)));
}

std::string DriverSession::touch(const Request& request) {
    static constexpr std::pair<std::string_view, ct::TouchPhase> kPhases[] = {
        {"began", ct::TouchPhase::Began},
        {"moved", ct::TouchPhase::Moved},
        {"ended", ct::TouchPhase::Ended},
        {"cancelled", ct::TouchPhase::Cancelled},
    };
    const std::string phaseName = request.string("phase");
    const float x = request.coordinate("x");
    const float y = request.coordinate("y");
    const int id = request.integer("id", 0);
    // A phase name that matches no row falls out of the loop to the error at the end, before any
    // touch is queued or any id is changed.
    for (const auto& [name, phase] : kPhases) {
        if (name != phaseName) {
            continue;
        }
        // The engine drops the rest of a gesture that never began; a script means something else.
        if (phase == ct::TouchPhase::Began) {
            // Ids are tracked from began to ended or cancelled, and moved leaves them as they are.
            // After began, moved and ended for id 3, another moved for 3 is refused until a new
            // began.
            _activeTouches.insert(id);
        } else if (!_activeTouches.contains(id)) {
            throw RequestError("Touch " + std::to_string(id) +
                               " has not begun: send phase began first.");
        } else if (phase != ct::TouchPhase::Moved) {
            _activeTouches.erase(id);
        }
        ct::SceneManager::getInstance()->queueTouch(phase, id, ct::Vec2(x, y));
        // A frame runs for each touch command, so a gesture of began, moved and ended takes three
        // frames.
        return timeAnswer(runFrames(1));
    }
    throw RequestError("'phase' must be began, moved, ended or cancelled.");
}

// Press and release go into separate frames, so a tap takes two of them. The count comes from the
// manager's own total and is lower when the run stops early.
uint64_t DriverSession::tapAt(float x, float y, int id) {
    ct::SceneManager* manager = ct::SceneManager::getInstance();
    const uint64_t before = manager->getTotalFrames();
    manager->queueTouch(ct::TouchPhase::Began, id, ct::Vec2(x, y));
    runFrames(1);
    manager->queueTouch(ct::TouchPhase::Ended, id, ct::Vec2(x, y));
    // The release also ends a gesture that a touch command began with the same id; a later moved
    // for that id is then refused until it begins again.
    _activeTouches.erase(id);
    runFrames(1);
    return manager->getTotalFrames() - before;
}

std::string DriverSession::tap(const Request& request) {
    const float x = request.coordinate("x");
    const float y = request.coordinate("y");
    const int id = request.integer("id", 0);
    return timeAnswer(tapAt(x, y, id));
}

std::string DriverSession::tree(const Request&) {
    ct::Node& root = requireRoot();
    std::string out;
    // Room for the last answer plus an eighth and 64 bytes, to spare the string from growing step
    // by step: after an answer of 8000 bytes it reserves 9064.
    out.reserve(_treeAnswerSize + _treeAnswerSize / 8 + 64);  // the tree changes little
    Writer writer(out);
    writer.beginObject().key("ok").boolean(true).key("scene");
    // The tree is written straight into the answer's text, as the value of the "scene" key just
    // opened.
    _inspector->writeTree(root, ct::SceneManager::getInstance()->getEventDispatcher()->isEnabled(),
                          writer.raw());
    writer.endObject();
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
    Answer answer;
    Writer& nodes = answer.field("nodes").beginArray();
    _inspector->walk(root, [&](const InspectedNode& node) {
        // When both name and type are given, a node must match both. Hidden nodes are listed as
        // well, unlike in tap_node, which takes only shown ones.
        if ((!byName || node.node->getName() == name) &&
            (!byType || _inspector->typeName(*node.node) == type)) {
            _inspector->writeNode(node, touchEnabled, nodes.raw());
        }
        return true;
    });
    nodes.endArray();
    return answer.done();
}

std::string DriverSession::tapNode(const Request& request) {
    ct::Node& root = requireRoot();
    // The box and the path are copied out of the tree here, because the tap runs frames in which
    // the game may remove the node.
    ct::Rect box;
    std::string path;
    // A path names one node and wins over a name; 'name' and 'index' are then not read at all.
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
        // Kept apart from the value, since an index left out and an index of 0 both read as 0 but
        // are treated differently when several nodes match.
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
                // The index counts shown nodes only: of three nodes with the name where the second
                // is hidden, index 1 picks the third. Counting goes on after the hit, because the
                // messages below need the full number.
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
        // Without an index the first shown node was picked above, but with more than one the
        // choice would be a guess, so the request is refused.
        if (!indexed && shown > 1) {
            throw RequestError(std::to_string(shown) + " shown nodes are named '" + name +
                               "': give 'index' (0 to " + std::to_string(shown - 1) + ").");
        }
        // Covers a negative index too, which equals no count and so finds nothing.
        if (!found) {
            throw RequestError("'index' must be from 0 to " + std::to_string(shown - 1) + ": " +
                               std::to_string(shown) + " shown nodes are named '" + name + "'.");
        }
    }
    // The tap goes to the middle of the box as an ordinary touch, so a node lying over that point
    // may take it instead of the one named.
    const float x = box.getMidX();
    const float y = box.getMidY();
    Answer answer;
    // The tap runs while the arguments are evaluated, so the time written is the one after it.
    writeTime(answer, tapAt(x, y, 0));
    answer.field("path").string(path);
    answer.field("x").number(x);
    answer.field("y").number(y);
    return answer.done();
}

std::string DriverSession::store(const Request&) {
    Answer answer;
    Writer& store = answer.field("store").beginObject();
    for (const auto& entry : ct::KeyValueStore::getInstance()->entries()) {  // sorted by key
        appendStoreValue(store.key(entry.key).raw(), entry);
    }
    store.endObject();
    return answer.done();
}

std::string DriverSession::storeSet(const Request& request) {
    const std::string key = request.string("key");
    if (key.empty()) {
        throw RequestError("'key' must not be empty.");
    }
    const Json& value = request.field("value", "a bool, integer, number or string");
    const auto type = storeTypeOf(value);
    if (!type) {
        throw RequestError("'value' must be a bool, integer, number or string.");
    }
    // An integer such as 3000000000 has a type but no stored form in 32 bits, and is refused here
    // before the store is touched.
    const auto stored = storeValueOf(*type, value);
    if (!stored) {  // only a number can miss its own type: by its size
        throw RequestError(*type == ct::KeyValueStore::Type::Integer
                               ? "An integer 'value' must fit in 32 bits."
                               : "A number 'value' must fit in a float (up to 3.4e38).");
    }
    if (!ct::KeyValueStore::getInstance()->setValueForKey(key, *type, *stored)) {
        throw RequestError("The store could not write '" + key + "'.");
    }
    // Comes after the successful write, so a value the store turned down does not enter the
    // recording. There is no recorder when the run is not being recorded.
    if (InputRecorder* recorder = _run->recorder()) {
        // As the store holds it, so that the replay writes the same.
        if (const auto entry = ct::KeyValueStore::getInstance()->getEntry(key)) {
            recorder->recordStoreSet(*entry);
        }
    }
    return okAnswer();
}

std::string DriverSession::java(const Request&) {
    Answer answer;
    Writer& calls = answer.field("calls").beginArray();
    // One writer for both Java sides, so the answer has the same fields whichever of them the run
    // has. With neither, the list is empty.
    const auto write = [&](std::string_view className, std::string_view method,
                           std::string_view signature, const std::vector<ct::JavaValue>& args,
                           uint64_t frame) {
        calls.beginObject().key("method").string(method).key("args").beginArray();
        for (const auto& arg : args) {
            writeJavaValue(calls, arg);
        }
        calls.endArray().key("frame").integer(static_cast<int64_t>(frame));
        calls.key("class").string(className).key("signature").string(signature);
        calls.endObject();
    };
    if (const auto* recording = _run->driverJavaSide()) {
        const auto& recorded = recording->getCalls();
        for (size_t i = 0; i < recorded.size(); ++i) {
            const auto& call = recorded[i];
            // Only a session that opened its run fills _javaFrames; in an attached one the list
            // stays empty and such calls are answered with frame 0.
            write(call.className, call.methodName, call.descriptor, call.arguments,
                  i < _javaFrames.size() ? _javaFrames[i] : 0);
        }
    } else if (const DesktopJavaSide* desktop = _run->desktopJavaSide()) {
        for (const auto& call : desktop->getCalls()) {
            write(call.className, call.methodName, call.descriptor, call.arguments, call.frame);
        }
    }
    calls.endArray();
    return answer.done();
}

std::string DriverSession::javaConfirm(const Request&) {
    // The Java side is there without a check because this command is not among the queries, so the
    // session opened the run itself and asked for the driver's side. The game's method is called
    // at once and no frame runs; what it sets going needs an advance.
    if (!_run->driverJavaSide()->callNative(JniBriage::kClassName,
                                            JniBriage::kConfirmNative.name)) {
        throw RequestError("The game has no native CallFun for the Java side to call.");
    }
    return okAnswer();
}

std::string DriverSession::javaReward(const Request&) {
    if (!_run->driverJavaSide()->callNative(JniBriage::kClassName, JniBriage::kRewardNative.name)) {
        throw RequestError("The game has no native AddItem for the Java side to call.");
    }
    return okAnswer();
}

std::string DriverSession::audio(const Request&) {
    if (_audio == nullptr) {
        throw RequestError("This run keeps no record of its audio calls.");
    }
    // Files under the resource directory are named relative to it: with "res", "res/sound/a.ogg"
    // becomes "sound/a.ogg". The added slash keeps "res2/a.ogg" from matching, and a file
    // elsewhere keeps its full path.
    std::string prefix = ct::FileSearch::getInstance()->getResourceDirectory();
    if (!prefix.empty() && prefix.back() != '/') {
        prefix += '/';
    }
    Answer answer;
    Writer& calls = answer.field("calls").beginArray();
    for (const auto& call : _audio->getCalls()) {
        const std::string_view file = call.file;
        calls.beginObject().key("op").string(call.op);
        calls.key("file").string(file.starts_with(prefix) ? file.substr(prefix.size()) : file);
        // Only the values that mean something for the operation are written; an operation not
        // listed here has just its name and file.
        if (call.op == "playEffect") {
            calls.key("loop").boolean(call.loop);
            calls.key("pitch").real(call.pitch);
            calls.key("pan").real(call.pan);
            calls.key("gain").real(call.gain);
        } else if (call.op == "playMusic") {
            calls.key("loop").boolean(call.loop);
        } else if (call.op == "setMusicVolume" || call.op == "setEffectsVolume") {
            calls.key("volume").real(call.volume);
        } else if (call.op == "loadEffect" || call.op == "loadMusic") {
            calls.key("loaded").boolean(call.loaded);
        }
        calls.endObject();
    }
    calls.endArray();
    return answer.done();
}

std::string DriverSession::alerts(const Request&) {
    // The alerts are kept either by the run's own recorder or by the desktop Java side, so a run
    // without the first must have the second.
    const std::vector<ct::NativeAlert>& shown = _run->alerts() != nullptr
                                                    ? _run->alerts()->getAlerts()
                                                    : _run->desktopJavaSide()->getAlerts();
    Answer answer;
    Writer& alerts = answer.field("alerts").beginArray();
    for (const ct::NativeAlert& alert : shown) {
        alerts.beginObject().key("title").string(alert.title);
        alerts.key("message").string(alert.message).endObject();
    }
    alerts.endArray();
    return answer.done();
}

std::string DriverSession::urls(const Request&) {
    Answer answer;
    Writer& urls = answer.field("urls").beginArray();
    for (const std::string& url : _run->openedURLs()) {
        urls.string(url);
    }
    urls.endArray();
    return answer.done();
}

std::string DriverSession::log(const Request&) {
    Answer answer;
    Writer& lines = answer.field("lines").beginArray();
    for (const auto& line : _log->take()) {
        lines.string(line.text);
    }
    lines.endArray();
    return answer.done();
}

std::string DriverSession::screenshot(const Request& request) {
    const std::string path = request.string("path");
    if (path.empty()) {
        throw RequestError("'path' must not be empty.");
    }
    std::string error;
    // The capture exists once open() has succeeded. When saving fails, its own sentence becomes
    // the error answer.
    if (!_capture->save(path, error)) {
        throw RequestError(error);
    }
    Answer answer;
    answer.field("path").string(path);
    return answer.done();
}

std::string DriverSession::info(const Request&) {
    const ct::SceneManager* manager = ct::SceneManager::getInstance();
    Answer answer;
    answer.field("frames").integer(static_cast<int64_t>(manager->getTotalFrames()));
    answer.field("time").real(roundedSeconds(manager->getTotalTime()));
    answer.field("clock").real(roundedSeconds(ct::Clock::now()));
    writeSize(answer.field("frame_size"), manager->getFrameSize());
    writeSize(answer.field("design_size"), manager->getDesignResolutionSize());
    writeSize(answer.field("visible_size"), manager->getVisibleSize());
    // The game's class of the scene: a scene subclass itself, or else the first game class
    // among its children (FrontLayer under a plain scene).
    ct::Scene* scene = manager->getRunningScene();
    // Takes the scene being faded in, where tree and find take the one on display, so in the
    // middle of a fade the two can speak of different scenes.
    if (auto* transition = dynamic_cast<ct::TransitionFade*>(scene)) {
        scene = transition->getIncomingScene();
    }
    if (scene == nullptr) {
        answer.field("scene").null();
    } else {
        answer.field("scene").string(_inspector->gameClassName(*scene));
    }
    answer.field("dispatcher").boolean(manager->getEventDispatcher()->isEnabled());
    answer.field("animating").boolean(manager->isAnimating());
    return answer.done();
}

std::string DriverSession::quit(const Request&) {
    // Only sets the flag: this answer still goes out, and the run stays open until the destructor
    // closes it.
    _quit = true;
    return okAnswer();
}

}  // namespace chronotap
