#pragma once
// Record and replay: what came in from outside during a run (touches, the Java side's answers,
// a driver's store edits), one JSON object per line, so that a headless replay on virtual time
// reproduces the run frame for frame. The format is in docs/driver.md.

#include <cstdint>
#include <cstdio>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ct/base/geometry.h"
#include "ct/events/touch.h"
#include "ct/storage/key_value_store.h"
#include "driver_options.h"

namespace chronotap {

inline constexpr int kRecordingFormat = 1;

// A hash of the sources this program was built from: recordings of other builds are refused.
[[nodiscard]] const char* buildId();

struct RecordingHeader {
    // Who answered the Java side: the runner's in-window overlays (their buttons are touches,
    // so replay presses them again and checks the answers come at the recorded frames), or the
    // driver's recorder (answers come only from the script, so replay delivers them).
    enum class JavaSide { Desktop, Driver };

    std::string build = buildId();
    int format = kRecordingFormat;
    double clock = 0;  // the clock's current time at the first frame
    int frameWidth = 720;
    int frameHeight = 1280;
    DriverStart start;
    // The store before the first frame; empty: fresh.
    std::vector<ct::KeyValueStore::Entry> store;
    JavaSide javaSide = JavaSide::Desktop;
};

struct RecordedEvent {
    enum class Kind { Touch, Native, StoreSet };

    int line = 0;        // in the recording file, for messages
    uint64_t frame = 0;  // the frame it enters (queued before it, or called during it)
    Kind kind = Kind::Touch;
    ct::TouchPhase phase = ct::TouchPhase::Began;
    int id = 0;
    ct::Vec2 location;   // design points
    std::string native;  // "CallFun" or "AddItem"
    ct::KeyValueStore::Entry entry;
};

struct Recording {
    RecordingHeader header;
    std::vector<RecordedEvent> events;  // in frame order
    std::optional<uint64_t> frames;     // from the end line; absent when the run was cut short
    // The last line when it is cut short (the run killed while writing it), left out; else 0.
    int droppedLine = 0;
};

// The whole file, checked before anything runs. Empty, with "FILE:LINE: what" in `error`, for
// an unreadable file, another build or format, or a bad line. A last line that is not JSON is
// the one a killed run was writing: it is left out (`droppedLine`), and the rest is read.
[[nodiscard]] std::optional<Recording> parseRecording(std::istream& in, const std::string& name,
                                                      std::string& error);
[[nodiscard]] std::optional<Recording> loadRecording(const std::string& path, std::string& error);

// Writes a recording while it lives: the header at once, then every touch queued in the scene
// manager and every native called through the static-method lookup, each line flushed so a
// run that dies leaves what it had. One at a time.
class InputRecorder {
  public:
    // The store in `header` is taken from the open store now. Null, with the reason in `error`,
    // when the file cannot be written.
    [[nodiscard]] static std::unique_ptr<InputRecorder> start(const std::string& path,
                                                              RecordingHeader header,
                                                              std::string& error);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    [[nodiscard]] const std::string& path() const { return _path; }
    // A store edit from outside the game (the driver's store_set).
    void recordStoreSet(const ct::KeyValueStore::Entry& entry);
    // The end line with the frames run; the destructor writes it when this was not called.
    void finish();

  private:
    InputRecorder(std::FILE* file, std::string path);
    void writeLine(const std::string& line);

    std::FILE* _file;
    std::string _path;
    bool _finished = false;
};

// How many recordings of windowed sessions are kept beside a store.
inline constexpr size_t kFlightRecordingsKept = 20;

// Where a windowed session records itself: "recordings" beside the store file, one file per
// session named by its start time (UTC, so that names sort in time), the oldest removed so
// that with this one kFlightRecordingsKept remain. Empty, with nothing recorded, for a store in
// memory or a folder that cannot be made.
[[nodiscard]] std::string flightRecordingPath(const std::string& storePath);

}  // namespace chronotap
