#include "engine/scene/detail/node_pool.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define CT_NODE_POOL_MMAP 1
#endif

#if defined(__SANITIZE_ADDRESS__)
#define CT_NODE_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CT_NODE_POOL_OFF 1
#endif
#endif

namespace ct::detail {

namespace {

// The general heap's path, for what the pool does not keep: the block start is kept just
// before the aligned object (malloc aligns to 16, so there is room for it).
void* allocateAligned(std::size_t size, std::size_t alignment) {
    const std::size_t align = alignment < alignof(void*) ? alignof(void*) : alignment;
    void* const raw = std::malloc(size + align);
    if (raw == nullptr) {
        throw std::bad_alloc();
    }
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(raw) + align) & ~(align - 1);
    reinterpret_cast<void**>(at)[-1] = raw;
    return reinterpret_cast<void*>(at);
}

void freeAligned(void* object) {
    std::free(static_cast<void**>(object)[-1]);
}

// A block aligned to its size, so that the system can back it with one huge page when asked.
void* allocateBlock(bool huge) {
    constexpr std::size_t bytes = NodePool::kBlockBytes;
#ifdef CT_NODE_POOL_MMAP
    void* const mapped =
        mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    auto* const start = static_cast<char*>(mapped);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    char* const aligned = start + ((bytes - address % bytes) % bytes);
    if (aligned != start) {
        munmap(start, static_cast<std::size_t>(aligned - start));
    }
    munmap(aligned + bytes, static_cast<std::size_t>(start + 2 * bytes - (aligned + bytes)));
#ifdef MADV_HUGEPAGE
    // Only a request: where huge pages are off, the block is ordinary pages.
    if (huge) {
        madvise(aligned, bytes, MADV_HUGEPAGE);
    }
#else
    (void)huge;
#endif
    return aligned;
#else
    (void)huge;
    void* const block = std::aligned_alloc(bytes, bytes);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
#endif
}

void freeBlock(void* block) {
#ifdef CT_NODE_POOL_MMAP
    munmap(block, NodePool::kBlockBytes);
#else
    std::free(block);
#endif
}

std::size_t roundToLine(std::size_t size) {
    return (size + NodePool::kLine - 1) / NodePool::kLine * NodePool::kLine;
}

}  // namespace

bool NodePool::pooled(std::size_t size, std::size_t alignment) {
#ifdef CT_NODE_POOL_OFF
    (void)size, (void)alignment;
    return false;
#else
    return size > 0 && size <= kLargest && alignment <= kLine;
#endif
}

NodePool::~NodePool() {
    for (void* block : _blocks) {
        freeBlock(block);
    }
}

NodePool& NodePool::shared() {
    static NodePool* const pool = new NodePool;
    return *pool;
}

void* NodePool::carve(std::size_t bytes) {
    if (static_cast<std::size_t>(_end - _next) < bytes) {
        // What is left of the old block is too small for this size; it stays unused (at most
        // one largest node's worth per block).
        // The nodes of one block fit the translation cache in ordinary pages, which cost only
        // what is touched; a scene larger than that gets huge pages.
        _blocks.reserve(_blocks.size() + 1);
        char* const block = static_cast<char*>(allocateBlock(!_blocks.empty()));
        _blocks.push_back(block);
        _next = block;
        _end = block + kBlockBytes;
    }
    void* const object = _next;
    _next += bytes;
    return object;
}

void* NodePool::allocate(std::size_t size, std::size_t alignment) {
    if (!pooled(size, alignment)) {
        return allocateAligned(size, alignment);
    }
    const std::size_t bytes = roundToLine(size);
    FreeSlot*& head = _free[bytes / kLine - 1];
    const std::lock_guard lock(_mutex);
    if (FreeSlot* slot = head) {
        head = slot->next;
        return slot;
    }
    return carve(bytes);
}

void NodePool::deallocate(void* object, std::size_t size, std::size_t alignment) noexcept {
    if (object == nullptr) {
        return;
    }
    if (!pooled(size, alignment)) {
        freeAligned(object);
        return;
    }
    FreeSlot*& head = _free[roundToLine(size) / kLine - 1];
    const std::lock_guard lock(_mutex);
    auto* const slot = static_cast<FreeSlot*>(object);
    slot->next = head;
    head = slot;
}

}  // namespace ct::detail
