#include "ct/base/allocator.h"

#include <cstdlib>  // for __GLIBC__
#include <utility>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ct {

namespace {
bool heapSettingsChanged = false;
}  // namespace

void keepLargeBlocksInTheHeap() {
#if defined(__GLIBC__)
    heapSettingsChanged = true;
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Setting the mapping threshold fixes the trim threshold at its 128 KiB default.
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
}

void useDefaultHeapSettings() {
#if defined(__GLIBC__)
    if (!std::exchange(heapSettingsChanged, false)) {
        return;
    }
    // The defaults, fixed (glibc's own would move the mapping threshold up with what is freed).
    constexpr int kDefaultThreshold = 128 << 10;
    mallopt(M_TRIM_THRESHOLD, kDefaultThreshold);
    mallopt(M_MMAP_THRESHOLD, kDefaultThreshold);
#endif
}

void giveBackFreePages() {
#if defined(__GLIBC__)
    // Every arena since glibc 2.8: the whole pages of their free chunks, and the main heap's
    // top (another arena's top shrinks only when something is freed into it).
    malloc_trim(0);
#endif
}

}  // namespace ct
