#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ct {

class ApplicationDelegate;
class Renderer;

// What a backend gives the game: it opens (a view for the scene manager, a window or none),
// pumps the events that came in between frames, presents frames through its renderer, and shuts
// down. The headless and the SDL backends implement it side by side.
class Platform {
  public:
    virtual ~Platform() = default;

    // Opens the platform and gives the scene manager its view; false, with the reason in
    // `error`, when it cannot start.
    virtual bool init(std::string* error = nullptr) = 0;
    // Closes what init opened; safe to call more than once.
    virtual void shutdown() = 0;
    [[nodiscard]] virtual bool isInitialized() const = 0;

    // Where the platform sends the application to the background and back (a minimised
    // window); null for none.
    virtual void setDelegate(ApplicationDelegate* delegate) { (void)delegate; }
    // Turns what happened since the last call into engine input (touches queued for the next
    // frame, a closed window ending the scene manager).
    virtual void pumpEvents() = 0;
    // Steps one frame of the animation interval drawn through getRenderer() and shows it.
    virtual void presentFrame() = 0;
    // The one frame step every loop calls (runFrames, a window's real-time loop, a host that
    // owns the loop, such as a browser's animation frame): one frame of the animation
    // interval, drawn and shown when `shown`, else only stepped. Events are the caller's to
    // pump before it.
    void stepFrame(bool shown);
    // What frames are drawn into; null when the platform draws nothing.
    [[nodiscard]] virtual Renderer* getRenderer() const = 0;
};

// The one place a time becomes frames: round(seconds / interval) of the scene manager's
// animation interval, at least one for any positive time, none for none.
[[nodiscard]] uint64_t framesFor(double seconds);

// Called by runFrames before each frame, once its events are pumped, with the number the frame
// will have (the scene manager's total frames): the place a replay queues its recorded input.
// False ends the run before that frame.
using FrameHook = std::function<bool(uint64_t frame)>;

// Virtual time, as fast as the CPU allows: up to `frames` frames while the frame loop animates
// and no end is asked for, events pumped before each, only the last one presented (the others
// only step). Answers the frames run.
uint64_t runFrames(Platform& platform, uint64_t frames, const FrameHook& beforeFrame = {});
// runFrames(platform, framesFor(seconds)).
uint64_t advance(Platform& platform, double seconds);

}  // namespace ct
