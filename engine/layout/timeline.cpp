/*
 * Drives keyframed node properties and named event frames from shared, constant timeline data.
 * Starting on a target resolves the tracks to nodes once; the goto methods then set a frame range
 * and the playhead, and step moves the playhead on. A step inside the range of a file without
 * events goes straight to applyFrame; otherwise stepAcross delivers the events passed through
 * fireEvents before the frame is applied, and handles the end of the range or the wrap. Since
 * handlers may restart, pause or stop the timeline while a step is running, those calls raise
 * _generation, and the step gives up when the number has changed.
 */
#include "ct/layout/timeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ct/base/log.h"
#include "ct/scene/node.h"
#include "ct/scene/sprite.h"
#include "ct/ui/button.h"
#include "ct/ui/image_view.h"

namespace ct {
namespace {

// The frame a playhead is on: one a hair below a frame (steps of 1/60 s summed in floating
// point) is on that frame. The playhead must lie within [0, INT_MAX - 1]; the callers clamp it.
int frameAt(double playhead) {
    // The cast truncates, so without the small addition a playhead of 2.9999999 would show frame 2
    // instead of 3; 2.99 still stays on frame 2.
    return static_cast<int>(playhead + 1e-6);
}

// Children by name along the path; when the tree was rearranged since it was built (a picture
// moved into a clipping node), the first node of the last name anywhere below.
Node* findByName(Node* root, std::string_view name) {
    // Direct children are compared before any descent, so a child at this level wins over a deeper
    // node of the same name under an earlier sibling.
    for (Node* child : root->getChildren()) {
        if (child->getName() == name) {
            return child;
        }
    }
    for (Node* child : root->getChildren()) {
        if (Node* found = findByName(child, name)) {
            return found;
        }
    }
    return nullptr;
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Rounds first and clamps before the cast, which would otherwise wrap: 127.5 gives 128, 300 gives
// 255 and -4 gives 0.
uint8_t toByte(float value) {
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

Timeline* Timeline::create(std::shared_ptr<const TimelineData> data) {
    return createAutoreleased<Timeline>(std::move(data));
}

// Null data is replaced by an empty description, so the other methods can read _data without a
// test. The speed goes through the setter to get the same clamping as a later change, and the
// range ends at the full duration until a goto method narrows it.
bool Timeline::init(std::shared_ptr<const TimelineData> data) {
    _data = data ? std::move(data) : std::make_shared<const TimelineData>();
    setTimeSpeed(_data->speed);
    _endFrame = _data->duration;
    return true;
}

bool Timeline::hasAnimation(const std::string& name) const {
    return getAnimationInfo(name) != nullptr;
}

// The pointer refers into _data and is valid as long as that data lives. With duplicate names the
// first entry wins.
const AnimationInfo* Timeline::getAnimationInfo(const std::string& name) const {
    for (const AnimationInfo& info : _data->animations) {
        if (info.name == name) {
            return &info;
        }
    }
    return nullptr;
}

// Negative speeds become 0, which freezes the playhead rather than running it backwards. NaN would
// pass through std::clamp unchanged and spoil the playhead, so the previous speed is kept for it.
void Timeline::setTimeSpeed(float speed) {
    CT_ASSERT(!std::isnan(speed), "a timeline's time speed must be a number");
    if (!std::isnan(speed)) {
        _speed = std::clamp(speed, 0.0f, kMaxTimeSpeed);
    }
}

// A handler may set a new callback from inside its own call, as fireEvents invokes a copy. The
// Frame it receives is a local of fireEvents and must not be kept after the handler returns.
void Timeline::setFrameEventCallFunc(std::function<void(Frame*)> callback) {
    _frameEventCallback = std::move(callback);
}

void Timeline::setLastFrameCallFunc(std::function<void()> callback) {
    _lastFrameCallback = std::move(callback);
}

// An unknown name leaves the current playback as it is. The names already reported are kept in the
// data, so timelines sharing that data warn once per name between them.
void Timeline::play(const std::string& name, bool loop) {
    const AnimationInfo* info = getAnimationInfo(name);
    if (info == nullptr) {
        if (_data->reportedMissing.insert(name).second) {
            logLevel(LogLevel::Warning, "%s: timeline has no animation '%s'", _data->file.c_str(),
                     name.c_str());
        }
        return;
    }
    gotoFrameAndPlay(info->startIndex, info->endIndex, info->startIndex, loop);
}

void Timeline::gotoFrameAndPlay(int startIndex, bool loop) {
    gotoFrameAndPlay(startIndex, _data->duration, startIndex, loop);
}

void Timeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop) {
    gotoFrameAndPlay(startIndex, endIndex, startIndex, loop);
}

// The clamping order matters: each bound must be valid before it limits the next. With a duration
// of 100, a range of 50 to 20 becomes the single frame 50. The frame is shown at once, but an
// event on it waits for the next step, because _nextEventFrame still includes the current frame.
void Timeline::gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop) {
    ++_generation;
    _startFrame = std::clamp(startIndex, 0, _data->duration);
    _endFrame = std::clamp(endIndex, _startFrame, _data->duration);
    _currentFrame = std::clamp(currentFrameIndex, _startFrame, _endFrame);
    _time = _currentFrame;
    _nextEventFrame = _currentFrame;
    _loop = loop;
    _playing = true;
    invalidateFrame();
    applyFrame(_currentFrame);
}

// Events continue after the frame paused on, so a later resume does not fire an event lying on
// that frame. The play range and the loop flag stay as they were.
void Timeline::gotoFrameAndPause(int frameIndex) {
    ++_generation;
    _playing = false;
    _currentFrame = std::clamp(frameIndex, 0, _data->duration);
    _time = _currentFrame;
    _nextEventFrame = _currentFrame + 1;
    invalidateFrame();
    applyFrame(_currentFrame);
}

// The generation is raised only on a real change: a handler that calls this while the timeline is
// playing does not cut short the step that called it.
void Timeline::resume() {
    if (!_playing) {
        ++_generation;
        _playing = true;
    }
}

// The tracks must be bound before the frame is applied, since values are written through _bound.
// The invalidation between them drops what was remembered about a previous target's nodes.
void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (target != nullptr) {
        setTag(target->getTag());
    }
    bindTracks();
    invalidateFrame();
    applyFrame(_currentFrame);
}

// The playhead and range survive, while the bindings go; starting on a target again rebuilds them,
// and playback then needs a goto or resume.
void Timeline::stop() {
    ++_generation;
    _playing = false;
    _bound.clear();
    Action::stop();
}

// An empty path is the target itself. For "a/b" the loop takes "a" from 0 to 1, continues at 2
// with "b", and ends when start passes the size. A failed walk falls back to searching the whole
// tree for "b".
Node* Timeline::resolve(const std::string& path) const {
    Node* node = _target;
    std::size_t start = 0;
    while (node != nullptr && start < path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        node = node->getChildByName(std::string_view(path).substr(start, end - start));
        start = end + 1;
    }
    if (node == nullptr && _target != nullptr) {
        const std::size_t slash = path.rfind('/');
        // The conditional makes a temporary string, which lives until the full expression ends;
        // findByName only compares against its view, so nothing refers to it afterwards.
        node = findByName(_target, slash == std::string::npos ? path : path.substr(slash + 1));
    }
    return node;
}

// Nodes are looked up here once, so a node moved within the tree later keeps its track. The
// picture kind is settled here too, which lets applyTracks use static casts for each frame.
void Timeline::bindTracks() {
    _bound.clear();
    if (_target == nullptr) {
        return;
    }
    for (const TimelineTrack& track : _data->tracks) {
        // applyTracks reads keys.front() without a test and relies on bound tracks having at least
        // one key.
        if (track.frames.empty()) {
            continue;
        }
        if (Node* node = resolve(track.nodePath)) {
            PictureKind picture = PictureKind::None;
            if (track.property == TimelineProperty::Picture) {
                if (dynamic_cast<Sprite*>(node) != nullptr) {
                    picture = PictureKind::Sprite;
                } else if (dynamic_cast<ui::ImageView*>(node) != nullptr) {
                    picture = PictureKind::ImageView;
                } else if (dynamic_cast<ui::Button*>(node) != nullptr) {
                    picture = PictureKind::Button;
                }
            }
            _bound.push_back({&track, node, picture, 0, kNoKey});
        } else {
            logLevel(LogLevel::Warning, "%s: timeline track for '%s' finds no such node",
                     _data->file.c_str(), track.nodePath.c_str());
        }
    }
}

// Makes the held range empty and forgets each track's held key, so the next applyTracks writes
// every bound value, even when the frame or key is the same as before and the node was changed
// from outside.
void Timeline::invalidateFrame() {
    _appliedFrame = -1;
    _heldFrom = 0;
    _heldTo = 0;
    for (BoundTrack& bound : _bound) {
        bound.held = kNoKey;
    }
}

// Writes each bound track's value for the frame, and records in _heldFrom and _heldTo the
// half-open span of frames over which no value would change. For keys at 0, 10 and 20, frame 12
// lies between the second and third, so a tween runs with t = 0.2.
void Timeline::applyTracks(int frame) {
    int heldFrom = 0;
    int heldTo = std::numeric_limits<int>::max();
    // True when i is the index of the first key later than the frame; i equal to the size means
    // that the frame is on or past the last key.
    const auto isAfter = [frame](const std::vector<KeyFrame>& keys, std::size_t i) {
        return (i == 0 || keys[i - 1].frame <= frame) &&
               (i == keys.size() || frame < keys[i].frame);
    };
    for (BoundTrack& bound : _bound) {
        const std::vector<KeyFrame>& keys = bound.track->frames;
        // The last key at or before the frame, and the one after it.
        if (!isAfter(keys, bound.after)) {
            // Playback normally passes one key at a time, so the next position is tried first.
            // Jumps and wraps to the start take the binary search, which needs keys sorted by
            // frame.
            if (bound.after < keys.size() && isAfter(keys, bound.after + 1)) {
                ++bound.after;
            } else {
                bound.after = static_cast<std::size_t>(
                    std::upper_bound(keys.begin(), keys.end(), frame,
                                     [](int f, const KeyFrame& k) { return f < k.frame; }) -
                    keys.begin());
            }
        }
        const auto after = keys.begin() + static_cast<std::ptrdiff_t>(bound.after);
        const KeyFrame& from = after == keys.begin() ? keys.front() : *std::prev(after);
        const KeyFrame* to = after == keys.end() || after == keys.begin() ? nullptr : &*after;
        float t = 0;
        if (to != nullptr && from.tween) {
            // The divisor is above zero, because from.frame <= frame < to->frame here.
            t = static_cast<float>(frame - from.frame) / static_cast<float>(to->frame - from.frame);
        } else {
            to = nullptr;
        }
        const TimelineProperty property = bound.track->property;
        // A flag or a file name has nothing in between, so these two hold their key's value even
        // if the key is marked as a tween.
        const bool holds = to == nullptr || property == TimelineProperty::Visible ||
                           property == TimelineProperty::Picture;
        if (holds) {
            // The value holds from its key (from the first frame before the first key) until
            // the next key.
            if (after != keys.begin()) {
                heldFrom = std::max(heldFrom, from.frame);
            }
            if (after != keys.end()) {
                heldTo = std::min(heldTo, after->frame);
            }
            // Before the first key and on it the result is 0 in both cases, so reaching the first
            // key does not write the same value again.
            const std::size_t key =
                after == keys.begin() ? 0 : static_cast<std::size_t>(after - keys.begin()) - 1;
            // This test comes after the held span was narrowed: a track with nothing to write
            // still limits how long the frame's values hold.
            if (bound.held == key) {
                continue;
            }
            bound.held = key;
        } else {
            // Forgetting the key makes the track write its exact value once the tween gives way to
            // a held key.
            bound.held = kNoKey;
            heldTo = std::numeric_limits<int>::min();  // a tween changes every frame
        }
        const auto value = [&](float KeyFrame::*field) {
            return to != nullptr ? lerp(from.*field, to->*field, t) : from.*field;
        };
        Node* node = bound.node.get();
        switch (property) {
            case TimelineProperty::Position:
                node->setPosition(value(&KeyFrame::x), value(&KeyFrame::y));
                break;
            case TimelineProperty::Scale:
                node->setScaleX(value(&KeyFrame::x));
                node->setScaleY(value(&KeyFrame::y));
                break;
            case TimelineProperty::Rotation:
                node->setRotation(value(&KeyFrame::x));
                break;
            case TimelineProperty::Opacity:
                node->setOpacity(toByte(value(&KeyFrame::x)));
                break;
            case TimelineProperty::Color:
                node->setColor({toByte(value(&KeyFrame::x)), toByte(value(&KeyFrame::y)),
                                toByte(value(&KeyFrame::z))});
                break;
            case TimelineProperty::Visible:
                node->setVisible(from.flag);
                break;
            case TimelineProperty::Picture:
                switch (bound.picture) {
                    case PictureKind::Sprite: {
                        auto* sprite = static_cast<Sprite*>(node);
                        // Comparing the file first avoids setting the same picture again; the
                        // image view and button cases do likewise.
                        if (sprite->getFile() != from.text) {
                            sprite->setTexture(from.text);
                        }
                        break;
                    }
                    case PictureKind::ImageView: {
                        auto* image = static_cast<ui::ImageView*>(node);
                        if (image->getFile() != from.text) {
                            image->loadTexture(from.text);
                        }
                        break;
                    }
                    case PictureKind::Button: {
                        auto* button = static_cast<ui::Button*>(node);
                        if (button->getNormalFile() != from.text) {
                            button->loadTextureNormal(from.text);
                        }
                        break;
                    }
                    case PictureKind::None:
                        break;
                }
                break;
        }
    }
    _heldFrom = heldFrom;
    _heldTo = heldTo;
}

// Delivers the events on frames first to last, both included, and needs them sorted by frame.
// False means a handler changed the playback, and the caller must then leave the playhead and
// frame alone.
bool Timeline::fireEvents(int first, int last, RefPtr<Timeline>& keep, RefPtr<Node>& keepTarget) {
    if (first > last || _data->events.empty()) {
        return true;
    }
    const unsigned generation = _generation;
    auto it =
        std::lower_bound(_data->events.begin(), _data->events.end(), first,
                         [](const TimelineEvent& event, int frame) { return event.frame < frame; });
    for (; it != _data->events.end() && it->frame <= last; ++it) {
        // Moved on before the handler runs, so a handler that stops the timeline does not leave
        // this event pending. Events without a callback count as passed too.
        _nextEventFrame = it->frame + 1;
        if (!_frameEventCallback) {
            continue;
        }
        Node* node = it->nodePath.empty() ? _target : resolve(it->nodePath);
        EventFrame frame(it->frame, node != nullptr ? node : _target, it->name);
        if (!keep) {
            keep = this;
            keepTarget = _target;
        }
        // A copy, because a handler that replaces the callback would otherwise destroy the
        // function it is running in.
        const std::function<void(Frame*)> callback = _frameEventCallback;
        callback(&frame);
        // Leaving here keeps the _nextEventFrame that a goto in the handler has set; the
        // assignment after the loop would overwrite it.
        if (generation != _generation) {
            return false;
        }
    }
    _nextEventFrame = last + 1;
    return true;
}

double Timeline::step(double dt) {
    if (!_playing || _target == nullptr) {
        return 0;
    }
    // The usual step: forward to a frame of the range, in a file without event frames. What
    // stepAcross does then, without its bookkeeping (the clamp cannot bite: its bounds lie
    // outside the range). The playhead is tested before it becomes a frame: a long step (a dt of
    // hours) may carry it beyond any int.
    const double time = _time + dt * kFramesPerSecond * _speed;
    if (_data->events.empty() && time >= 0 && time < _endFrame + 1.0) {
        // Rounding can still lift the playhead out of the range: with an end of 60, a time of
        // 60.9999999 passes the test above but is frame 61. _time is not yet changed then, so
        // stepAcross adds the same dt once.
        if (const int frame = frameAt(time); frame <= _endFrame) {
            _time = time;
            applyFrame(frame);
            return 0;
        }
    }
    return stepAcross(dt);
}

double Timeline::stepAcross(double dt) {
    // A handler may stop this timeline or drop its node: both are held from before the first
    // handler runs (a step that calls none retains nothing).
    RefPtr<Timeline> keep;
    RefPtr<Node> keepTarget;
    const unsigned generation = _generation;
    // Bounded so an absurd time speed cannot spin here or run the playhead out of range: at
    // most kMaxPasses passes of the range are delivered in one step.
    constexpr int kMaxPasses = 1000;
    // Both ends belong to the range, so 10 to 20 lasts 11 frames and the last one is shown for its
    // full length.
    const double period = static_cast<double>(_endFrame) - _startFrame + 1;
    if (const double ahead = _time + dt * kFramesPerSecond * _speed; !std::isnan(ahead)) {
        _time = std::clamp(ahead, 0.0, _endFrame + period * kMaxPasses);
    }
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        if (const int frame = frameAt(_time); frame <= _endFrame) {
            if (fireEvents(_nextEventFrame, frame, keep, keepTarget) && generation == _generation) {
                applyFrame(frame);
            }
            return 0;
        }
        // The playhead is past the end: the events left up to the end come before the finish or
        // wrap. Looping over 10 to 20 with a playhead of 23.5, this fires up to 20, wraps to 12.5,
        // then fires 10 to 12 and applies frame 12.
        if (!fireEvents(_nextEventFrame, _endFrame, keep, keepTarget) ||
            generation != _generation) {
            return 0;
        }
        if (!_loop) {
            // The end state is complete before the callback runs, and nothing is touched after it,
            // so the handler can start another animation. Applying the end frame shows the final
            // values even when the step jumped far beyond them.
            _time = _endFrame;
            _playing = false;
            applyFrame(_endFrame);
            if (_lastFrameCallback) {
                if (!keep) {
                    keep = this;
                    keepTarget = _target;
                }
                const std::function<void()> callback = _lastFrameCallback;
                callback();
            }
            return 0;
        }
        _time -= period;
        _nextEventFrame = _startFrame;
    }
    // Reached when the pass limit is used up: the remaining time is dropped, and the next step
    // continues from the start of the range.
    _time = _startFrame;
    return 0;
}

}  // namespace ct
