/*
 * Exercises the pooled allocator through raw allocate and deallocate calls, and once through a
 * reference-counted node that draws on the shared pool. The tests check addresses, fill patterns
 * and the block count, so they see slot reuse and block growth from outside. Those that depend on
 * slots skip themselves when pooling is off for the size they use.
 */
#include "engine/scene/detail/node_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "ct/base/ref.h"
#include "ct/scene/node.h"

namespace ct {
namespace {

using detail::NodePool;

bool onALine(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % NodePool::kLine == 0;
}

TEST(NodePoolTest, ObjectsAreAlignedApartAndFillBlockAfterBlock) {
    if (!NodePool::pooled(256, 64)) {
        GTEST_SKIP() << "objects come from the general heap under the address sanitizer";
    }
    NodePool pool;
    // Mixed sizes, more than one block holds; each filled with its own number.
    const std::size_t sizes[] = {256, 300, 64, 1000};
    struct Made {
        unsigned char* at;
        std::size_t size;
    };
    std::vector<Made> made;
    // The sizes add up to 1620 bytes every four objects, and the loop stops once they pass one
    // block by 4096 bytes, so a second block is needed but not a third.
    std::size_t bytes = 0;
    for (unsigned i = 0; bytes < NodePool::kBlockBytes + 4096; ++i) {
        const std::size_t size = sizes[i % 4];
        auto* at = static_cast<unsigned char*>(pool.allocate(size, 64));
        ASSERT_TRUE(onALine(at));
        std::memset(at, static_cast<int>(i & 0xff), size);
        made.push_back({at, size});
        bytes += size;
    }
    EXPECT_EQ(pool.blockCount(), 2u);
    // Checked only after the last object is filled, so a later write into an earlier object shows
    // up here.
    for (std::size_t i = 0; i < made.size(); ++i) {
        const Made& m = made[i];
        for (std::size_t b = 0; b < m.size; ++b) {
            ASSERT_EQ(m.at[b], static_cast<unsigned char>(i & 0xff)) << i << " overlaps another";
        }
    }
    for (const Made& m : made) {
        pool.deallocate(m.at, m.size, 64);
    }
}

TEST(NodePoolTest, AFreedObjectIsReusedOnlyForItsOwnSize) {
    if (!NodePool::pooled(256, 64)) {
        GTEST_SKIP() << "objects come from the general heap under the address sanitizer";
    }
    NodePool pool;
    void* const a = pool.allocate(256, 64);
    void* const b = pool.allocate(320, 64);
    pool.deallocate(a, 256, 64);
    pool.deallocate(b, 320, 64);
    // Sizes within a line of each other share their slots.
    EXPECT_EQ(pool.allocate(300, 64), b);
    // The 300-byte request took the slot of 320 and this one of 200 takes the slot of 256. With
    // both in use again, the next request for 256 must get a different address.
    EXPECT_EQ(pool.allocate(200, 64), a);
    EXPECT_NE(pool.allocate(256, 64), a);
}

TEST(NodePoolTest, LargeOrStrictlyAlignedObjectsComeFromTheHeap) {
    NodePool pool;
    // One byte over the largest pooled size, a small object with an alignment of 256, and a full
    // mebibyte.
    const struct {
        std::size_t size, alignment;
    } cases[] = {{NodePool::kLargest + 1, 64}, {512, 256}, {1 << 20, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        void* const at = pool.allocate(c.size, c.alignment);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % c.alignment, 0u);
        std::memset(at, 1, c.size);
        pool.deallocate(at, c.size, c.alignment);
    }
    EXPECT_EQ(pool.blockCount(), 0u);
}

// A node is given back with its own class's size, not the base's: the slot a wide node leaves
// is the one the next object of that size gets.
TEST(NodePoolTest, ANodeIsGivenBackWithItsOwnClassSize) {
    struct Wide : Node {
        char payload[700] = {};
    };
    if (!NodePool::pooled(sizeof(Wide), alignof(Wide))) {
        GTEST_SKIP() << "nodes come from the general heap under the address sanitizer";
    }
    auto* node = new Wide;
    // The address is saved first because release drops the only reference and destroys the node.
    void* const at = node;
    node->release();
    void* const again = NodePool::shared().allocate(sizeof(Wide), alignof(Wide));
    EXPECT_EQ(again, at);
    NodePool::shared().deallocate(again, sizeof(Wide), alignof(Wide));
}

}  // namespace
}  // namespace ct
