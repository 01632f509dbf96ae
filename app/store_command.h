#pragma once

namespace chronotap {

// `store dump|get KEY|set KEY TYPE VALUE|reset [--store PATH]`; argv[0] is "store".
// Answers the exit status: 0, 1 for a failure, 2 with a usage line for bad arguments.
int runStoreCommand(int argc, char** argv);

}  // namespace chronotap
