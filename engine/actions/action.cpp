/*
 * Runs timed actions on a node by passing time down a chain: step(dt) takes a slice of time in
 * seconds and returns the part it did not use, so a container can give the rest to the next action
 * in the same frame. Intervals turn elapsed time into a progress from 0 to 1 and hand it to
 * update(), while instant actions run once and use no time. Containers take their children through
 * one cycle: startWithTarget(), step() until isDone(), then stop(). Starting resets the progress,
 * so the same object can run again, as looping needs.
 */
#include "ct/actions/action.h"

#include <algorithm>
#include <cmath>

#include "ct/scene/node.h"

namespace ct {
namespace {

// Frame times are sums of 1/60; a hair of tolerance keeps "60 frames make one second" true.
constexpr double kEpsilon = 1e-7;

template <typename T>
std::vector<RefPtr<T>> retainAll(const std::vector<T*>& actions) {
    std::vector<RefPtr<T>> result;
    result.reserve(actions.size());
    for (T* action : actions) {
        // Null entries are dropped here, so the containers can call through their children without
        // checking.
        if (action) {
            result.emplace_back(action);
        }
    }
    return result;
}

}  // namespace

void Action::startWithTarget(Node* target) {
    _target = target;
    _stopped = false;
}

// Only sets the flag; containers read it after stepping a child, because a callback in that child
// may have stopped them.
void Action::stop() {
    _stopped = true;
}

bool ActionInterval::initWithDuration(double duration) {
    _duration = std::max(0.0, duration);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _elapsed = 0;
    _finished = false;
}

// With a duration of 1.0 and 0.9 elapsed, a dt of 0.25 calls update(1) and returns 0.15. Once
// finished, the whole dt comes back.
double ActionInterval::step(double dt) {
    if (_finished) {
        return dt;
    }
    _elapsed += dt;
    // A zero duration also ends here on its first step, which keeps it from the division below.
    if (_elapsed + kEpsilon >= _duration) {
        _finished = true;
        update(1.0f);
        // The tolerance can end the action a hair early, when this difference is negative; time
        // handed on must not be.
        return std::max(0.0, _elapsed - _duration);
    }
    update(static_cast<float>(_elapsed / _duration));
    return 0;
}

bool ActionInterval::isDone() const {
    return _finished;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _done = false;
}

double ActionInstant::step(double dt) {
    if (!_done) {
        // Marked before the call, so a step made from within execute() does not run it twice.
        _done = true;
        execute();
    }
    return dt;
}

DelayTime* DelayTime::create(double duration) {
    return createAutoreleased<DelayTime>(duration);
}

CallFunc* CallFunc::create(std::function<void()> function) {
    return createAutoreleased<CallFunc>(std::move(function));
}

bool CallFunc::init(std::function<void()> function) {
    _function = std::move(function);
    return true;
}

void CallFunc::execute() {
    // Calling an empty std::function would throw, so an action without one does nothing.
    if (_function) {
        // Keep the action (and so the function object) alive: the call may stop it.
        RefPtr<CallFunc> keep(this);
        _function();
    }
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    _actions = retainAll(actions);
    double total = 0;
    for (const auto& action : _actions) {
        total += action->getDuration();
    }
    return initWithDuration(total);
}

// Only the first child starts now. Later ones start when their turn comes, so a MoveTo reads its
// start position after the earlier actions have moved the node.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = 0;
    if (!_actions.empty()) {
        _actions[0]->startWithTarget(target);
    }
}

// Children of 0.1 and 0.2 given a dt of 0.25: the first returns 0.15, and the second starts and
// uses it at once. A child is stepped even with 0 remaining, so a CallFunc after a delay runs in
// the frame the delay ends.
double Sequence::step(double dt) {
    double remaining = dt;
    while (_current < _actions.size()) {
        FiniteTimeAction* action = _actions[_current].get();
        remaining = action->step(remaining);
        // Without this check, a sequence stopped by its own child would go on to start the next
        // one.
        if (_stopped) {
            return 0;
        }
        if (!action->isDone()) {
            return 0;
        }
        action->stop();
        if (++_current < _actions.size()) {
            _actions[_current]->startWithTarget(_target);
        }
    }
    _finished = true;
    return remaining;
}

void Sequence::stop() {
    if (_current < _actions.size()) {
        _actions[_current]->stop();
    }
    ActionInterval::stop();
}

// Judged by position, so an empty sequence is done before its first step and returns all its time.
bool Sequence::isDone() const {
    return _current >= _actions.size();
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Spawn>(actions);
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    _actions = retainAll(actions);
    double longest = 0;
    for (const auto& action : _actions) {
        longest = std::max(longest, action->getDuration());
    }
    return initWithDuration(longest);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (auto& action : _actions) {
        action->startWithTarget(target);
    }
}

// The time left is that of the child that finishes last: 0.1 and 0.2 given 0.25 leave 0.15 and
// 0.05, so 0.05 is returned.
double Spawn::step(double dt) {
    double leftover = dt;
    bool allDone = true;
    for (auto& action : _actions) {
        if (action->isDone()) {
            continue;
        }
        const double rest = action->step(dt);
        if (_stopped) {
            return 0;
        }
        if (action->isDone()) {
            action->stop();
            leftover = std::min(leftover, rest);
        } else {
            allDone = false;
        }
    }
    _finished = allDone;
    return allDone ? leftover : 0;
}

void Spawn::stop() {
    for (auto& action : _actions) {
        // Finished children were already stopped in step().
        if (!action->isDone()) {
            action->stop();
        }
    }
    ActionInterval::stop();
}

bool Spawn::isDone() const {
    return _finished;
}

MoveTo* MoveTo::create(double duration, const Vec2& position) {
    return createAutoreleased<MoveTo>(duration, position);
}

bool MoveTo::init(double duration, const Vec2& position) {
    _end = position;
    return initWithDuration(duration);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target ? target->getPosition() : Vec2();
}

void MoveTo::update(float t) {
    if (_target) {
        // Computed from the stored start, not the current position, so other moves made meanwhile
        // are overwritten.
        _target->setPosition(_start + (_end - _start) * t);
    }
}

ScaleTo* ScaleTo::create(double duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(double duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(double duration, float scaleX, float scaleY) {
    _endX = scaleX;
    _endY = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        _startX = target->getScaleX();
        _startY = target->getScaleY();
    }
}

void ScaleTo::update(float t) {
    if (_target) {
        _target->setScaleX(_startX + (_endX - _startX) * t);
        _target->setScaleY(_startY + (_endY - _startY) * t);
    }
}

FadeTo* FadeTo::create(double duration, uint8_t opacity) {
    return createAutoreleased<FadeTo>(duration, opacity);
}

bool FadeTo::init(double duration, uint8_t opacity) {
    _to = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target ? target->getOpacity() : 255;
}

void FadeTo::update(float t) {
    if (_target) {
        // Fading from 255 to 0 at t = 0.5 gives 127.5, which rounds to 128.
        const float value = _from + (static_cast<float>(_to) - _from) * t;
        _target->setOpacity(static_cast<uint8_t>(std::lround(value)));
    }
}

FadeIn* FadeIn::create(double duration) {
    auto* action = createAutoreleased<FadeIn>(duration, uint8_t{255});
    return action;
}

FadeOut* FadeOut::create(double duration) {
    return createAutoreleased<FadeOut>(duration, uint8_t{0});
}

Blink* Blink::create(double duration, int times) {
    return createAutoreleased<Blink>(duration, times);
}

bool Blink::init(double duration, int times) {
    // At least one, since update() divides by it.
    _times = std::max(1, times);
    return initWithDuration(duration);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _originalVisible = target ? target->isVisible() : true;
}

void Blink::update(float t) {
    if (_target && !_stopped) {
        // Each of the `times` slices shows the node in its second half.
        const float slice = 1.0f / static_cast<float>(_times);
        // With two times a slice is 0.5: hidden up to 0.25, then shown until 0.5. The last update
        // at t = 1 can leave the node hidden; stop() puts its visibility back.
        const float within = std::fmod(t, slice);
        _target->setVisible(within > slice / 2);
    }
}

void Blink::stop() {
    // Restores only on the first stop, so a repeated one does not undo a later change of
    // visibility.
    if (_target && !_stopped) {
        _target->setVisible(_originalVisible);
    }
    ActionInterval::stop();
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return createAutoreleased<RepeatForever>(action);
}

bool RepeatForever::init(ActionInterval* action) {
    _inner = action;
    return action != nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

// An inner action of 0.1 given 0.25 runs twice in full and is 0.05 into its third round, so loops
// do not drift with the frame rate.
double RepeatForever::step(double dt) {
    double remaining = _inner->step(dt);
    // A callback may have stopped the loop during the step; the inner action must then not be
    // restarted.
    while (!_stopped && _inner->isDone()) {
        _inner->stop();
        _inner->startWithTarget(_target);
        // A zero-length inner action runs once per frame, never in an endless loop.
        if (remaining <= 0 || _inner->getDuration() <= 0) {
            break;
        }
        remaining = _inner->step(remaining);
    }
    return 0;
}

void RepeatForever::stop() {
    _inner->stop();
    Action::stop();
}

}  // namespace ct
