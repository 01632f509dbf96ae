#include "driver_capture.h"

namespace chronotap {

std::unique_ptr<FrameCapture> FrameCapture::create(int, int, std::string& error) {
    error = "Screenshots need the SDL backend, which is not part of this build yet.";
    return nullptr;
}

}  // namespace chronotap
