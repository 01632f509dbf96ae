#pragma once

namespace chronotap {

// Parses the runner's options and runs the game; answers the process exit status.
int runGame(int argc, char** argv);

}  // namespace chronotap
