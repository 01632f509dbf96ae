#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ct/base/geometry.h"
#include "ct/base/ref.h"
#include "ct/events/touch.h"

namespace ct {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class View;

enum class ResolutionPolicy {
    // The design width is kept; the visible height follows the screen's aspect ratio.
    FixedWidth,
    // The design height is kept; the visible width follows.
    FixedHeight,
};

// Runs the game: the view and design resolution, the frame loop, the running scene and the
// engine services every node reaches (scheduler, action manager, event dispatcher).
//
// One frame (stepFrame), in this order:
//   1. a scene change asked for by replaceScene takes effect;
//   2. input: queued touches are dispatched;
//   3. the scheduler: per-frame updates, then timers;
//   4. actions;
//   5. drawing, when the frame is given a renderer;
//   6. the autorelease pool is drained;
//   7. the frame count, the total time and the clock advance.
class SceneManager {
  public:
    static SceneManager* getInstance();
    // Null when no instance exists (during static destruction, or after destroyInstance).
    static SceneManager* peekInstance();
    // Ends the running scene and drops every service; the next getInstance starts afresh.
    static void destroyInstance();

    // The view. Without one, the frame size is the design size.
    void setView(View* view);
    [[nodiscard]] View* getView() const { return _view.get(); }
    [[nodiscard]] Size getFrameSize() const;
    void setDisplayStats(bool shown) { _displayStats = shown; }
    [[nodiscard]] bool isDisplayStats() const { return _displayStats; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    [[nodiscard]] Size getDesignResolutionSize() const { return _designSize; }
    // Design points to pixels (both axes).
    [[nodiscard]] float getScale() const { return _scale; }
    [[nodiscard]] Size getVisibleSize() const { return _visibleSize; }
    [[nodiscard]] Vec2 getVisibleOrigin() const { return {}; }
    [[nodiscard]] Size getWinSize() const { return _visibleSize; }
    // A point in frame pixels (origin top left) to design points (origin bottom left).
    [[nodiscard]] Vec2 convertFrameToDesign(const Vec2& pixel) const;

    void setAnimationInterval(double seconds);
    [[nodiscard]] double getAnimationInterval() const { return _animationInterval; }
    // The frame loop; backends step frames only while animating.
    void startAnimation() { _animating = true; }
    void stopAnimation() { _animating = false; }
    [[nodiscard]] bool isAnimating() const { return _animating; }

    // The first scene runs at once; later ones replace it at the start of the next frame.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    [[nodiscard]] Scene* getRunningScene() const { return _running.get(); }
    [[nodiscard]] Scene* getNextScene() const { return _next.get(); }
    // Asks the backend to stop after this frame.
    void end() { _endRequested = true; }
    [[nodiscard]] bool isEndRequested() const { return _endRequested; }

    // Input arrives between frames and is dispatched at the start of the next one.
    void queueTouch(TouchPhase phase, int id, const Vec2& designLocation);
    // Sees every touch as it is queued, before it is dispatched: the seam a recorder listens
    // at. One observer; an empty function removes it.
    using TouchObserver = std::function<void(TouchPhase phase, int id, const Vec2& designLocation)>;
    void setTouchObserver(TouchObserver observer) { _touchObserver = std::move(observer); }
    // The frame a touch queued now is dispatched in: the coming one between frames, the next
    // one during a frame (a timer's touch).
    [[nodiscard]] uint64_t getInputFrame() const { return _totalFrames + (_stepping ? 1 : 0); }

    // Draws the running scene through `renderer` when one is given (a platform presenting the
    // frame); frames without one only step.
    void stepFrame(double dt, Renderer* renderer);
    // One frame of the animation interval.
    void stepFrame(Renderer* renderer = nullptr) { stepFrame(_animationInterval, renderer); }

    [[nodiscard]] Scheduler* getScheduler() const { return _scheduler.get(); }
    [[nodiscard]] ActionManager* getActionManager() const { return _actionManager.get(); }
    [[nodiscard]] EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }

    [[nodiscard]] uint64_t getTotalFrames() const { return _totalFrames; }
    [[nodiscard]] double getTotalTime() const { return _totalTime; }

    // Called by a transition when it has shown its incoming scene to the end.
    void finishTransition(Scene* transition, Scene* incoming);

  private:
    SceneManager();
    ~SceneManager();

    void applyNextScene();
    void dispatchQueuedInput();
    void updateVisibleSize();

    RefPtr<View> _view;
    Size _designSize{640, 900};
    ResolutionPolicy _policy = ResolutionPolicy::FixedWidth;
    float _scale = 1;
    Size _visibleSize{640, 900};
    bool _displayStats = false;

    double _animationInterval = 1.0 / 60.0;
    bool _animating = true;
    bool _endRequested = false;

    RefPtr<Scene> _running;
    RefPtr<Scene> _next;

    struct QueuedTouch {
        TouchPhase phase;
        int id;
        Vec2 location;
    };
    std::vector<QueuedTouch> _input;
    std::vector<QueuedTouch> _dispatching;
    std::map<int, RefPtr<Touch>> _touches;
    TouchObserver _touchObserver;

    std::unique_ptr<Scheduler> _scheduler;
    std::unique_ptr<ActionManager> _actionManager;
    std::unique_ptr<EventDispatcher> _eventDispatcher;

    uint64_t _totalFrames = 0;
    bool _stepping = false;
    double _totalTime = 0;
};

}  // namespace ct
