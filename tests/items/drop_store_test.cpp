/*
 * Checks the order in which a DropStore hands out its kinds and what it treats as the same kind.
 * The helper flattens ForEach into a list, so the tests can follow which position a removed kind
 * leaves behind and who takes it.
 */
#include "items/drop_store.h"
#include "items/drop_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sf {
namespace {

using ::testing::ElementsAre;

std::vector<const DropInfo*> Order(const DropStore& store) {
    std::vector<const DropInfo*> kinds;
    store.ForEach([&](const DropInfo* kind, int) { kinds.push_back(kind); });
    return kinds;
}

TEST(DropStoreTest, FreedPositionsAreReusedLastFreedFirstAndCountsNeverMoveAKind) {
    DropInfo a, b, c, d, e;
    DropStore store;
    store.Add(&a, 1);
    store.Add(&b, 1);
    store.Remove(&a);
    store.Add(&c, 1);
    EXPECT_THAT(Order(store), ElementsAre(&c, &b));  // C takes A's place

    store.Add(&d, 1);
    store.Add(&e, 1);
    store.Remove(&c);  // freed: slot 0
    store.Remove(&d);  // freed: slot 2, most recent
    store.Add(&a, 4);  // into slot 2
    store.Add(&b, 5);  // an existing kind only changes its count
    // Slots now read empty, b, a, e: the hole at 0 is skipped, and b stays at 1 though its count
    // went from 1 to 6.
    EXPECT_THAT(Order(store), ElementsAre(&b, &a, &e));
    EXPECT_EQ(store.Count(&b), 6);
    EXPECT_EQ(store.Count(&a), 4);
    EXPECT_EQ(store.Count(&d), 0);
    EXPECT_EQ(store.Size(), 3u);

    store.Remove(&d);  // absent: ignored
    EXPECT_EQ(store.Size(), 3u);
}

TEST(DropStoreTest, KindsAreKeyedByIdentityNotByName) {
    DropInfo wood, otherWood;
    // With equal names, a lookup that compared Name would find otherWood.
    wood.Name = otherWood.Name = "wood";
    DropStore store;
    store.Add(&wood, 2);
    EXPECT_FALSE(store.Contains(&otherWood));
    EXPECT_EQ(store.Count(&wood), 2);
}

}  // namespace
}  // namespace sf
