// Peak resident memory of two whole play-throughs by the built-in player, with every sound of
// the content decoded through the SDL backend (SDL_AUDIODRIVER=dummy: no device needed) and held
// for the whole run, as a window run holds its preloaded effects. Reports the peak after the
// decoding and after the play (getrusage ru_maxrss and /proc/self/status VmHWM) beside the goal.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_res.h"
#include "ct/sdl/sdl_audio.h"
#include "driver_autoplay.h"
#include "driver_session.h"
#include "game_process_main.h"

namespace {

namespace fs = std::filesystem;

constexpr double kGoalMiB = 64;

double maxRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The high-water mark of the resident set; 0 where /proc is not there.
double vmHwmMiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes / 1024.0;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

bool isSound(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".mp3" || ext == ".wav" || ext == ".ogg" || ext == ".flac";
}

void BM_TwoPlayThroughsPeakMemory(benchmark::State& state) {
    for (auto _ : state) {
        ct::sdl::SdlAudioBackend audio;
        if (audio.isMuted()) {
            state.SkipWithError("no sound device (run with SDL_AUDIODRIVER=dummy)");
            return;
        }
        state.counters["peak_MiB_opened"] = vmHwmMiB();
        int decoded = 0;
        for (const auto& entry : fs::recursive_directory_iterator(ct::bench::resourceDirectory())) {
            if (entry.is_regular_file() && isSound(entry.path()) &&
                audio.loadEffect(entry.path().string())) {
                ++decoded;
            }
        }
        state.counters["sounds_decoded"] = decoded;
        state.counters["peak_MiB_decoded"] = vmHwmMiB();

        chronotap::DriverOptions options;
        options.resourceDirectory = ct::bench::resourceDirectory().string();
        options.time = 1000;  // the same run every time
        chronotap::DriverSession session(options);
        std::string error;
        if (!session.start(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        chronotap::DriverAutoplay autoplay(session);
        if (!autoplay.play(2, 4 * 3600, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.counters["frames"] = static_cast<double>(autoplay.frames());
    }
    state.counters["peak_MiB_maxrss"] = maxRssMiB();
    state.counters["peak_MiB_VmHWM"] = vmHwmMiB();
    state.counters["goal_MiB"] = kGoalMiB;
    state.counters["goal_met"] = maxRssMiB() <= kGoalMiB && vmHwmMiB() <= kGoalMiB ? 1 : 0;
}
BENCHMARK(BM_TwoPlayThroughsPeakMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    return ct::bench::runAsTheGameProcess(argc, argv);
}
