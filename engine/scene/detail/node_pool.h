#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

// Where nodes live. Walking a large scene reads nodes in drawing order, which has little to do
// with the order they were made in: spread over the general heap's small pages, nearly every
// step would miss the address translation cache as well as the data cache. The pool carves
// nodes from large blocks the system is asked to back with huge pages, in the order they are
// made (a holder next to its first child), and keeps freed ones for the next node of the same
// size. Private to the engine and its tests.
namespace ct::detail {

class NodePool {
  public:
    static constexpr std::size_t kLine = 64;
    static constexpr std::size_t kBlockBytes = std::size_t{2} << 20;
    // Larger or more strictly aligned objects come from the general heap.
    static constexpr std::size_t kLargest = 4096;

    NodePool() = default;
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;
    ~NodePool();

    // `size` bytes aligned to `alignment` (a power of two); never null (throws bad_alloc).
    [[nodiscard]] void* allocate(std::size_t size, std::size_t alignment);
    // Takes back what `allocate(size, alignment)` gave, with the same size and alignment.
    void deallocate(void* object, std::size_t size, std::size_t alignment) noexcept;

    [[nodiscard]] std::size_t blockCount() const { return _blocks.size(); }
    // Whether objects of this size and alignment are kept here: not when larger, more strictly
    // aligned, or under the address sanitizer (every node then comes from the general heap, so
    // that a use after free is still caught).
    [[nodiscard]] static bool pooled(std::size_t size, std::size_t alignment);

    // The one nodes use. Never destroyed: nodes freed during static destruction still find it.
    static NodePool& shared();

  private:
    struct FreeSlot {
        FreeSlot* next;
    };
    static constexpr std::size_t kClasses = kLargest / kLine;

    [[nodiscard]] void* carve(std::size_t bytes);

    // Nodes are made on one thread at a time, but not always the same one (a launch may run
    // alongside the renderer's start): a lock nobody else waits for costs little.
    std::mutex _mutex;
    FreeSlot* _free[kClasses] = {};
    char* _next = nullptr;  // the rest of the newest block
    char* _end = nullptr;
    std::vector<void*> _blocks;
};

}  // namespace ct::detail
