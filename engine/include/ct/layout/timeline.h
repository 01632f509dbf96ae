#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ct/actions/action.h"
#include "ct/base/geometry.h"

namespace ct {

// What a key frame sets on its node.
enum class TimelineProperty { Position, Scale, Rotation, Opacity, Visible, Color, Picture };

struct KeyFrame {
    int frame = 0;
    // Position and scale use x, y; rotation and opacity x; colour x, y, z as red, green, blue;
    // visible `flag`; picture `text`.
    float x = 0, y = 0, z = 0;
    bool flag = true;
    std::string text;
    // false: hold this value until the next key frame (visible and picture always hold).
    bool tween = true;
};

struct TimelineTrack {
    std::string nodePath;  // names from the timeline's node down, "" for the node itself
    TimelineProperty property = TimelineProperty::Position;
    std::vector<KeyFrame> frames;  // ascending by frame, no two on one frame
};

struct TimelineEvent {
    int frame = 0;
    std::string name;
    std::string nodePath;
};

struct AnimationInfo {
    std::string name;
    int startIndex = 0;
    int endIndex = 0;
};

// The parsed timeline of a layout file, shared by every Timeline built from it.
struct TimelineData {
    std::string file;
    int duration = 0;  // frames 0..duration, 60 per second
    float speed = 1;
    std::vector<AnimationInfo> animations;
    std::vector<TimelineTrack> tracks;
    std::vector<TimelineEvent> events;  // ascending by frame
    // Animations asked for that the file lacks, already logged: once per file, not once per
    // timeline built from it (the data is shared by them, and used on the main thread only).
    mutable std::set<std::string, std::less<>> reportedMissing;
};

// A frame the playhead reached, as handed to the frame-event handler.
class Frame {
  public:
    virtual ~Frame() = default;
    [[nodiscard]] int getFrameIndex() const { return _frame; }
    // The node the frame belongs to (the timeline's node when the file names none).
    [[nodiscard]] Node* getNode() const { return _node; }

  protected:
    Frame(int frame, Node* node) : _frame(frame), _node(node) {}

  private:
    int _frame;
    Node* _node;
};

class EventFrame : public Frame {
  public:
    EventFrame(int frame, Node* node, std::string event)
        : Frame(frame, node), _event(std::move(event)) {}
    [[nodiscard]] const std::string& getEvent() const { return _event; }

  private:
    std::string _event;
};

// Plays a layout file's key frames on a node tree, as an action run on the tree's root. It takes
// the tag of the node it runs on (so the node's timeline is found by the node's tag), is never
// done, and keeps its place when paused or at the end of a range played once.
//
// Frames go at 60 per second times the time speed. Playing a range shows each of its frames in
// turn, start and end included; looping, the start follows the end. Every event frame of the
// range is delivered once per pass when the playhead reaches or passes it, so a large step never
// skips one. Going to a frame and pausing shows that frame and delivers nothing.
//
// A value that holds (a key frame without tween, every visible and picture key) is set on its
// node when the playhead reaches that key, and again by every play, goto and start; the frames
// until the next key leave the node as it is.
class Timeline : public Action {
  public:
    static constexpr double kFramesPerSecond = 60;
    // The longest timeline a layout file may hold (more than four hours), so that frame
    // arithmetic never leaves the range of int.
    static constexpr int kMaxDuration = 1'000'000;
    // The fastest a timeline plays: a hundred times its file's pace.
    static constexpr float kMaxTimeSpeed = 100;

    static Timeline* create(std::shared_ptr<const TimelineData> data);
    bool init(std::shared_ptr<const TimelineData> data);

    // A named animation; an unknown name is logged and changes nothing.
    void play(const std::string& name, bool loop);
    // From startIndex to the last frame.
    void gotoFrameAndPlay(int startIndex, bool loop);
    void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
    void gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop);
    void gotoFrameAndPause(int frameIndex);
    void pause() { _playing = false; }
    void resume();
    [[nodiscard]] bool isPlaying() const { return _playing; }
    [[nodiscard]] bool isLooping() const { return _loop; }

    [[nodiscard]] int getCurrentFrame() const { return _currentFrame; }
    [[nodiscard]] int getStartFrame() const { return _startFrame; }
    // The last frame of the range playing (or last played).
    [[nodiscard]] int getEndFrame() const { return _endFrame; }
    [[nodiscard]] int getDuration() const { return _data->duration; }
    // 0 (standing still) to kMaxTimeSpeed; a speed beyond is taken as the nearer end, one that is
    // no number is refused (asserted) and leaves the speed as it was.
    void setTimeSpeed(float speed);
    [[nodiscard]] float getTimeSpeed() const { return _speed; }

    [[nodiscard]] bool hasAnimation(const std::string& name) const;
    [[nodiscard]] const AnimationInfo* getAnimationInfo(const std::string& name) const;
    [[nodiscard]] const TimelineData& getData() const { return *_data; }

    // Called with each event frame reached; the handler may pause, play or stop this timeline.
    void setFrameEventCallFunc(std::function<void(Frame*)> callback);
    void clearFrameEventCallFunc() { _frameEventCallback = nullptr; }
    // Called when a range played once reaches its end.
    void setLastFrameCallFunc(std::function<void()> callback);

    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void stop() override;
    [[nodiscard]] bool isDone() const override { return false; }

  private:
    // What a picture track sets its picture through, found once when the track is bound.
    enum class PictureKind { None, Sprite, ImageView, Button };
    static constexpr std::size_t kNoKey = static_cast<std::size_t>(-1);
    struct BoundTrack {
        const TimelineTrack* track;
        RefPtr<Node> node;
        PictureKind picture = PictureKind::None;
        // The first key after the frame applied last: the playhead mostly moves a frame at a
        // time, so the next frame's keys are found here without a search.
        std::size_t after = 0;
        // The key whose held value was set last (kNoKey after a tween or before any): setting
        // it again cannot change the node.
        std::size_t held = kNoKey;
    };

    // The general step: event frames, the end of the range, looping, any speed. Apart from
    // step() so that the usual step saves nothing for it.
    double stepAcross(double dt);
    void bindTracks();
    // Applies every track again at the next frame, held values included.
    void invalidateFrame();
    // Shows `frame`: most frames of a stepping animation only hold what an earlier frame set,
    // and cost neither a call nor a read of the nodes (scattered on the heap).
    void applyFrame(int frame) {
        if (frame == _appliedFrame || _target == nullptr) {
            return;
        }
        _appliedFrame = frame;
        _currentFrame = frame;
        if (frame < _heldFrom || frame >= _heldTo) {
            applyTracks(frame);
        }
    }
    void applyTracks(int frame);
    // Delivers the events of frames first..last; false when a handler changed the playback.
    // Before the first handler runs, `keep` and `keepTarget` are made to hold this timeline
    // and its node, so a handler that drops them leaves both whole until the step ends.
    bool fireEvents(int first, int last, RefPtr<Timeline>& keep, RefPtr<Node>& keepTarget);
    [[nodiscard]] Node* resolve(const std::string& path) const;

    // What every step reads comes first, in the lines the action manager asks for ahead.
    double _time = 0;  // playhead, in frames
    float _speed = 1;
    int _startFrame = 0;
    int _endFrame = 0;
    int _currentFrame = 0;
    int _appliedFrame = -1;
    // Frames _heldFrom.._heldTo - 1 show what the frame applied last shows: every track holds
    // a value there that was already set.
    int _heldFrom = 0;
    int _heldTo = 0;
    int _nextEventFrame = 0;
    unsigned _generation = 0;  // bumped by every play, goto and stop
    bool _playing = false;
    bool _loop = false;
    std::shared_ptr<const TimelineData> _data;
    std::vector<BoundTrack> _bound;
    std::function<void(Frame*)> _frameEventCallback;
    std::function<void()> _lastFrameCallback;
};

}  // namespace ct
