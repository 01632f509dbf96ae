#pragma once
// Helpers of the SDL backend's tests: an offscreen app with a fresh scene manager per test,
// pictures made on the fly, and golden-picture comparison with a tolerance.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "ct/sdl/sdl_platform.h"
#include "ct/sdl/sdl_renderer.h"
#include "ct/ttf/ttf_fonts.h"
#include "support/engine_fixture.h"
#include "support/scratch_folder.h"

namespace ct::test {

// This process's own folder under the temporary one, made anew in a forked child: suites of
// several builds, or two copies of one, run side by side without touching each other's files.
// Removed at exit when every test passed; kept for a look otherwise.
inline std::filesystem::path processScratchRoot() {
    static pid_t owner = 0;
    // Destroyed at exit, after the handler below has decided whether it stays.
    static std::optional<ScratchFolder> root;
    if (owner != ::getpid()) {
        const bool first = owner == 0;
        owner = ::getpid();
        root.emplace("chronotap-sdl");  // the parent's, in a child, is left to the parent
        if (first) {
            std::atexit([] {
                if (!::testing::UnitTest::GetInstance()->Passed()) {
                    root->keep();
                }
            });
        }
    }
    return root->path();
}

// A folder of this test's own, emptied first.
inline std::filesystem::path scratchDirectory() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    const auto dir = processScratchRoot() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

class SdlTest : public ::testing::Test {
  protected:
    // A design of `design` points shown in a frame of `frame` pixels (fixed width).
    void start(Size frame, Size design, bool headless = true) {
        manager = SceneManager::getInstance();
        manager->setAnimationInterval(1.0 / 60.0);
        sdl::SdlPlatform::Options options;
        options.headless = headless;
        options.frameSize = frame;
        std::string error;
        ASSERT_TRUE(app.init(options, &error)) << error;
        manager->setDesignResolutionSize(design.width, design.height, ResolutionPolicy::FixedWidth);
        scene = Scene::create();
        manager->runWithScene(scene);
    }
    void TearDown() override {
        SceneManager::destroyInstance();
        app.shutdown();
        Clock::useSystemTime();
    }

    [[nodiscard]] sdl::SdlRenderer& renderer() const { return *app.getSdlRenderer(); }

    ttf::InstalledFonts fonts;
    sdl::SdlPlatform app;
    SceneManager* manager = nullptr;
    Scene* scene = nullptr;
};

// A picture of `width` x `height` filled by `pixel(x, y)` (y from the top), as RGBA.
template <typename F>
sdl::Image makeImage(int width, int height, F pixel) {
    sdl::Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Color4B c = pixel(x, y);
            uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    }
    return image;
}

inline constexpr Color4B kRed{230, 40, 40, 255};
inline constexpr Color4B kYellow{250, 210, 30, 255};
inline constexpr Color4B kBlue{30, 60, 230, 255};
inline constexpr Color4B kClear{0, 0, 0, 0};

inline bool near(Color4B a, Color4B b, int tolerance = 12) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// An arrow 40 x 24 pointing right, with a blue mark in its top left corner: shows mirroring and
// rotation at a glance.
inline sdl::Image arrowImage() {
    return makeImage(40, 24, [](int x, int y) {
        if (x < 6 && y < 6) {
            return kBlue;
        }
        if (x < 28 && y >= 8 && y < 16) {
            return kRed;
        }
        const int head = x - 28;
        return head >= 0 && std::abs(y - 12) <= 12 - head ? kYellow : kClear;
    });
}

// Squares of 10 points, red and white, 100 x 100.
inline sdl::Image checkerImage() {
    return makeImage(100, 100, [](int x, int y) {
        return (x / 10 + y / 10) % 2 ? kRed : Color4B(255, 255, 255, 255);
    });
}

inline Color4B pixelAt(const sdl::Image& image, int x, int y) {
    const uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Compares `actual` with tests/sdl/golden/<name>.png: a pixel differs when a channel is off by
// more than `channelTolerance`; at most `maxDifferentFraction` of the pixels may differ.
// With CHRONOTAP_UPDATE_GOLDEN=1 the golden is written instead. On failure the drawn picture
// is kept next to the scratch files for a look.
inline ::testing::AssertionResult matchesGolden(const sdl::Image& actual, const std::string& name,
                                                int channelTolerance = 24,
                                                double maxDifferentFraction = 0.005) {
    const std::string golden = std::string(CHRONOTAP_GOLDEN_DIR) + "/" + name + ".png";
    const char* update = std::getenv("CHRONOTAP_UPDATE_GOLDEN");
    if (update != nullptr && update[0] == '1') {
        if (!sdl::writePng(actual, golden)) {
            return ::testing::AssertionFailure() << "could not write " << golden;
        }
        return ::testing::AssertionSuccess() << "updated " << golden;
    }
    const sdl::Image expected = sdl::readPng(golden);
    if (expected.empty()) {
        return ::testing::AssertionFailure()
               << golden << " is missing (run with CHRONOTAP_UPDATE_GOLDEN=1 to make it)";
    }
    const auto keep = [&] {
        const auto path = processScratchRoot() / ("actual-" + name + ".png");
        sdl::writePng(actual, path.string());
        return path.string();
    };
    if (expected.width != actual.width || expected.height != actual.height) {
        return ::testing::AssertionFailure()
               << name << ": drawn " << actual.width << "x" << actual.height << ", golden "
               << expected.width << "x" << expected.height << " (drawn kept in " << keep() << ")";
    }
    std::size_t different = 0;
    for (std::size_t i = 0; i < actual.rgba.size(); i += 4) {
        for (std::size_t k = 0; k < 4; ++k) {
            if (std::abs(int(actual.rgba[i + k]) - int(expected.rgba[i + k])) > channelTolerance) {
                ++different;
                break;
            }
        }
    }
    const double fraction = double(different) / double(actual.rgba.size() / 4);
    if (fraction > maxDifferentFraction) {
        return ::testing::AssertionFailure()
               << name << ": " << different << " pixels (" << fraction * 100
               << "%) differ from the golden (drawn kept in " << keep() << ")";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace ct::test
