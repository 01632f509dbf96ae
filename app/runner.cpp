#include "runner.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/backend/headless/headless_app.h"
#include "engine/base.h"
#include "engine/platform.h"
#include "engine/scene.h"

namespace chronotap {
namespace {

constexpr const char* kUsage =
    "usage: chronotap [--quit-after SECONDS] [--frame-size WxH]\n"
    "  --quit-after SECONDS  virtual seconds to run before quitting (default 10)\n"
    "  --frame-size WxH      frame size in pixels (default 720x1280)\n";

struct Options {
    double quitAfter = 10;
    int frameWidth = 720;
    int frameHeight = 1280;
};

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--quit-after" && hasValue) {
            char* end = nullptr;
            options.quitAfter = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(options.quitAfter >= 0)) {
                return false;
            }
        } else if (arg == "--frame-size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &options.frameWidth, &options.frameHeight) != 2 ||
                options.frameWidth <= 0 || options.frameHeight <= 0) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int runGame(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    auto* manager = ct::SceneManager::getInstance();
    manager->setView(ct::View::create(
        "chronotap",
        ct::Size(static_cast<float>(options.frameWidth), static_cast<float>(options.frameHeight))));
    manager->setAnimationInterval(1.0 / 60.0);
    manager->setDesignResolutionSize(640, 900, ct::ResolutionPolicy::FixedWidth);
    const ct::Size visible = manager->getVisibleSize();
    std::printf("chronotap: headless, frame %dx%d, design %gx%g points\n", options.frameWidth,
                options.frameHeight, visible.width, visible.height);
    manager->runWithScene(ct::Scene::create());
    const uint64_t frames = ct::HeadlessApp::advance(options.quitAfter);
    std::printf("chronotap: ran %llu frames (%.2f s of virtual time), quitting\n",
                static_cast<unsigned long long>(frames), manager->getTotalTime());
    ct::SceneManager::destroyInstance();
    return 0;
}

}  // namespace chronotap
