#pragma once

namespace ct {

// The processors this process may run on (its CPU affinity where the system tells it, else
// every hardware thread), at least 1: how many workers a parallel load should start.
[[nodiscard]] unsigned usableProcessors();

}  // namespace ct
