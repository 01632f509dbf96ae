/*
 * Turns the command line into a RunnerOptions and prints the help text that describes it. The
 * parser walks the arguments once from left to right, takes a flag's value from the argument after
 * it, and stops at the first bad one with a sentence for the user in `problem`. Rules that span
 * two flags are checked after the walk, so the flags may come in either order. It prints nothing
 * itself: the caller acts on `help` or reports the problem.
 */
#include "runner_options.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "ct/storage/key_value_store.h"

namespace chronotap {

// The text is a printf format, so a literal percent sign in it must be doubled. Its three
// conversions take their arguments in order: the default seconds, the default store path, the
// default seconds again. The defaults with a conversion therefore follow the code, while 720x1280
// is typed out and has to be changed together with RunnerOptions.
void printRunnerUsage(std::FILE* to) {
    std::fprintf(
        to,
        "usage: chronotap [--headless] [--frame-size WxH] [--quit-after SECONDS]\n"
        "                 [--screenshot PATH] [--res DIR] [--store PATH] [--start START]\n"
        "                 [--record FILE] [--verbose]\n"
        "                 [--autoplay [--autoplay-turns N]]\n"
        "       chronotap --replay FILE [--res DIR] [--store PATH] [--screenshot PATH]\n"
        "                 [--verbose]\n"
        "       chronotap store ...   inspect or edit a saved game (chronotap store --help)\n"
        "       chronotap --drive     the automation driver (JSON lines on standard input)\n"
        "  --headless            draw offscreen with the software renderer, on virtual time\n"
        "                        (as fast as the CPU allows); no display needed\n"
        "  --frame-size WxH      frame size in pixels (default 720x1280); a window is scaled\n"
        "                        down to fit the screen\n"
        "  --quit-after SECONDS  quit after this time: real seconds in a window (default: when\n"
        "                        the window is closed), virtual seconds headless (default %g)\n"
        "  --screenshot PATH     write a PNG of the last frame to PATH when quitting\n"
        "  --res DIR             the content folder (default: $CHRONOTAP_RES if set, else res\n"
        "                        in the working directory)\n"
        "  --store PATH          the saved game (default: %s); one that cannot be\n"
        "                        opened stops the run, naming why; :memory: plays unsaved\n"
        "  --start START         the first scene: launch (default, the home screen),\n"
        "                        world:FILE (a level's play field, from its world file) or\n"
        "                        level:NAME (the game scene of that level, as the level\n"
        "                        selection opens it: level:2012)\n"
        "  --record FILE         write what comes in from outside (touches, the Java side's\n"
        "                        answers) to FILE, for --replay\n"
        "  --replay FILE         play a recording back headless on virtual time, from its\n"
        "                        recorded store (into an empty --store, default in memory);\n"
        "                        exit status 2 when the recording is refused, 1 when the\n"
        "                        replay went another way\n"
        "  --verbose             the log's info and debug lines on standard error too (by\n"
        "                        default only its warnings and errors)\n"
        "  --autoplay            a built-in player plays: the guide, the level selection, the\n"
        "                        stages and the boxes, turn after turn, by touches as a person\n"
        "                        would (in a window at real speed; headless as fast as it can,\n"
        "                        until --quit-after if given)\n"
        "  --autoplay-turns N    with --autoplay: quit once N play-throughs are finished and the\n"
        "                        home screen is back (default: play until quit)\n"
        "Without a display and without --headless, the game runs headless for --quit-after\n"
        "seconds (default %g; with --autoplay-turns and no --quit-after, until those\n"
        "play-throughs are finished); --screenshot PATH keeps a picture of its last frame.\n",
        kDefaultHeadlessSeconds, ct::KeyValueStore::defaultPath().c_str(), kDefaultHeadlessSeconds);
}

// Fields are written as their flags are met, so after a false answer `options` may be half filled
// and must not be used. A flag given twice keeps its last value.
bool parseRunnerOptions(int argc, char** argv, RunnerOptions& options, std::string& problem) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every branch that reads argv[++i] tests this first, which keeps the read inside argv. A
        // flag that comes last without its value fails its own branch and falls through to the
        // final else.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            // Help ends the parse at once: later arguments are not looked at and the check after
            // the loop is skipped. A bad argument before it is still reported instead.
            return true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--quit-after" && hasValue) {
            char* end = nullptr;
            options.quitAfter = std::strtod(argv[++i], &end);
            // An empty value leaves `end` at its start, and "5s" leaves it at the "s"; both are
            // refused. Writing !(x >= 0) instead of x < 0 also refuses NaN, for which each
            // comparison is false. The upper limit catches infinity and has the same value as
            // kAutoplayForever.
            if (end == argv[i] || *end != '\0' || !(options.quitAfter >= 0) ||
                options.quitAfter > 1e7) {
                problem =
                    std::string("--quit-after needs a number of seconds, not '") + argv[i] + "'";
                return false;
            }
            // Tells an explicit 0 from the default 0, which quitAfter alone cannot do.
            options.quitAfterGiven = true;
        } else if (arg == "--frame-size" && hasValue) {
            if (!parseFrameSize(argv[++i], options.frameWidth, options.frameHeight)) {
                problem = std::string("--frame-size needs WxH in pixels, not '") + argv[i] + "'";
                return false;
            }
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = argv[++i];
        } else if (arg == "--res" && hasValue) {
            options.res = argv[++i];
        } else if (arg == "--store" && hasValue) {
            options.store = argv[++i];
        } else if (arg == "--record" && hasValue) {
            options.record = argv[++i];
        } else if (arg == "--replay" && hasValue) {
            options.replay = argv[++i];
        } else if (arg == "--start" && hasValue) {
            const auto start = parseDriverStart(argv[++i]);
            if (!start) {
                problem = std::string("--start needs launch, world:FILE or level:NAME, not '") +
                          argv[i] + "'";
                return false;
            }
            options.start = *start;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--autoplay") {
            options.autoplay = true;
        } else if (arg == "--autoplay-turns" && hasValue) {
            char* end = nullptr;
            const long turns = std::strtol(argv[++i], &end, 10);
            // "2.5" stops at the point and is refused, as are "0" and "-3". A number too large for
            // long comes back as its largest value, which the upper limit refuses, so the cast to
            // int below cannot lose anything.
            if (*end != '\0' || end == argv[i] || turns < 1 || turns > 1000000) {
                problem = std::string("--autoplay-turns needs a number of play-throughs, not '") +
                          argv[i] + "'";
                return false;
            }
            options.autoplayTurns = static_cast<int>(turns);
        } else {
            // Only an option that takes a value can lack one; anything else is unknown.
            static constexpr std::string_view kTakeValues[] = {
                "--quit-after", "--frame-size", "--screenshot", "--res",           "--store",
                "--record",     "--replay",     "--start",      "--autoplay-turns"};
            // The list must name each flag whose branch tests hasValue. With "--res" as the last
            // argument the answer is "'--res' needs a value"; a flag left out of the list would be
            // called unknown instead.
            const bool takesValue = std::find(std::begin(kTakeValues), std::end(kTakeValues),
                                              arg) != std::end(kTakeValues);
            problem = takesValue ? "'" + arg + "' needs a value" : "unknown option '" + arg + "'";
            return false;
        }
    }
    // A parsed count is at least 1, so 0 here means that the flag was not given.
    if (options.autoplayTurns > 0 && !options.autoplay) {
        problem = "--autoplay-turns needs --autoplay";
        return false;
    }
    return true;
}

}  // namespace chronotap
