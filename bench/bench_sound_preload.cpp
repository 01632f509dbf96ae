// Preloading every sound effect and voice in res/ through the SDL backend, against the same
// backend decoding the same files one after another on one thread, in the same iteration.
// Goal: preload <= max(1.3 x serial / threads used, the slowest single file's decode).
//
// Reference: SDL_mixer's own decoder (Mix_LoadWAV_RW), one file after another, as effects were
// decoded before they had a decoder per thread.
//
// Each iteration opens fresh backends (SDL's dummy audio driver unless SDL_AUDIODRIVER says
// otherwise); opening and closing them is not timed.
#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ct/audio/audio_engine.h"
#include "ct/base/log.h"
#include "ct/sdl/sdl_audio.h"
#include "game_process_main.h"

#include "bench_res.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Every effect and voice of the content: each sound file but the music, which is streamed.
std::vector<std::string> soundFiles() {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry :
         fs::recursive_directory_iterator(ct::bench::resourceDirectory(), error)) {
        const fs::path& path = entry.path();
        if (entry.is_regular_file() && path.filename().string().rfind("bgm_", 0) != 0 &&
            ct::hasSoundHeader(path.string())) {
            files.push_back(path.string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

void quietLog() {
    ct::setMinimumLogLevel(ct::LogLevel::Error);
    ct::setLogSink([](ct::LogLevel, std::string_view) {});
}

// Counters for the pair; the iteration's time is the preload's.
void BM_SoundPreloadAgainstSerial(benchmark::State& state) {
    quietLog();
    const std::vector<std::string> files = soundFiles();
    double serialTotal = 0;
    double preloadTotal = 0;
    double slowest = 0;
    unsigned threads = 1;
    std::size_t loaded = 0;
    for (auto _ : state) {
        {
            ct::sdl::SdlAudioBackend serial;
            for (const std::string& file : files) {
                const Clock::time_point start = Clock::now();
                benchmark::DoNotOptimize(serial.loadEffect(file));
                const double took = millisecondsSince(start);
                serialTotal += took;
                slowest = std::max(slowest, took);
            }
        }
        ct::AudioEngine* engine = ct::AudioEngine::getInstance();
        engine->setBackend(std::make_unique<ct::sdl::SdlAudioBackend>());
        threads = engine->preloadThreads(files);
        const Clock::time_point start = Clock::now();
        engine->preloadEffects(files);
        const double took = millisecondsSince(start);
        preloadTotal += took;
        state.SetIterationTime(took / 1000);
        loaded = engine->getLoadedEffectCount();
        engine->setBackend(nullptr);
    }
    const auto n = static_cast<double>(state.iterations());
    const double serial = serialTotal / n;
    const double preload = preloadTotal / n;
    const double goal = std::max(1.3 * serial / threads, slowest);
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["loaded"] = static_cast<double>(loaded);
    state.counters["threads"] = threads;
    state.counters["serial_ms"] = serial;
    state.counters["preload_ms"] = preload;
    state.counters["slowest_file_ms"] = slowest;
    state.counters["goal_ms"] = goal;
    // 1 is a perfect split over the threads; the goal is <= 1.3 (or the slowest file).
    state.counters["ratio_to_serial_per_thread"] = preload / (serial / threads);
    state.counters["goal_met"] = preload <= goal ? 1 : 0;
}
BENCHMARK(BM_SoundPreloadAgainstSerial)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

// The reference: SDL_mixer decoding the same files, one after another.
void BM_SoundDecodeSdlMixerSerial(benchmark::State& state) {
    quietLog();
    const std::vector<std::string> files = soundFiles();
    for (auto _ : state) {
        state.PauseTiming();
        // Opens the mixer at the game's format; its closing (which waits out the device's
        // buffers) is not timed either.
        auto device = std::make_unique<ct::sdl::SdlAudioBackend>();
        std::vector<Mix_Chunk*> chunks;
        state.ResumeTiming();
        for (const std::string& file : files) {
            chunks.push_back(Mix_LoadWAV(file.c_str()));
        }
        state.PauseTiming();
        for (Mix_Chunk* chunk : chunks) {
            Mix_FreeChunk(chunk);
        }
        device.reset();
        state.ResumeTiming();
    }
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_SoundDecodeSdlMixerSerial)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    return ct::bench::runAsTheGameProcess(argc, argv);
}
