/*
 * Checks, without a window, that a UI draw list returns what was put in, in order and with the
 * right texts, and that it limits bar fractions to 0 to 1.
 */
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <limits>

namespace sf {
namespace {

TEST(UiDrawListTest, KeepsItemsInOrderWithTheirOwnTexts) {
    UiDrawList list;
    list.Text({10.0f, 20.0f}, "+3", 30.0f, Color{1.0f});
    list.Panel({{0.0f, 0.0f}, {5.0f, 5.0f}}, Color{0.5f});
    list.Text({0.0f, 0.0f}, "-12", 20.0f, Color{1.0f}, TextAlign::Left);
    // A button adds a hit region and no drawn item, so four calls give three items.
    list.Button({{0.0f, 0.0f}, {5.0f, 5.0f}}, 4);
    ASSERT_EQ(list.Items().size(), 3u);
    EXPECT_EQ(list.TextOf(list.Items()[0]), "+3");
    EXPECT_EQ(list.Items()[1].kind, UiItem::Kind::Panel);
    EXPECT_EQ(list.TextOf(list.Items()[2]), "-12");
    ASSERT_EQ(list.HitRegions().size(), 1u);
    EXPECT_EQ(list.HitRegions()[0].id, 4u);

    list.Clear();
    EXPECT_TRUE(list.Items().empty());
    EXPECT_TRUE(list.HitRegions().empty());
    // After Clear, a new text must not pick up characters of the old ones.
    list.Text({0.0f, 0.0f}, "slow", 20.0f, Color{1.0f});
    EXPECT_EQ(list.TextOf(list.Items()[0]), "slow");
}

TEST(UiDrawListTest, BarFractionIsClampedAndNaNIsEmpty) {
    // NaN compares false with everything, so an ordinary clamp can let it through.
    struct Case {
        float fraction;
        float shown;
    } cases[] = {
        {0.25f, 0.25f}, {-0.5f, 0.0f}, {1.5f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Case& c : cases) {
        UiDrawList list;
        list.Bar({{0.0f, 0.0f}, {100.0f, 10.0f}}, c.fraction, Color{1.0f}, Color{0.0f});
        EXPECT_EQ(list.Items()[0].value, c.shown) << c.fraction;
    }
}

}  // namespace
}  // namespace sf
