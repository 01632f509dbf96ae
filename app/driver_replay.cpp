/*
 * Runs the game offscreen from a recording's header and feeds it each recorded touch and store
 * write just before its frame. Which Java side the recording was made with decides the rest: for a
 * driver's recording the feed calls the recorded native methods itself, and for a desktop one the
 * Java side calls them again and AnswerCheck compares each call with the recorded order and frame.
 * The first mismatch stops the frames, and it or an early end of the game becomes exit status 1.
 */
#include "driver_replay.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "JniBriage.h"
#include "ct/platform/scene_manager.h"
#include "ct/platform/static_method_lookup.h"
#include "ct/sdl/sdl_platform.h"
#include "ct/storage/key_value_store.h"
#include "driver_capture.h"
#include "driver_recording.h"
#include "game_run.h"

namespace chronotap {
namespace {

// The recorded answers of the runner's Java side, checked as they come: its overlays answer
// again as their buttons are pressed again, and each answer must come in the frame the
// recording has it in. The first one that does not is the divergence.
class AnswerCheck {
  public:
    // `delivered`: the replay calls the recorded answers itself (a driver's recording).
    AnswerCheck(const Recording& recording, bool delivered) {
        if (delivered) {
            return;
        }
        for (const RecordedEvent& event : recording.events) {
            if (event.kind == RecordedEvent::Kind::Native) {
                // Points into the recording's own events, so the recording must outlive this
                // object and its events must not be moved or changed meanwhile.
                _expected.push_back(&event);
            }
        }
    }

    void called(std::string_view method, uint64_t frame) {
        if (!_divergence.empty()) {
            return;
        }
        // Only the front is compared, so order counts within a frame too: with A then B recorded
        // in frame 40, a B that comes first is a divergence even though its frame is right.
        if (!_expected.empty() && _expected.front()->native == method &&
            _expected.front()->frame == frame) {
            _expected.pop_front();
            return;
        }
        _divergence =
            "frame " + std::to_string(frame) + ": " + std::string(method) +
            " was called, where the recording has " +
            (_expected.empty() ? std::string("no further answer")
                               : _expected.front()->native + " in frame " +
                                     std::to_string(_expected.front()->frame) + " (line " +
                                     std::to_string(_expected.front()->line) + ")");
    }
    // Before frame `frame` runs: an answer due in an earlier one that has not come.
    void before(uint64_t frame) {
        // Strictly earlier, since an answer due in frame 40 may still come while frame 40 runs:
        // before(40) lets it pass and before(41) reports it.
        if (_divergence.empty() && !_expected.empty() && _expected.front()->frame < frame) {
            missing();
        }
    }
    // After the last frame: every answer left never came; the first is the divergence.
    void finish() {
        if (_divergence.empty() && !_expected.empty()) {
            missing();
        }
    }
    [[nodiscard]] const std::string& divergence() const { return _divergence; }

  private:
    void missing() {
        const RecordedEvent& due = *_expected.front();
        _divergence = "frame " + std::to_string(due.frame) + ": the recording has " + due.native +
                      " (line " + std::to_string(due.line) + "), which was not called";
    }

    std::deque<const RecordedEvent*> _expected;
    std::string _divergence;
};

}  // namespace

int runReplay(const ReplayOptions& options) {
    std::string error;
    const auto recording = loadRecording(options.recording, error);
    if (!recording) {
        std::fprintf(stderr, "chronotap: --replay: %s\n", error.c_str());
        return 2;
    }
    if (recording->droppedLine > 0) {
        std::fprintf(stderr,
                     "chronotap: --replay: %s:%d: the last line is cut short (the run stopped "
                     "while writing it); replaying up to line %d\n",
                     options.recording.c_str(), recording->droppedLine, recording->droppedLine - 1);
    }
    const RecordingHeader& header = recording->header;
    const bool deliversNatives = header.javaSide == RecordingHeader::JavaSide::Driver;

    GameRun::Options run;
    run.resourceDirectory = options.resourceDirectory;
    run.storePath = options.storePath;
    run.clock = header.clock;
    run.frameSize = {static_cast<float>(header.frameWidth), static_cast<float>(header.frameHeight)};
    run.display = GameRun::Display::Offscreen;
    run.javaSide = deliversNatives ? GameRun::JavaSide::Driver : GameRun::JavaSide::Desktop;
    run.start = header.start;
    run.storeEntries = header.store;
    GameRun game;
    if (!game.open(std::move(run), error)) {
        std::fprintf(stderr, "chronotap: --replay: %s\n", error.c_str());
        const bool refused = game.failure() == GameRun::Failure::Refused ||
                             game.failure() == GameRun::Failure::Store;
        return refused ? 2 : 1;
    }

    ct::SceneManager* manager = ct::SceneManager::getInstance();
    ct::KeyValueStore* store = ct::KeyValueStore::getInstance();
    AnswerCheck answers(*recording, deliversNatives);
    if (!deliversNatives) {
        // The frame is read at the moment of the call, to be held against the recorded one. The
        // lambda refers to locals of this function, so the observer has to be taken off again
        // before they go.
        ct::StaticMethodLookup::setNativeCallObserver(
            [&](std::string_view, std::string_view method) {
                answers.called(method, manager->getTotalFrames());
            });
    }
    const auto& events = recording->events;
    size_t next = 0;
    // The recorded input of each frame goes in just before it; a divergence stops the replay
    // at the frame after the one it happened in.
    const ct::FrameHook feed = [&](uint64_t frame) {
        answers.before(frame);
        if (!answers.divergence().empty()) {
            return false;
        }
        // The cursor moves on only for an exact match, so the events must be in frame order; an
        // event with an earlier frame would hold back those behind it.
        for (; next < events.size() && events[next].frame == frame; ++next) {
            const RecordedEvent& event = events[next];
            switch (event.kind) {
                case RecordedEvent::Kind::Touch:
                    manager->queueTouch(event.phase, event.id, event.location);
                    break;
                case RecordedEvent::Kind::Native:
                    // With the desktop Java side nothing is called here: the call has to come from
                    // that side, and making it here too would give the game the answer twice.
                    if (deliversNatives) {
                        ct::StaticMethodLookup::callNativeMethod(JniBriage::kClassName,
                                                                 event.native, "()V");
                    }
                    break;
                case RecordedEvent::Kind::StoreSet:
                    store->setValueForKey(event.entry.key, event.entry.type, event.entry.value);
                    break;
            }
        }
        return true;
    };
    // Without a recorded count the run goes through the last event's frame: an event in frame 119
    // makes 120 frames. The fallback is worked out even when a count exists, hence the check for
    // an empty list before back().
    const uint64_t frames =
        recording->frames.value_or(events.empty() ? 1 : events.back().frame + 1);
    const uint64_t ran = game.runFrames(frames, feed);
    // After an early end the answers still due were cut off with it, and the message about the
    // frame count below tells more.
    if (answers.divergence().empty() && ran == frames) {
        answers.finish();
    }
    ct::StaticMethodLookup::setNativeCallObserver({});
    int status = 0;
    // Tested before the frame count, because a divergence also makes the feed stop the run short
    // of its frames.
    if (!answers.divergence().empty()) {
        std::fprintf(stderr, "chronotap: --replay: %s: diverged at %s\n", options.recording.c_str(),
                     answers.divergence().c_str());
        status = 1;
    } else if (ran < frames) {
        std::fprintf(stderr,
                     "chronotap: --replay: %s: diverged: the game ended after %llu frames, where "
                     "the recording runs %llu\n",
                     options.recording.c_str(), static_cast<unsigned long long>(ran),
                     static_cast<unsigned long long>(frames));
        status = 1;
    }
    std::printf("chronotap: replayed %llu frames of %s%s\n", static_cast<unsigned long long>(ran),
                options.recording.c_str(), status == 0 ? "" : " (diverged)");
    if (!saveLastFrame(*game.sdlPlatform(), options.screenshot)) {
        status = 1;
    }
    return status;
}

}  // namespace chronotap
