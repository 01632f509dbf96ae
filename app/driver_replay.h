#pragma once

#include <string>

namespace chronotap {

struct ReplayOptions {
    std::string recording;
    std::string resourceDirectory;  // empty: $CHRONOTAP_RES, else "res"
    // Where the replay's store lives; it must start empty. In memory by default, so a replay
    // never touches a player's save.
    std::string storePath = ":memory:";
    std::string screenshot;  // a PNG of the final frame, when given
};

// `chronotap --replay FILE`: plays a recording back headless on virtual time. Exit status 0 when
// the run was reproduced; 2 when the recording is refused (unreadable, another build or format,
// a bad line) or the store is not empty, before anything runs; 1 when the replay went another
// way than the recording (the Java side's answers came at other frames) or the screenshot could
// not be written.
int runReplay(const ReplayOptions& options);

}  // namespace chronotap
