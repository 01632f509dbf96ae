#pragma once
// The runner's command line: the desktop window, headless runs and the page in a browser (whose
// query parameters are these flags without their dashes) read the same flags the same way.

#include <cstdio>
#include <string>

#include "driver_options.h"

namespace chronotap {

inline constexpr double kDefaultHeadlessSeconds = 10;
// Headless autoplay without --quit-after plays until its turns are done (or for ever).
inline constexpr double kAutoplayForever = 1e7;

struct RunnerOptions {
    bool help = false;  // --help: print the usage and stop
    bool headless = false;
    double quitAfter = 0;  // 0: until the window is closed (windowed) or the default (headless)
    bool quitAfterGiven = false;
    int frameWidth = 720;
    int frameHeight = 1280;
    std::string screenshot;
    std::string res;
    std::string store;
    DriverStart start;
    std::string record;
    std::string replay;
    bool verbose = false;  // the info and debug lines of the log too, not only its problems
    bool autoplay = false;
    int autoplayTurns = 0;  // 0: until quit
};

void printRunnerUsage(std::FILE* to);

// False, with what was wrong in `problem`, for a bad command line.
bool parseRunnerOptions(int argc, char** argv, RunnerOptions& options, std::string& problem);

}  // namespace chronotap
