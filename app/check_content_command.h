#pragma once

#include <string>
#include <vector>

namespace chronotap {

// The problem lines `check-content --res DIR` prints, in order ("res/FILE: KEY what"). Sounds
// are decoded through SDL's audio, so set SDL_AUDIODRIVER where there is no sound device.
[[nodiscard]] std::vector<std::string> checkContent(const std::string& res);

// `check-content [--res DIR]`; argv[0] is "check-content". Reads the content in DIR (the
// runner's res/ by default) with the game's own readers and prints one line per problem, naming
// the file and the key. Answers 0 when there is none, 1 when there is any, 2 with a usage line
// for bad arguments.
int runCheckContentCommand(int argc, char** argv);

}  // namespace chronotap
