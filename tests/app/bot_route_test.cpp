/*
 * Checks ClearWay, which tells whether the straight way between two points is free, over distances
 * from hundreds of metres to beyond float range.
 */
#include "app/bot_route.h"
#include "engine/runtime.h"
#include "engine/world.h"
#include "platform/physics.h"
#include "platform/scene.h"

#include <gtest/gtest.h>

namespace sf {
namespace {

class BotRouteTest : public ::testing::Test {
protected:
    void TearDown() override { runtime.world().Reset(); }
    Runtime runtime;
};

TEST_F(BotRouteTest, AWallAnywhereInTheWorldBlocksTheWayAndAFarTargetEndsTheSearch) {
    GameObject& bot = CreateObject("Bot");
    GameObject& wall = CreateObject("Wall");
    wall.transform().SetPosition({700.3f, 1.0f, 0.0f});
    // The wall is 0.2 thick around x = 700.3, so bare points half a metre apart, at 700.0 and
    // 700.5, would both miss it.
    wall.AddComponent<BoxCollider>().size = {0.2f, 2.0f, 2.0f};
    runtime.world().RunFrame(1.0f / 60.0f);

    EXPECT_TRUE(ClearWay(bot, {0, 0, 0}, {0, 0, 900}, nullptr));
    EXPECT_FALSE(ClearWay(bot, {0, 0, 0}, {950, 0, 0}, nullptr)) << "a thin wall 700 m out is still seen";
    EXPECT_FALSE(ClearWay(bot, {-900, 0, 0}, {950, 0, 0}, nullptr));
    // So far out that a float half-metre step would stop moving: the search ends all the same.
    EXPECT_TRUE(ClearWay(bot, {0, 0, 0}, {0, 0, 1e9f}, nullptr));
    // 3e38 is itself a finite float, but its square is not; such a way counts as blocked.
    EXPECT_FALSE(ClearWay(bot, {0, 0, 0}, {0, 0, 3e38f}, nullptr))
        << "a distance past float range leads nowhere";
}

}  // namespace
}  // namespace sf
