#include "bot/bot_view.h"
#include "engine/world.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

namespace sf {
namespace {

class BotViewTest : public ::testing::Test {
protected:
    void TearDown() override { runtime.world().Reset(); }
    Runtime runtime;
};

TEST_F(BotViewTest, AWallAnywhereInTheWorldBlocksTheWayAndAFarTargetEndsTheSearch) {
    GameObject& wall = CreateObject("Wall");
    wall.transform().SetPosition({700.3f, 1.0f, 0.0f});
    wall.AddComponent<BoxCollider>().size = {0.2f, 2.0f, 2.0f};
    runtime.world().RunFrame(1.0f / 60.0f);

    const View view;
    EXPECT_TRUE(view.WayClear({0, 0, 0}, {0, 0, 900}, Seen{}));
    EXPECT_FALSE(view.WayClear({0, 0, 0}, {950, 0, 0}, Seen{})) << "a thin wall 700 m out is still seen";
    EXPECT_FALSE(view.WayClear({-900, 0, 0}, {950, 0, 0}, Seen{}));
    // So far out that a float half-metre step would stop moving: the search ends all the same.
    EXPECT_TRUE(view.WayClear({0, 0, 0}, {0, 0, 1e9f}, Seen{}));
    EXPECT_FALSE(view.WayClear({0, 0, 0}, {0, 0, 3e38f}, Seen{}))
        << "a distance past float range leads nowhere";
}

TEST_F(BotViewTest, APostAtTheEndOfTheWayIsSeenFromWhereverTheWalkStarts) {
    // A harvested item hovers in the middle of its node. Whether the node stands in the way must not hang on
    // where the half-metre samples happen to fall: from some starts the last one used to land just clear of
    // it, and a step further on just inside, so a bot at a gate's pad saw a way from the pad and none from
    // where it stood, and stayed.
    GameObject& node = CreateObject("Node");
    node.transform().SetPosition({0.0f, 0.0f, 20.0f});
    CapsuleCollider& post = node.AddComponent<CapsuleCollider>();
    post.radius = 0.55f;
    post.height = 2.0f;
    post.center = {0.0f, 1.0f, 0.0f};
    runtime.world().RunFrame(1.0f / 60.0f);

    const View view;
    for (float distance = 8.0f; distance <= 9.0f; distance += 0.05f) {
        const Vec3 from{0.0f, 0.0f, 20.0f - distance};
        EXPECT_FALSE(view.WayClear(from, node.transform().Position(), Seen{})) << "from " << distance << " m";
        EXPECT_TRUE(view.WayClear(from, node.transform().Position(), Seen{}, 1.5f))
            << "to within reach of the middle, from " << distance << " m";
    }
}

}  // namespace
}  // namespace sf
