/*
 * Turns the command line of a drive session into a DriverOptions value. parseDriverOptions walks
 * argv once from left to right and hands the frame size and the first scene to parseFrameSize and
 * parseDriverStart, which can also be called on their own. Bad input is reported by an empty
 * optional or by false, and parseDriverOptions alone adds a message for the user. The parsers
 * share no state.
 */
#include "driver_options.h"

#include <charconv>
#include <cstdlib>

namespace chronotap {

const char* const kDriverUsage =
    "usage: chronotap --drive [--store PATH] [--res DIR] [--frame-size WxH] [--time SECONDS]\n"
    "                         [--start launch|world:FILE|level:NAME] [--record FILE]\n"
    "  reads one JSON command per line on standard input and answers each with one JSON line\n"
    "  --store PATH       the key-value store (default: a fresh store in memory)\n"
    "  --res DIR          the resource folder (default: $CHRONOTAP_RES, else ./res)\n"
    "  --frame-size WxH   frame size in pixels (default 720x1280)\n"
    "  --time SECONDS     the clock's current time (default: the system time at start)\n"
    "  --start START      the first scene: launch (default), world:FILE or level:NAME\n"
    "  --record FILE      write the session's touches, Java answers and store edits to FILE,\n"
    "                     for chronotap --replay\n"
    "  see docs/driver.md for the commands\n";

namespace {

// Comparing ptr with end refuses trailing text. The output can change even on failure: "12a" sets
// out to 12 and returns false. Empty text, a leading space and a leading '+' fail as well.
bool parseInt(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

bool parseFrameSize(std::string_view text, int& width, int& height) {
    // Parsed into locals, since parseInt may write its output and still fail, as for the height in
    // "720x12a".
    int w = 0;
    int h = 0;
    const size_t x = text.find('x');
    // The npos test must come first: npos + 1 wraps to 0, so without it a plain "720" would pass
    // as 720x720. With "1x2x3" the height text is "2x3", which parseInt refuses.
    if (x == std::string_view::npos || !parseInt(text.substr(0, x), w) ||
        !parseInt(text.substr(x + 1), h) || w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

std::optional<DriverStart> parseDriverStart(std::string_view text) {
    DriverStart start;
    if (text == "launch") {
        return start;
    }
    // The first colon splits, so the argument may hold colons itself: "world:a:b" gives "a:b".
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon + 1 == text.size()) {
        return std::nullopt;
    }
    const std::string_view kind = text.substr(0, colon);
    start.argument = std::string(text.substr(colon + 1));
    if (kind == "world") {
        start.kind = DriverStart::Kind::World;
    } else if (kind == "level") {
        start.kind = DriverStart::Kind::Level;
    } else {
        return std::nullopt;
    }
    return start;
}

std::optional<DriverOptions> parseDriverOptions(int argc, char** argv, std::string& error) {
    DriverOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--drive") {
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on, so a bad argument after --help still ends in an error.
            options.help = true;
            continue;
        }
        const bool takesValue = arg == "--store" || arg == "--res" || arg == "--frame-size" ||
                                arg == "--time" || arg == "--start" || arg == "--record";
        if (!takesValue) {
            error = "unknown argument '" + std::string(arg) + "'";
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            error = std::string(arg) + " needs a value";
            return std::nullopt;
        }
        // The next argument is taken whatever it looks like: "--store --drive" makes "--drive" the
        // path. A repeated option overwrites the earlier value.
        const std::string_view value = argv[++i];
        if (arg == "--store") {
            if (value.empty()) {
                error = "--store needs a path";
                return std::nullopt;
            }
            options.storePath = value;
        } else if (arg == "--res") {
            if (value.empty()) {
                error = "--res needs a folder";
                return std::nullopt;
            }
            options.resourceDirectory = value;
        } else if (arg == "--frame-size") {
            if (!parseFrameSize(value, options.frameWidth, options.frameHeight)) {
                error = "--frame-size wants WxH in pixels (1 to 16384), not '" +
                        std::string(value) + "'";
                return std::nullopt;
            }
        } else if (arg == "--record") {
            if (value.empty()) {
                error = "--record needs a path";
                return std::nullopt;
            }
            options.recordPath = value;
        } else if (arg == "--time") {
            const std::string text(value);
            char* end = nullptr;
            const double seconds = std::strtod(text.c_str(), &end);
            // For empty text strtod leaves end on the terminator, so that case needs its own test.
            // Writing !(seconds >= 0) also refuses NaN, which strtod accepts as "nan", and "inf"
            // fails the upper bound.
            if (text.empty() || *end != '\0' || !(seconds >= 0) || seconds > kMaxClockSeconds) {
                error = "--time wants seconds (a number from 0 to 1e12), not '" + text + "'";
                return std::nullopt;
            }
            options.time = seconds;
        } else {
            auto start = parseDriverStart(value);
            if (!start) {
                error = "--start wants launch, world:FILE or level:NAME, not '" +
                        std::string(value) + "'";
                return std::nullopt;
            }
            options.start = std::move(*start);
        }
    }
    return options;
}

}  // namespace chronotap
