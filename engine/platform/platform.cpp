/*
 * Turns a span of seconds into whole frames and runs them. The loop pumps events, asks the hook,
 * then steps, and it stops early when the manager stops animating, an end is requested or the hook
 * answers false; the count returned is of completed frames.
 */
#include "ct/platform/platform.h"

#include <cmath>

#include "ct/platform/scene_manager.h"

namespace ct {

uint64_t framesFor(double seconds) {
    // Negated so that NaN also gives 0.
    if (!(seconds > 0)) {
        return 0;
    }
    // At an interval of 0.02, 0.5 seconds gives 25 frames; 0.001 rounds to 0 and is raised to 1,
    // so a positive span steps at least once.
    const double frames = std::round(seconds / SceneManager::getInstance()->getAnimationInterval());
    return frames < 1 ? 1 : static_cast<uint64_t>(frames);
}

void Platform::stepFrame(bool shown) {
    if (shown) {
        presentFrame();
    } else {
        SceneManager::getInstance()->stepFrame();
    }
}

uint64_t runFrames(Platform& platform, uint64_t frames, const FrameHook& beforeFrame) {
    SceneManager* manager = SceneManager::getInstance();
    uint64_t run = 0;
    for (; run < frames && manager->isAnimating() && !manager->isEndRequested(); ++run) {
        platform.pumpEvents();
        if (beforeFrame && !beforeFrame(manager->getTotalFrames())) {
            break;
        }
        // Only the last requested frame goes through presentFrame; a run cut short before it
        // presents nothing.
        platform.stepFrame(run + 1 == frames);
    }
    return run;
}

uint64_t advance(Platform& platform, double seconds) {
    return runFrames(platform, framesFor(seconds));
}

}  // namespace ct
