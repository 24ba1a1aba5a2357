/*
 * Exercises a pool whose handles pair a slot index with a generation, so that a handle from an
 * earlier use of a slot can be told from the current one. Release frees a slot for reuse at once;
 * Retire makes its handles stale but holds the slot back until Recycle, AcquireAt or Clear. The
 * tests keep old handles across such steps and check that they no longer match. The heap test also
 * needs a working allocation counter.
 */
#include "engine/generational_pool.h"
#include "allocation_counter.h"

#include <gtest/gtest.h>

#include <concepts>
#include <string>
#include <vector>

namespace sf::test {
namespace {

using ThingHandle = Handle<struct ThingTag>;
using ThingPool = GenerationalPool<std::string, ThingHandle>;

// The tags need no definition; they only make the handle types distinct.
static_assert(!std::equality_comparable_with<ThingHandle, Handle<struct OtherTag>>,
              "handles of different kinds must not mix");

TEST(GenerationalPool, ReusedSlotLeavesOldHandlesStale) {
    ThingPool pool;
    const ThingHandle first = pool.Acquire();
    *pool.Find(first) = "first";
    pool.Release(first.index);

    const ThingHandle second = pool.Acquire();
    EXPECT_EQ(second.index, first.index) << "the freed slot is reused";
    EXPECT_NE(second.generation, first.generation);
    EXPECT_FALSE(pool.Contains(first));
    EXPECT_EQ(pool.Find(first), nullptr);
    ASSERT_NE(pool.Find(second), nullptr);
    EXPECT_EQ(*pool.Find(second), "") << "a reused slot starts from a fresh value";
    EXPECT_EQ(pool.LiveCount(), 1u);
}

TEST(GenerationalPool, NoneAndUnknownHandlesNameNothing) {
    ThingPool pool;
    const ThingHandle made = pool.Acquire();
    EXPECT_NE(made.index, 0u) << "slot 0 is never handed out";
    EXPECT_TRUE(made);

    const ThingHandle none{};
    EXPECT_FALSE(none);
    EXPECT_FALSE(pool.Contains(none));
    EXPECT_FALSE(pool.Contains({0, 1})) << "slot 0 with the first generation";
    // Generation 0 belongs to no slot in use, which is why a default handle can stand for none.
    EXPECT_FALSE(pool.Contains({made.index, 0}));
    EXPECT_FALSE(pool.Contains({made.index + 1, made.generation})) << "a slot not made yet";
    EXPECT_FALSE(pool.Contains({made.index, made.generation + 1})) << "a generation to come";
}

TEST(GenerationalPool, RetiredSlotWaitsForRecycle) {
    ThingPool pool;
    const ThingHandle retired = pool.Acquire();
    // Indexing takes a bare slot number and no generation, so the value can still be reached below
    // once the handle is stale.
    pool[retired.index] = "still readable";
    pool.Retire(retired.index);

    EXPECT_FALSE(pool.Contains(retired));
    EXPECT_FALSE(pool.IsLive(retired.index));
    EXPECT_FALSE(pool.IsFree(retired.index));
    EXPECT_EQ(pool[retired.index], "still readable") << "retiring leaves the value to its owner";
    const ThingHandle other = pool.Acquire();
    EXPECT_NE(other.index, retired.index) << "a retired slot is not reused before Recycle";

    pool.Recycle(retired.index);
    EXPECT_TRUE(pool.IsFree(retired.index));
    EXPECT_EQ(pool.Acquire().index, retired.index);
    EXPECT_EQ(pool.LiveCount(), 2u);
}

TEST(GenerationalPool, GenerationWrapsPastZero) {
    // A narrow generation shows the wrap in 255 reuses; the pool's code is the same for every width.
    using SmallHandle = Handle<struct SmallTag, uint8_t>;
    GenerationalPool<int, SmallHandle> pool;
    const SmallHandle first = pool.Acquire();
    ASSERT_EQ(first.generation, 1);
    std::vector<SmallHandle> seen{first};
    // Generations start at 1, so seen[i] carries i + 1 up to seen[254] with 255. The last of the
    // 255 reuses has to skip 0, since a handle with generation 0 would count as none.
    for (int i = 0; i < 255; ++i) {
        pool.Release(seen.back().index);
        seen.push_back(pool.Acquire());
        ASSERT_EQ(seen.back().index, first.index);
        ASSERT_NE(seen.back().generation, 0) << "after " << i + 1 << " reuses";
        ASSERT_TRUE(pool.Contains(seen.back()));
        ASSERT_FALSE(pool.Contains(seen[seen.size() - 2]));
    }
    EXPECT_EQ(seen[254].generation, 255);
    EXPECT_EQ(seen[255].generation, 1) << "255 wraps to 1, never to none";
}

TEST(GenerationalPool, AcquireAtTakesTheSlotItIsGiven) {
    ThingPool pool;
    const ThingHandle third = pool.AcquireAt(3);
    EXPECT_EQ(third.index, 3u);
    EXPECT_TRUE(pool.Contains(third));
    // Slots 0 to 3 now exist. Slots 1 and 2 are neither live nor free, so the next Acquire makes
    // slot 4.
    EXPECT_EQ(pool.SlotCount(), 4u);
    EXPECT_FALSE(pool.IsLive(1));
    EXPECT_FALSE(pool.IsFree(1)) << "slots made on the way are left for AcquireAt, not the free list";
    EXPECT_EQ(pool.Acquire().index, 4u);

    pool.Retire(3);
    // AcquireAt may take a retired slot without a Recycle in between, and the slot still gets a
    // new generation.
    const ThingHandle again = pool.AcquireAt(3);
    EXPECT_FALSE(pool.Contains(third));
    EXPECT_TRUE(pool.Contains(again));
    EXPECT_EQ(pool.LiveCount(), 2u);
}

TEST(GenerationalPool, ClearMakesEveryHandleStaleAndReusesFromTheLowestSlot) {
    ThingPool pool;
    std::vector<ThingHandle> handles;
    for (int i = 0; i < 4; ++i) handles.push_back(pool.Acquire());
    pool.Retire(handles[1].index);  // retired but not recycled: Clear frees it too
    pool.Clear();

    EXPECT_EQ(pool.LiveCount(), 0u);
    for (const ThingHandle& h : handles) EXPECT_FALSE(pool.Contains(h)) << "slot " << h.index;
    for (const ThingHandle& h : handles) {
        const ThingHandle reused = pool.Acquire();
        EXPECT_EQ(reused.index, h.index);
        EXPECT_NE(reused.generation, h.generation);
    }
    // Four slots were handed out, and slot 0 counts too.
    EXPECT_EQ(pool.SlotCount(), 5u) << "Clear keeps the slots for reuse";
}

TEST(GenerationalPool, OnceGrownOrReservedMakingAndFreeingReachNoHeap) {
    // If the counter were not running, the zero differences below would pass without proving
    // anything.
    ASSERT_TRUE(bench::AllocationCounterIsLive());
    constexpr int kValues = 1000;
    std::vector<ThingHandle> made;
    // Room is made up front so that this vector's own growth does not show up in the counts.
    made.reserve(kValues);

    GenerationalPool<int, ThingHandle> grown;
    for (int i = 0; i < kValues; ++i) made.push_back(grown.Acquire());  // one slot at a time
    // Taken after the growth, so only the releases are measured. Room for freeing every slot must
    // therefore have been set aside while the slots were made.
    uint64_t before = bench::AllocationCount();
    for (const ThingHandle handle : made) grown.Release(handle.index);
    EXPECT_EQ(bench::AllocationCount() - before, 0u) << "freeing every slot at once";

    GenerationalPool<int, ThingHandle> reserved;
    reserved.Reserve(kValues);
    // clear keeps the vector's capacity, so the push_back calls in the measured stretch do not
    // allocate.
    made.clear();
    before = bench::AllocationCount();
    for (int i = 0; i < kValues; ++i) made.push_back(reserved.Acquire());
    for (const ThingHandle handle : made) reserved.Release(handle.index);
    EXPECT_EQ(bench::AllocationCount() - before, 0u) << "making and freeing as many as were reserved";
    // One more than was asked for, because slot 0 is never handed out and does not use up the
    // reserve.
    EXPECT_EQ(reserved.SlotCount(), static_cast<uint32_t>(kValues + 1));
}

}  // namespace
}  // namespace sf::test
