/*
 * Takes screenshots in two ways: FrameCapture keeps a headless SDL platform of its own, started on
 * demand with the frame size given at construction, while saveLastFrame writes from a platform the
 * caller already runs.
 */
#include "driver_capture.h"

#include <cstdio>

#include "ct/sdl/sdl_platform.h"

namespace chronotap {

FrameCapture::FrameCapture(int frameWidth, int frameHeight)
    : _frameWidth(frameWidth), _frameHeight(frameHeight) {}

// Defined here, where SdlPlatform is complete: the header only forward-declares it, and unique_ptr
// needs the full type to delete it.
FrameCapture::~FrameCapture() = default;

bool FrameCapture::save(const std::string& path, std::string& error) {
    if (!_app) {
        auto app = std::make_unique<ct::sdl::SdlPlatform>();
        ct::sdl::SdlPlatform::Options options;
        options.headless = true;
        options.frameSize = {static_cast<float>(_frameWidth), static_cast<float>(_frameHeight)};
        std::string why;
        if (!app->init(options, &why)) {
            error = "Offscreen rendering could not start (" + why + ").";
            return false;
        }
        // Kept only once init has succeeded, so a failed start leaves _app empty and the next save
        // tries again.
        _app = std::move(app);
    }
    if (!_app->saveScreenshot(path)) {
        error = "The screenshot could not be written to '" + path + "' (the log says why).";
        return false;
    }
    return true;
}

bool saveLastFrame(ct::sdl::SdlPlatform& app, const std::string& path) {
    if (path.empty()) {
        return true;
    }
    if (!app.saveScreenshot(path)) {
        std::fprintf(stderr, "chronotap: the screenshot could not be written to %s\n",
                     path.c_str());
        return false;
    }
    std::printf("chronotap: screenshot of the last frame written to %s\n", path.c_str());
    return true;
}

}  // namespace chronotap
