#include "ct/base/allocator.h"

#include <cstdlib>  // for __GLIBC__
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ct {

void keepLargeBlocksInTheHeap() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Setting the mapping threshold fixes the trim threshold at its 128 KiB default.
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
}

}  // namespace ct
