#pragma once
// Counts heap allocations in a benchmark binary (the global operator new is replaced there).

#include <cstdint>

namespace ct::bench {
[[nodiscard]] uint64_t allocationCount();
}
