#pragma once

#include <optional>
#include <string>
#include <utility>

#include "ct/base/geometry.h"
#include "ct/platform/platform.h"

namespace ct {

// The headless platform: no window, no drawing, no sound device, no events of its own. Time is
// virtual: frames run as fast as the CPU allows (ct::advance).
class HeadlessPlatform : public Platform {
  public:
    struct Options {
        // The view's frame in pixels; without one the scene manager's frame is the design size.
        std::optional<Size> frameSize;
        std::string title = "chronotap";
    };

    HeadlessPlatform() = default;
    explicit HeadlessPlatform(Options options) : _options(std::move(options)) {}

    bool init(std::string* error = nullptr) override;
    void shutdown() override { _initialized = false; }
    [[nodiscard]] bool isInitialized() const override { return _initialized; }
    void pumpEvents() override {}
    // One frame stepped; there is nothing to draw into nor to show.
    void presentFrame() override;
    [[nodiscard]] Renderer* getRenderer() const override { return nullptr; }

  private:
    Options _options;
    bool _initialized = false;
};

}  // namespace ct
