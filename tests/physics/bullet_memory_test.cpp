#include "physics/bullet_memory.h"
#include "platform/sanitizers.h"

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#if defined(SF_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace sf::test {
namespace {

// Recycling is what keeps Bullet's small blocks together, but it would hide a use after free inside Bullet
// from the address sanitizer, so there every freed block must go back to the heap.
TEST(BulletMemoryTest, AFreedSmallBlockIsReusedOrUnderTheAddressSanitizerPoisoned) {
    UseRecycledBulletMemory();
    void* freed = btAlignedAlloc(48, 16);
    btAlignedFree(freed);
#if defined(SF_ADDRESS_SANITIZER)
    EXPECT_TRUE(__asan_address_is_poisoned(freed))
        << "a freed Bullet block is still open to reads and writes";
#else
    void* next = btAlignedAlloc(48, 16);
    EXPECT_EQ(next, freed) << "the next block of the same size comes from the heap, not the free list";
    btAlignedFree(next);
#endif
}

}  // namespace
}  // namespace sf::test
