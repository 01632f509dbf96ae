/*
 * Writes a run's outside input as one JSON object per line, and reads such a file back into a
 * Recording. For writing, InputRecorder::start puts down the header and hooks observers into the
 * scene manager and the static-method lookup; finish() unhooks them and adds the end line. For
 * reading, parseRecording passes the first line to parseHeader and the input lines to parseEvent,
 * whose field helpers throw LineError, and turns that into one message. Both sides must agree on
 * the key names. flightRecordingPath stands apart: it picks a file name and removes old
 * recordings.
 */
#include "driver_recording.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "ct/platform/scene_manager.h"
#include "ct/platform/static_method_lookup.h"
#include "driver_json.h"

namespace chronotap {
namespace {

using Json = nlohmann::ordered_json;
using json_text::Writer;

// Used by phaseName for writing and by parseEvent for reading, so a phase is spelled the same both
// ways.
constexpr std::array<std::pair<std::string_view, ct::TouchPhase>, 4> kPhases{{
    {"began", ct::TouchPhase::Began},
    {"moved", ct::TouchPhase::Moved},
    {"ended", ct::TouchPhase::Ended},
    {"cancelled", ct::TouchPhase::Cancelled},
}};
// parseEvent compares with these two by index, so a third name needs a change there as well.
constexpr std::array<std::string_view, 2> kNatives{"CallFun", "AddItem"};

std::string_view phaseName(ct::TouchPhase phase) {
    for (const auto& [name, value] : kPhases) {
        if (value == phase) {
            return name;
        }
    }
    return "began";
}

// The inverse of parseDriverStart, through which parseHeader reads this text back; the prefixes
// must stay the same in both.
std::string startText(const DriverStart& start) {
    switch (start.kind) {
        case DriverStart::Kind::Launch:
            return "launch";
        case DriverStart::Kind::World:
            return "world:" + start.argument;
        case DriverStart::Kind::Level:
            return "level:" + start.argument;
    }
    return "launch";
}

// A problem with one line of the recording; caught once, with the line number added.
struct LineError {
    std::string what;
};

// The kind serves only the message: a missing clock gives no "clock" (a number). The reference
// points into the object and is valid only as long as that object is.
const Json& field(const Json& object, const char* name, const char* kind) {
    const auto it = object.find(name);
    if (it == object.end()) {
        throw LineError{std::string("no \"") + name + "\" (" + kind + ")"};
    }
    return *it;
}

// A year of play at 60 frames a second: a recording's frame beyond it would replay for ever.
constexpr int64_t kMostFrames = int64_t{60} * 60 * 60 * 24 * 366;

int64_t integerField(const Json& object, const char* name, int64_t low, int64_t high) {
    const Json& value = field(object, name, "an integer");
    // The type test comes before get, so 3.0 and "3" are refused instead of converted. An unsigned
    // value beyond int64_t comes out of get as negative and so fails the low bound of 0 that each
    // caller passes.
    if (!value.is_number_integer() || value.get<int64_t>() < low || value.get<int64_t>() > high) {
        throw LineError{std::string("\"") + name + "\" must be an integer from " +
                        std::to_string(low) + " to " + std::to_string(high) + ", not " +
                        value.dump()};
    }
    return value.get<int64_t>();
}

double numberField(const Json& object, const char* name, double low, double high,
                   const char* range) {
    const Json& value = field(object, name, "a number");
    // Integers are accepted here too. The range text is only for the message and must be kept in
    // step with low and high.
    if (!value.is_number() || !(value.get<double>() >= low && value.get<double>() <= high)) {
        throw LineError{std::string("\"") + name + "\" must be a number from " + range + ", not " +
                        value.dump()};
    }
    return value.get<double>();
}

// A design point's coordinate, which the engine holds as a float.
float coordinateField(const Json& object, const char* name) {
    // The bound keeps the cast defined: converting a double beyond the range of float is undefined
    // behaviour.
    constexpr double kFloat = std::numeric_limits<float>::max();
    return static_cast<float>(numberField(object, name, -kFloat, kFloat, "-3.4e38 to 3.4e38"));
}

// Returns a reference into the JSON value, without a copy, so callers may use it only while that
// value lives.
const std::string& stringField(const Json& object, const char* name) {
    const Json& value = field(object, name, "a string");
    if (!value.is_string()) {
        throw LineError{std::string("\"") + name + "\" must be a string, not " + value.dump()};
    }
    return value.get_ref<const std::string&>();
}

ct::KeyValueStore::Entry parseEntry(const Json& json) {
    if (!json.is_object()) {
        throw LineError{"a store entry must be an object {\"key\", \"type\", \"value\"}"};
    }
    ct::KeyValueStore::Entry entry;
    entry.key = stringField(json, "key");
    if (entry.key.empty()) {
        throw LineError{"a store entry's \"key\" must not be empty"};
    }
    const std::string& typeName = stringField(json, "type");
    // The type is settled before the value is looked at, since storeValueOf needs it to read the
    // value.
    const auto type = ct::parseStoreType(typeName);
    if (!type) {
        throw LineError{"store key '" + entry.key + "': unknown type '" + typeName + "'"};
    }
    entry.type = *type;
    const Json& value = field(json, "value", "the stored value");
    auto stored = storeValueOf(*type, value);
    if (!stored) {
        throw LineError{"store key '" + entry.key + "': " + value.dump() + " is not a " + typeName};
    }
    entry.value = std::move(*stored);
    return entry;
}

RecordingHeader parseHeader(const Json& json) {
    if (!json.is_object() || !json.contains("chronotap_recording")) {
        throw LineError{
            "not a chronotap recording (the first line has no \"chronotap_recording\")"};
    }
    RecordingHeader header;
    // Format and build are checked ahead of the other fields, so a recording from another build is
    // refused for that reason and not for some field that happens to differ.
    const Json& format = json["chronotap_recording"];
    if (!format.is_number_integer() || format.get<int64_t>() != kRecordingFormat) {
        throw LineError{"recorded in format " + format.dump() + "; this build reads format " +
                        std::to_string(kRecordingFormat)};
    }
    header.build = stringField(json, "build");
    if (header.build != buildId()) {
        throw LineError{"recorded by another build (" + header.build + "); this is build " +
                        buildId() +
                        ", and a replay reproduces a run only on the build that made it"};
    }
    header.clock = numberField(json, "clock", 0, kMaxClockSeconds, "0 to 1e12");
    const Json& size = field(json, "frame_size", "[width, height]");
    // The order of the tests matters: array and size before indexing, integer type before get.
    // Reading 64 bits keeps a large number from wrapping into range, as 4294968016 would become
    // 720 in a 32-bit int.
    if (!size.is_array() || size.size() != 2 || !size[0].is_number_integer() ||
        !size[1].is_number_integer() || size[0].get<int64_t>() <= 0 ||
        size[1].get<int64_t>() <= 0 || size[0].get<int64_t>() > 16384 ||
        size[1].get<int64_t>() > 16384) {
        throw LineError{"\"frame_size\" must be [width, height] in pixels, not " + size.dump()};
    }
    header.frameWidth = size[0].get<int>();
    header.frameHeight = size[1].get<int>();
    const std::string& start = stringField(json, "start");
    const auto parsedStart = parseDriverStart(start);
    if (!parsedStart) {
        throw LineError{"\"start\" must be launch, world:FILE or level:NAME, not '" + start + "'"};
    }
    header.start = *parsedStart;
    const Json& store = field(json, "store", "\"fresh\" or a list of entries");
    // An empty list is accepted and means the same as "fresh": header.store stays empty in both
    // cases.
    if (store.is_array()) {
        for (const Json& entry : store) {
            header.store.push_back(parseEntry(entry));
        }
    } else if (store != "fresh") {
        throw LineError{"\"store\" must be \"fresh\" or a list of entries, not " + store.dump()};
    }
    const std::string& java = stringField(json, "java");
    if (java == "desktop") {
        header.javaSide = RecordingHeader::JavaSide::Desktop;
    } else if (java == "driver") {
        header.javaSide = RecordingHeader::JavaSide::Driver;
    } else {
        throw LineError{"\"java\" must be desktop or driver, not '" + java + "'"};
    }
    return header;
}

// The key that is present decides the kind, tried in the order touch, native, store_set. The line
// and frame are left for parseRecording to fill in.
RecordedEvent parseEvent(const Json& json) {
    RecordedEvent event;
    if (json.contains("touch")) {
        event.kind = RecordedEvent::Kind::Touch;
        const std::string& phase = stringField(json, "touch");
        bool known = false;
        for (const auto& [name, value] : kPhases) {
            if (name == phase) {
                event.phase = value;
                known = true;
            }
        }
        if (!known) {
            throw LineError{"\"touch\" must be began, moved, ended or cancelled, not '" + phase +
                            "'"};
        }
        event.id = static_cast<int>(integerField(json, "id", 0, std::numeric_limits<int>::max()));
        event.location = ct::Vec2(coordinateField(json, "x"), coordinateField(json, "y"));
    } else if (json.contains("native")) {
        event.kind = RecordedEvent::Kind::Native;
        event.native = stringField(json, "native");
        if (event.native != kNatives[0] && event.native != kNatives[1]) {
            throw LineError{"\"native\" must be CallFun or AddItem, not '" + event.native + "'"};
        }
    } else if (json.contains("store_set")) {
        event.kind = RecordedEvent::Kind::StoreSet;
        event.entry = parseEntry(json["store_set"]);
    } else {
        throw LineError{"a line must hold a touch, a native, a store_set or the end"};
    }
    return event;
}

}  // namespace

std::optional<Recording> parseRecording(std::istream& in, const std::string& name,
                                        std::string& error) {
    Recording recording;
    std::string text;
    int line = 0;
    bool ended = false;
    try {
        while (std::getline(in, text)) {
            // Counted before anything below can throw, so the message names the line at fault.
            ++line;
            // getline removes only the '\n', so a file with CRLF line ends would keep a '\r' on
            // each line.
            if (!text.empty() && text.back() == '\r') {
                text.pop_back();
            }
            // Tested before parsing, so even a blank line after the end is refused. The newline
            // that closes the end line itself yields no further line.
            if (ended) {
                throw LineError{"nothing may follow the end line"};
            }
            Json json;
            try {
                json = Json::parse(text);
            } catch (const Json::parse_error&) {
                // The line being written when the run was killed: what came before is whole.
                if (line > 1 && in.peek() == std::istream::traits_type::eof()) {
                    recording.droppedLine = line;
                    break;
                }
                throw LineError{"not a JSON object"};
            } catch (const Json::exception&) {
                // What remains here is a number such as 1e999, which the library reports as
                // out_of_range and not as parse_error. Both derive from Json::exception, so the
                // handler for parse_error must stand first.
                throw LineError{"a number is out of range (beyond a double)"};
            }
            if (line == 1) {
                // parseHeader checks for an object itself, so a first line of another type is
                // reported as no recording at all.
                recording.header = parseHeader(json);
                continue;
            }
            if (!json.is_object()) {
                throw LineError{"not a JSON object"};
            }
            // The frame of the input before, or 0 at first. Frames may repeat but not fall, since
            // several inputs can enter one frame: 5, 5, 9 is accepted, while 5, 9, 7 stops at 7.
            const uint64_t last = recording.events.empty() ? 0 : recording.events.back().frame;
            if (json.contains("end")) {
                const auto frames = integerField(json, "end", 0, kMostFrames);
                // An end equal to the last input's frame is accepted; only a smaller one is
                // refused.
                if (!recording.events.empty() && static_cast<uint64_t>(frames) < last) {
                    throw LineError{"the end (" + std::to_string(frames) +
                                    " frames) comes before the last input, in frame " +
                                    std::to_string(last)};
                }
                recording.frames = static_cast<uint64_t>(frames);
                ended = true;
                continue;
            }
            RecordedEvent event = parseEvent(json);
            event.line = line;
            event.frame = static_cast<uint64_t>(integerField(json, "frame", 0, kMostFrames));
            if (event.frame < last) {
                throw LineError{"frame " + std::to_string(event.frame) + " comes after frame " +
                                std::to_string(last)};
            }
            recording.events.push_back(std::move(event));
        }
        if (line == 0) {
            throw LineError{"empty: a recording starts with its header line"};
        }
    } catch (const LineError& e) {
        error = name + ":" + std::to_string(line == 0 ? 1 : line) + ": " + e.what;
        return std::nullopt;
    }
    return recording;
}

std::optional<Recording> loadRecording(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": the recording cannot be read";
        return std::nullopt;
    }
    return parseRecording(in, path, error);
}

std::unique_ptr<InputRecorder> InputRecorder::start(const std::string& path, RecordingHeader header,
                                                    std::string& error) {
    // Mode "w" empties a file that already exists at this path.
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        error = "the recording '" + path + "' cannot be written";
        return nullptr;
    }
    // Owned from here on, so the file is closed if anything below throws. Plain new is used
    // because make_unique cannot reach the private constructor.
    std::unique_ptr<InputRecorder> recorder(new InputRecorder(file, path));
    std::string line;
    Writer writer(line);
    writer.beginObject().key("chronotap_recording").integer(header.format);
    writer.key("build").string(header.build).key("clock").real(header.clock);
    writer.key("frame_size").beginArray().integer(header.frameWidth).integer(header.frameHeight);
    writer.endArray().key("start").string(startText(header.start)).key("store");
    // Read from the live store, not from header.store, so start() must run once the store is open
    // and before the run changes it; otherwise a replay would begin from another state.
    const auto entries = ct::KeyValueStore::getInstance()->entries();
    if (entries.empty()) {
        writer.string("fresh");
    } else {
        writer.beginArray();
        for (const auto& entry : entries) {
            writeStoreEntry(writer, entry);
        }
        writer.endArray();
    }
    writer.key("java").string(header.javaSide == RecordingHeader::JavaSide::Desktop ? "desktop"
                                                                                    : "driver");
    writer.endObject();
    recorder->writeLine(line);

    // Both observers hold a raw pointer to the recorder. finish() clears them, and the destructor
    // calls it before the file is closed.
    ct::SceneManager::getInstance()->setTouchObserver(
        [self = recorder.get()](ct::TouchPhase phase, int id, const ct::Vec2& location) {
            // A touch is queued ahead of the frame that takes it in, so its number comes from
            // getInputFrame(); a native is called during a frame and uses getTotalFrames(). Lines
            // are written as they come, and parseRecording relies on their frames never falling.
            const auto frame = ct::SceneManager::getInstance()->getInputFrame();
            std::string line;
            Writer writer(line);
            writer.beginObject().key("frame").integer(static_cast<int64_t>(frame));
            writer.key("touch").string(phaseName(phase)).key("id").integer(id);
            writer.key("x").real(location.x).key("y").real(location.y).endObject();
            self->writeLine(line);
        });
    ct::StaticMethodLookup::setNativeCallObserver(
        [self = recorder.get()](std::string_view, std::string_view method) {
            const auto frame = ct::SceneManager::getInstance()->getTotalFrames();
            std::string line;
            Writer writer(line);
            writer.beginObject().key("frame").integer(static_cast<int64_t>(frame));
            writer.key("native").string(method).endObject();
            self->writeLine(line);
        });
    return recorder;
}

InputRecorder::InputRecorder(std::FILE* file, std::string path)
    : _file(file), _path(std::move(path)) {}

InputRecorder::~InputRecorder() {
    // Must precede fclose, since it may still write the end line to _file.
    finish();
    std::fclose(_file);
}

void InputRecorder::recordStoreSet(const ct::KeyValueStore::Entry& entry) {
    const auto* manager = ct::SceneManager::peekInstance();
    // An edit made while there is no scene manager is put in frame 0, the lowest frame
    // parseRecording accepts.
    const uint64_t frame = manager != nullptr ? manager->getTotalFrames() : 0;
    std::string line;
    Writer writer(line);
    writer.beginObject().key("frame").integer(static_cast<int64_t>(frame)).key("store_set");
    writeStoreEntry(writer, entry);
    writer.endObject();
    writeLine(line);
}

void InputRecorder::finish() {
    if (_finished) {
        return;
    }
    // Makes a second call harmless, such as the destructor's after an explicit finish(): a second
    // end line would make parseRecording refuse the file.
    _finished = true;
    // The observers go before the end line is written, so that they cannot add input after it.
    ct::StaticMethodLookup::setNativeCallObserver({});
    ct::SceneManager* manager = ct::SceneManager::peekInstance();
    if (manager != nullptr) {
        manager->setTouchObserver({});
    }
    const uint64_t frames = manager != nullptr ? manager->getTotalFrames() : 0;
    std::string line;
    Writer(line).beginObject().key("end").integer(static_cast<int64_t>(frames)).endObject();
    writeLine(line);
}

// The text must hold no line break of its own, since the reader takes each line as one object.
// fflush hands the bytes to the system, where they outlast the death of the process.
void InputRecorder::writeLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), _file);
    std::fputc('\n', _file);
    std::fflush(_file);
}

std::string flightRecordingPath(const std::string& storePath) {
    namespace fs = std::filesystem;
    if (storePath.empty() || storePath == ":memory:") {
        return {};
    }
    // A store at "saves/a.db" gives "saves/recordings"; a bare "a.db" has no parent path and gives
    // "recordings" in the working directory.
    const fs::path folder = fs::path(storePath).parent_path() / "recordings";
    std::error_code error;
    // A folder that already exists is no error here.
    fs::create_directories(folder, error);
    if (error) {
        return {};
    }
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        // Each regular .jsonl file in the folder counts towards the limit, whatever its name;
        // files with other extensions are left alone.
        if (entry.path().extension() == ".jsonl" && entry.is_regular_file(error)) {
            kept.push_back(entry.path());
        }
    }
    std::sort(kept.begin(), kept.end());
    // Leaves room for the new recording: with 23 files, i runs from 0 to 3, four go and 19 remain,
    // so the new one makes 20. The addition avoids size() minus 20, which would wrap for a shorter
    // list.
    for (size_t i = 0; i + kFlightRecordingsKept <= kept.size(); ++i) {
        // A file that cannot be removed stays, and the session still gets its path.
        fs::remove(kept[i], error);
    }
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char name[64];
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // The zero-padded fields make the order of names the order of time, which the sort above
    // depends on to find the oldest. tm_year counts from 1900 and tm_mon from 0, hence the
    // additions. The process id tells apart two sessions that start in the same millisecond.
    std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d-%03d-%d.jsonl", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis), static_cast<int>(::getpid()));
    // Only the path is made here; the file itself appears when a recorder opens it.
    return (folder / name).string();
}

}  // namespace chronotap
