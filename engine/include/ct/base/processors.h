#pragma once

namespace ct {

// The processors this process may run on (its CPU affinity where the system tells it, else
// every hardware thread), at least 1: how many workers a parallel load should start.
[[nodiscard]] unsigned usableProcessors();

// Workers for a load that runs while the drawing thread works (the launch beside the renderer's
// making, pictures decoded between frames): one processor fewer, at least 1, so that the load
// does not slow down the thread the player waits for.
[[nodiscard]] unsigned backgroundWorkers();

}  // namespace ct
