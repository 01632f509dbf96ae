#include "ct/base/allocator.h"

#include <cstdlib>  // for __GLIBC__
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ct {

void keepLargeBlocksInTheHeap() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

}  // namespace ct
