/*
 * Counts the processors this process may use and derives a worker count one lower, but at least 1.
 */
#include "ct/base/processors.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <thread>

namespace ct {

unsigned usableProcessors() {
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    }
#endif
    // hardware_concurrency returns 0 when the count is unknown.
    return std::max(1u, std::thread::hardware_concurrency());
}

unsigned backgroundWorkers() {
    return std::max(1u, usableProcessors() - 1);
}

}  // namespace ct
