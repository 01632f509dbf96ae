/*
 * Plain and array new share one counted malloc, which the deletes release with free, so
 * subtracting two counter readings gives the allocations requested between them.
 */
#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> gAllocations{0};
}

namespace ct::bench {
uint64_t allocationCount() {
    return gAllocations.load(std::memory_order_relaxed);
}
}  // namespace ct::bench

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would throw here as if memory had run out, so a request for
    // 0 bytes asks for 1.
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    // Counts once, in the call it forwards to.
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
