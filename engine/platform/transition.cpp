/*
 * Fades between two scenes through a solid colour while acting as the running scene itself. update
 * adds up the time, swaps the scenes at the midpoint and hands over to the scene manager at the
 * end. visit draws the current scene under an overlay that is opaque at the midpoint. Input is off
 * from onEnter to onExit.
 */
#include "ct/platform/transition.h"

#include <algorithm>
#include <cmath>

#include "ct/events/event_dispatcher.h"
#include "ct/platform/scene_manager.h"
#include "ct/scene/renderer.h"

namespace ct {
namespace {
// Keeps rounding errors in the summed frame times from delaying the swap or the end by a frame.
constexpr double kEpsilon = 1e-7;
}

TransitionFade* TransitionFade::create(double duration, Scene* scene, const Color3B& color) {
    return createAutoreleased<TransitionFade>(duration, scene, color);
}

bool TransitionFade::init(double duration, Scene* scene, const Color3B& color) {
    if (scene == nullptr || !Scene::init()) {
        return false;
    }
    _incoming = scene;
    _duration = std::max(0.0, duration);
    _color = color;
    return true;
}

Scene* TransitionFade::getShownScene() const {
    return _swapped ? _incoming.get() : _outgoing.get();
}

uint8_t TransitionFade::getOverlayOpacity() const {
    const double half = _duration / 2;
    if (half <= 0) {
        return _finished ? 0 : 255;
    }
    // With a duration of 1, both 0.25 and 0.75 seconds give t = 0.5 and an opacity of 128.
    const double t =
        _swapped ? 1.0 - std::min(1.0, (_elapsed - half) / half) : std::min(1.0, _elapsed / half);
    return static_cast<uint8_t>(std::lround(255.0 * std::clamp(t, 0.0, 1.0)));
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    getEventDispatcher()->setEnabled(false);
    scheduleUpdate();
    // With nothing to fade out the incoming scene enters at once. t then starts at 2 and is
    // clamped to 1, so the overlay stays opaque until the midpoint.
    if (_outgoing == nullptr) {
        swapScenes();
    }
}

void TransitionFade::onExit() {
    if (!_finished) {
        // Replaced before the end: neither scene may keep running unseen.
        for (Scene* scene : {_outgoing.get(), _swapped ? _incoming.get() : nullptr}) {
            if (scene != nullptr && scene->isRunning()) {
                scene->onExit();
                scene->cleanup();
            }
        }
        _outgoing = nullptr;
        _finished = true;
    }
    Scene::onExit();
    getEventDispatcher()->setEnabled(true);
}

void TransitionFade::swapScenes() {
    _swapped = true;
    if (RefPtr<Scene> outgoing = std::move(_outgoing)) {
        if (outgoing->isRunning()) {
            outgoing->onExit();
        }
        outgoing->cleanup();
    }
    _incoming->onEnter();
}

void TransitionFade::update(float dt) {
    if (_finished) {
        return;
    }
    _elapsed += dt;
    if (!_swapped && _elapsed + kEpsilon >= _duration / 2) {
        swapScenes();
    }
    if (_elapsed + kEpsilon >= _duration) {
        // Must be set before finishTransition, which calls onExit: with it unset, onExit would
        // shut down the incoming scene too.
        _finished = true;
        unscheduleUpdate();
        SceneManager::getInstance()->finishTransition(this, _incoming.get());
    }
}

void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (Scene* shown = getShownScene()) {
        shown->visit(renderer, parentToWorld);
    }
    const uint8_t opacity = getOverlayOpacity();
    if (opacity > 0) {
        const Size size = getContentSize();
        renderer.drawSolidRect(parentToWorld, Rect(0, 0, size.width, size.height),
                               Color4B(_color, opacity));
    }
}

}  // namespace ct
