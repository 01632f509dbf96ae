#pragma once

#include <cstdint>

namespace ct {

class ApplicationDelegate;

// The headless backend: no window, no drawing, no sound device. Time is virtual: advance()
// runs whole frames of the animation interval as fast as the CPU allows.
class HeadlessApp {
  public:
    // Launches the delegate: context attributes, then applicationDidFinishLaunching.
    static bool launch(ApplicationDelegate& delegate);

    // Runs round(seconds / interval) frames (at least one for any positive time) while the
    // frame loop is animating; answers the number of frames run.
    static uint64_t advance(double seconds);
    static uint64_t framesFor(double seconds);
};

}  // namespace ct
