#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "ct/base/geometry.h"
#include "ct/base/ref.h"

namespace ct {

class Node;

// An action changes its target over time. Timing is exact in whole frames: an action is
// started when it is run, each frame's step adds the frame time, and a step that finishes an
// action hands the time left over to whatever follows it in a sequence, so a delay of 1 s
// followed by a call fires on the 60th frame at 60 frames per second.
class Action : public Ref {
  public:
    static constexpr int INVALID_TAG = -1;

    virtual void startWithTarget(Node* target);
    // Advances by dt seconds; answers the time left over once the action is done.
    virtual double step(double dt) = 0;
    virtual void stop();
    [[nodiscard]] virtual bool isDone() const = 0;
    [[nodiscard]] bool isStopped() const { return _stopped; }

    [[nodiscard]] Node* getTarget() const { return _target; }
    [[nodiscard]] int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

  protected:
    Node* _target = nullptr;  // not owned: the action manager keeps the target alive
    bool _stopped = false;
    int _tag = INVALID_TAG;

  private:
    friend class ActionManager;
    uint64_t _firstFrame = 0;
};

class FiniteTimeAction : public Action {
  public:
    [[nodiscard]] double getDuration() const { return _duration; }

  protected:
    double _duration = 0;
};

// Interpolates over its duration through update(t), t from 0 to 1.
class ActionInterval : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    [[nodiscard]] bool isDone() const override;
    [[nodiscard]] double getElapsed() const { return _elapsed; }

  protected:
    bool initWithDuration(double duration);
    virtual void update(float t) = 0;

    double _elapsed = 0;
    bool _finished = false;
};

class ActionInstant : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    [[nodiscard]] bool isDone() const override { return _done; }

  protected:
    virtual void execute() = 0;
    bool _done = false;
};

class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(double duration);
    bool init(double duration) { return initWithDuration(duration); }

  protected:
    void update(float) override {}
};

// Holds a copy of the function object; runs it once.
class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(std::function<void()> function);
    bool init(std::function<void()> function);

  protected:
    void execute() override;

  private:
    std::function<void()> _function;
};

class Sequence : public ActionInterval {
  public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void stop() override;
    [[nodiscard]] bool isDone() const override;

  protected:
    void update(float) override {}

  private:
    std::vector<RefPtr<FiniteTimeAction>> _actions;
    std::size_t _current = 0;
};

// Runs its actions side by side; done when the longest is.
class Spawn : public ActionInterval {
  public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void stop() override;
    [[nodiscard]] bool isDone() const override;

  protected:
    void update(float) override {}

  private:
    std::vector<RefPtr<FiniteTimeAction>> _actions;
};

class MoveTo : public ActionInterval {
  public:
    static MoveTo* create(double duration, const Vec2& position);
    bool init(double duration, const Vec2& position);
    void startWithTarget(Node* target) override;

  protected:
    void update(float t) override;

  private:
    Vec2 _start;
    Vec2 _end;
};

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(double duration, float scale);
    static ScaleTo* create(double duration, float scaleX, float scaleY);
    bool init(double duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;

  protected:
    void update(float t) override;

  private:
    float _startX = 1, _startY = 1, _endX = 1, _endY = 1;
};

class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(double duration, uint8_t opacity);
    bool init(double duration, uint8_t opacity);
    void startWithTarget(Node* target) override;

  protected:
    void update(float t) override;

    uint8_t _from = 255;
    uint8_t _to = 255;
};

class FadeIn : public FadeTo {
  public:
    static FadeIn* create(double duration);
};

class FadeOut : public FadeTo {
  public:
    static FadeOut* create(double duration);
};

// Toggles visibility `times` times over the duration; restores the original visibility when it
// ends or is stopped.
class Blink : public ActionInterval {
  public:
    static Blink* create(double duration, int times);
    bool init(double duration, int times);
    void startWithTarget(Node* target) override;
    void stop() override;

  protected:
    void update(float t) override;

  private:
    int _times = 1;
    bool _originalVisible = true;
};

// Restarts its inner action whenever it ends, carrying the leftover time; never done.
class RepeatForever : public Action {
  public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);

    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void stop() override;
    [[nodiscard]] bool isDone() const override { return false; }

  private:
    RefPtr<ActionInterval> _inner;
};

}  // namespace ct
