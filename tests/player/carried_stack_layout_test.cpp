#include "player/carried_stack_layout.h"

#include <gtest/gtest.h>

namespace sf {
namespace {

TEST(CarriedStackLayoutTest, ItemsShownRoundHalvesToEvenAndRespectTheLimit) {
    const struct {
        int count, stackPerDrop;
        float limit;
        int expected;
    } cases[] = {
        {1, 2, 10, 0},                   // 0.5 -> 0
        {3, 2, 10, 2},                   // 1.5 -> 2
        {5, 2, 10, 2},                   // 2.5 -> 2
        {7, 2, 10, 4},                   // 3.5 -> 4
        {20, 1, 3, 3},                   // clamped to the limit
        {20, 1, 2.5f, 3},                // a fractional limit allows one more
        {0, 1, 3, 0},     {5, 0, 3, 0},  // infinite quotient: nothing
        {0, 0, 3, 0},                    // not a number: nothing
        {4, 1, -1, 0},                   // a negative limit shows nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(CarriedStack::ItemsShown(c.count, c.stackPerDrop, c.limit), c.expected)
            << c.count << " / " << c.stackPerDrop << " limit " << c.limit;
}

TEST(CarriedStackLayoutTest, SlotsFillALayerThenRise) {
    const Vec3 offsets{1.0f, 10.0f, 100.0f};
    const Vec3 expected[] = {{0, 0, 0}, {0, 0, 100}, {1, 0, 0}, {1, 0, 100}, {0, 10, 0}, {0, 10, 100}};
    for (int r = 0; r < 6; ++r) EXPECT_EQ(CarriedStack::SlotPosition(r, {2, 2}, offsets), expected[r]) << r;

    // Unequal grids use the indices exactly as written: x = t div gx, z = t mod gy.
    EXPECT_EQ(CarriedStack::SlotPosition(5, {3, 2}, offsets), Vec3(1, 0, 100));
    EXPECT_EQ(CarriedStack::SlotPosition(6, {3, 2}, offsets), Vec3(0, 10, 0));
    EXPECT_EQ(CarriedStack::SlotPosition(3, {0, 0}, offsets), Vec3(0, 30, 0));  // a zero grid counts as 1 x 1
    // A layer of 65536 x 65536 holds more than an int counts; it must not wrap to zero and divide by it.
    EXPECT_EQ(CarriedStack::SlotPosition(5, {65536, 65536}, offsets), Vec3(0, 0, 500));
    EXPECT_EQ(CarriedStack::SlotPosition(65536 * 3 + 2, {65536, 65536}, offsets), Vec3(3, 0, 200));
}

}  // namespace
}  // namespace sf
