#pragma once
// Where the benchmarks find the game's content.

#include <cstdlib>
#include <filesystem>

namespace ct::bench {

// $CHRONOTAP_RES, else the res/ folder beside bench/ in the source tree.
inline std::filesystem::path resourceDirectory() {
    if (const char* env = std::getenv("CHRONOTAP_RES"); env != nullptr && *env != 0) {
        return env;
    }
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "res";
}

}  // namespace ct::bench
