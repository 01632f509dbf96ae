#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace chronotap {

// The first scene of a drive session.
struct DriverStart {
    enum class Kind { Launch, World, Level };
    Kind kind = Kind::Launch;
    std::string argument;  // the world file or the level name
};

// `chronotap --drive [--store PATH] [--res DIR] [--frame-size WxH] [--time SECONDS]
// [--start launch|world:FILE|level:NAME]`.
struct DriverOptions {
    // A store in memory unless a path is given: scripts never touch a player's save by accident.
    std::string storePath = ":memory:";
    std::string resourceDirectory;  // empty: $CHRONOTAP_RES, else "res" in the working directory
    int frameWidth = 720;
    int frameHeight = 1280;
    std::optional<double> time;  // the clock's current time; the system time when absent
    DriverStart start;
    std::string recordPath;  // --record: where the session's input is written, when given
    bool help = false;       // --help: print the usage and stop
};

// The largest clock a run starts at (--time, a recording's clock): the game seeds its random
// numbers from the clock as a long, and 1e12 s (some 31,000 years) leaves room for any run.
inline constexpr double kMaxClockSeconds = 1e12;

extern const char* const kDriverUsage;

// Parses argv (which holds "--drive" somewhere). Empty, with the reason in `error`, when an
// argument is unknown, lacks its value or has a bad one.
[[nodiscard]] std::optional<DriverOptions> parseDriverOptions(int argc, char** argv,
                                                              std::string& error);
[[nodiscard]] std::optional<DriverStart> parseDriverStart(std::string_view text);
// "WxH" in pixels, each 1 to 16384; false (and nothing set) for anything else.
[[nodiscard]] bool parseFrameSize(std::string_view text, int& width, int& height);

}  // namespace chronotap
