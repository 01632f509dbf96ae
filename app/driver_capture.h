#pragma once

#include <memory>
#include <string>

namespace ct {
class Node;
}

namespace chronotap {

// Renders a frame offscreen and writes it as a PNG.
class FrameCapture {
  public:
    virtual ~FrameCapture() = default;
    // Draws `root` into a frame of the session's size and writes it to `path`; false with a
    // sentence in `error` when it could not.
    virtual bool save(ct::Node& root, const std::string& path, std::string& error) = 0;

    // Null (with the reason in `error`) when this build or machine cannot render offscreen.
    [[nodiscard]] static std::unique_ptr<FrameCapture> create(int frameWidth, int frameHeight,
                                                              std::string& error);
};

}  // namespace chronotap
