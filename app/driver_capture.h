#pragma once

#include <memory>
#include <string>

namespace ct::sdl {
class SdlPlatform;
}

namespace chronotap {

// Draws the current frame offscreen with the software renderer and writes it as a PNG. Video
// starts with the first screenshot, so sessions that take none never start it.
class FrameCapture {
  public:
    FrameCapture(int frameWidth, int frameHeight);
    ~FrameCapture();
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;

    // False with a sentence in `error` when it could not.
    bool save(const std::string& path, std::string& error);

  private:
    int _frameWidth;
    int _frameHeight;
    std::unique_ptr<ct::sdl::SdlPlatform> _app;
};

// Writes `app`'s last frame to `path` when a path is given, and says so on standard output (or
// why not on standard error); false only when a screenshot was asked for and not written.
bool saveLastFrame(ct::sdl::SdlPlatform& app, const std::string& path);

}  // namespace chronotap
