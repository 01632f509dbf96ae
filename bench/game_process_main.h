#pragma once
// The main of a benchmark that stands for the game's process: the runner's allocator setting,
// SDL's dummy sound driver unless another is asked for, and the engine's sound ended after.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "ct/audio/audio_engine.h"
#include "ct/base/allocator.h"

namespace ct::bench {

inline int runAsTheGameProcess(int argc, char** argv) {
    keepLargeBlocksInTheHeap();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AudioEngine::destroyInstance();
    return 0;
}

}  // namespace ct::bench
