/*
 * Owns the running scene and moves it forward one frame at a time. Scene changes and touches are
 * only queued when they are asked for; stepFrame applies the scene change first, then hands out
 * the touches, then updates timers and actions, draws and drains the autorelease pool. The frame
 * size, design size and policy together give one scale and visible size, recomputed whenever the
 * view or the design resolution is set.
 */
#include "ct/platform/scene_manager.h"

#include <cmath>

#include "ct/actions/action_manager.h"
#include "ct/actions/scheduler.h"
#include "ct/base/log.h"
#include "ct/events/event_dispatcher.h"
#include "ct/platform/clock.h"
#include "ct/platform/transition.h"
#include "ct/platform/view.h"
#include "ct/scene/renderer.h"
#include "ct/scene/scene.h"

namespace ct {
namespace {
SceneManager* gInstance = nullptr;
}

SceneManager::SceneManager()
    : _scheduler(std::make_unique<Scheduler>()),
      _actionManager(std::make_unique<ActionManager>()),
      _eventDispatcher(std::make_unique<EventDispatcher>()) {}

SceneManager::~SceneManager() {
    // Scenes first, while every service they unregister from still exists.
    _next.reset();
    // The local reference holds the scene through its exit callbacks and cleanup. A scene that is
    // no longer running gets the cleanup alone.
    if (RefPtr<Scene> running = std::move(_running)) {
        if (running->isRunning()) {
            running->onExitTransitionDidStart();
            running->onExit();
        }
        running->cleanup();
    }
    _touches.clear();
    _actionManager->removeAllActions();
    _scheduler->unscheduleAll();
    _eventDispatcher->removeAllEventListeners();
    AutoreleasePool::getInstance().drain();
    _view.reset();
}

SceneManager* SceneManager::getInstance() {
    if (gInstance == nullptr) {
        gInstance = new SceneManager();
    }
    return gInstance;
}

SceneManager* SceneManager::peekInstance() {
    return gInstance;
}

void SceneManager::destroyInstance() {
    // The pointer is cleared only after the delete, so code run by the destructor that calls
    // getInstance gets the manager being torn down and does not create a second one.
    delete gInstance;
    gInstance = nullptr;
    // Objects released during teardown may look for the manager; it is gone now.
    AutoreleasePool::getInstance().drain();
}

void SceneManager::setView(View* view) {
    _view = view;
    updateVisibleSize();
}

Size SceneManager::getFrameSize() const {
    // With no view the frame equals the design size, which makes the scale 1.
    return _view ? _view->getFrameSize() : _designSize;
}

void SceneManager::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    CT_ASSERT(width > 0 && height > 0, "design resolution must be positive");
    if (width <= 0 || height <= 0) {
        return;
    }
    _designSize = {width, height};
    _policy = policy;
    updateVisibleSize();
}

void SceneManager::updateVisibleSize() {
    const Size frame = getFrameSize();
    // A frame without area would give a scale of zero, and convertFrameToDesign divides by it.
    if (frame.width <= 0 || frame.height <= 0) {
        _scale = 1;
        _visibleSize = _designSize;
        return;
    }
    // One side keeps its design length and the other follows the frame, rounded up to a whole
    // unit. With a 480x320 design on a 1136x640 frame, the other branch gives scale 2 and 568x320
    // visible; FixedWidth gives scale about 2.37 and 480x271.
    if (_policy == ResolutionPolicy::FixedWidth) {
        _scale = frame.width / _designSize.width;
        _visibleSize = {_designSize.width, std::ceil(frame.height / _scale)};
    } else {
        _scale = frame.height / _designSize.height;
        _visibleSize = {std::ceil(frame.width / _scale), _designSize.height};
    }
}

Vec2 SceneManager::convertFrameToDesign(const Vec2& pixel) const {
    const Size frame = getFrameSize();
    // Pixels count y down from the top, design units up from the bottom: at scale 2 in a frame 640
    // high, pixel (100, 40) becomes (50, 300).
    return {pixel.x / _scale, (frame.height - pixel.y) / _scale};
}

void SceneManager::setAnimationInterval(double seconds) {
    CT_ASSERT(seconds > 0, "animation interval must be positive");
    if (seconds > 0) {
        _animationInterval = seconds;
    }
}

void SceneManager::runWithScene(Scene* scene) {
    CT_ASSERT(scene != nullptr, "runWithScene needs a scene");
    CT_ASSERT(_running == nullptr, "a scene is running already; use replaceScene");
    if (scene == nullptr) {
        return;
    }
    if (_running != nullptr) {
        replaceScene(scene);
        return;
    }
    _next = scene;
    // The first scene enters at once, without waiting for a frame.
    applyNextScene();
}

void SceneManager::replaceScene(Scene* scene) {
    CT_ASSERT(scene != nullptr, "replaceScene needs a scene");
    if (scene != nullptr) {
        // Of several requests before the next frame the last one wins. The change waits for
        // stepFrame, so a scene may ask for its own replacement from a timer or touch handler and
        // is not exited in the middle of it.
        _next = scene;
    }
}

void SceneManager::applyNextScene() {
    if (_next == nullptr) {
        return;
    }
    // Taken out of _next before any callback runs, so a replaceScene made by one of them stays
    // queued for the next frame.
    RefPtr<Scene> next = std::move(_next);
    RefPtr<Scene> previous = std::move(_running);
    auto* transition = dynamic_cast<TransitionFade*>(next.get());
    if (transition != nullptr && previous != nullptr &&
        !dynamic_cast<TransitionFade*>(previous.get())) {
        // The transition takes the outgoing scene over; it exits at the midpoint.
        transition->setOutgoingScene(previous);
        // The outgoing scene is told that its exit starts, but it is neither exited nor cleaned up
        // here; clearing `previous` skips the block below. A fade that replaces a running fade
        // does not come this way: the old fade is exited and cleaned up like a plain scene.
        previous->onExitTransitionDidStart();
        previous = nullptr;
    }
    if (previous != nullptr) {
        if (previous->isRunning()) {
            previous->onExitTransitionDidStart();
            previous->onExit();
        }
        previous->cleanup();
    }
    // Set before onEnter, so the entering scene's callbacks already find it as the running one.
    _running = next;
    if (transition == nullptr) {
        // Whoever switched input off (a punch, a closing animation) may have left with the old
        // scene before switching it on again; a fade switches it on at its own end.
        _eventDispatcher->setEnabled(true);
    }
    next->onEnter();
    next->onEnterTransitionDidFinish();
}

void SceneManager::finishTransition(Scene* transition, Scene* incoming) {
    // A fade that has itself been replaced is no longer the running scene, and its late call must
    // not bring its incoming scene back.
    if (_running.get() != transition || incoming == nullptr) {
        return;
    }
    // Assigning _running may drop the last other reference to the transition, which is still used
    // below.
    RefPtr<Scene> keep(transition);
    _running = incoming;
    transition->onExit();
    transition->cleanup();
    incoming->onEnterTransitionDidFinish();
}

void SceneManager::queueTouch(TouchPhase phase, int id, const Vec2& designLocation) {
    if (_touchObserver) {
        _touchObserver(phase, id, designLocation);
    }
    _input.push_back({phase, id, designLocation});
}

void SceneManager::dispatchQueuedInput() {
    // Handlers that queue touches while this runs add to the emptied _input; those touches wait
    // for the next frame, and the list being walked does not change.
    _dispatching.swap(_input);
    for (const QueuedTouch& queued : _dispatching) {
        // An unknown id creates a null entry here. An Ended for id 7 with no Began before it is
        // skipped and leaves such an entry, which the sweep after the loop removes.
        RefPtr<Touch>& touch = _touches[queued.id];
        // Began makes a new Touch even if the id still has one; other phases update the existing
        // object.
        if (queued.phase == TouchPhase::Began || touch == nullptr) {
            if (queued.phase != TouchPhase::Began) {
                continue;  // a gesture that never began: nothing to continue
            }
            touch = Touch::create(queued.id, queued.location);
        } else {
            touch->setTouchInfo(queued.id, queued.location, false);
        }
        // The erase below destroys the map entry that `touch` refers to, so from here on only this
        // reference is used.
        RefPtr<Touch> current = touch;
        if (queued.phase == TouchPhase::Ended || queued.phase == TouchPhase::Cancelled) {
            _touches.erase(queued.id);
        }
        _eventDispatcher->dispatchTouch(queued.phase, current.get(), _running.get());
    }
    _dispatching.clear();
    std::erase_if(_touches, [](const auto& entry) { return entry.second == nullptr; });
}

void SceneManager::stepFrame(double dt, Renderer* renderer) {
    _stepping = true;
    applyNextScene();
    if (!_input.empty()) {
        dispatchQueuedInput();
    }
    _scheduler->update(dt);
    _actionManager->update(dt);
    // Without a renderer the frame still runs timers, actions and input; only the drawing is left
    // out.
    if (renderer != nullptr && _running != nullptr) {
        _running->visit(*renderer, AffineTransform::identity());
    }
    AutoreleasePool::getInstance().drain();
    _stepping = false;
    // Counted at the end, so code running inside a frame reads the totals of the frames before it.
    ++_totalFrames;
    _totalTime += dt;
    Clock::advance(dt);
}

}  // namespace ct
