/*
 * Starts an application delegate and then drives its frames by hand, turning seconds into a count
 * of whole frames that are stepped without waiting for a clock.
 */
#include "engine/backend/headless/headless_app.h"

#include <cmath>

#include "engine/platform/application.h"
#include "engine/platform/scene_manager.h"

namespace ct {

bool HeadlessApp::launch(ApplicationDelegate& delegate) {
    delegate.initContextAttributes();
    return delegate.applicationDidFinishLaunching();
}

uint64_t HeadlessApp::framesFor(double seconds) {
    // Written as a negation so that NaN also gives 0 frames.
    if (!(seconds > 0)) {
        return 0;
    }
    const double interval = SceneManager::getInstance()->getAnimationInterval();
    const double frames = std::round(seconds / interval);
    return frames < 1 ? 1 : static_cast<uint64_t>(frames);
}

uint64_t HeadlessApp::advance(double seconds) {
    SceneManager* manager = SceneManager::getInstance();
    const uint64_t frames = framesFor(seconds);
    uint64_t run = 0;
    // Both conditions are asked again before each frame, so the count returned can be below
    // framesFor's.
    for (; run < frames && manager->isAnimating() && !manager->isEndRequested(); ++run) {
        manager->stepFrame();
    }
    return run;
}

}  // namespace ct
