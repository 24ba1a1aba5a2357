/*
 * Loads a small project from JSON strings into the current world and asks the physics layer what
 * arrived. Control runs from the registered types through content loading and scene loading to
 * overlap queries, whose points are picked so that a lost offset or layer changes the count. The
 * world and the layer table are reached through static calls and outlive one test, so the fixture
 * resets both before and after.
 */
#include "content/content_loader.h"
#include "content/type_registry.h"
#include "engine/current_world.h"
#include "engine/world.h"
#include "physics/physics_scene.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "registration/physics_types.h"
#include "runtime/runtime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

namespace sf::test {
namespace {

const char* const kProject = R"({"layers": {"Default": 0, "Player": 8, "Enemy": 9}})";
const char* const kScene = R"({"scene": "Yard", "objects": [
    {"name": "point", "position": [0, 0, 0], "components": [
        {"type": "BoxCollider", "size": [4, 2, 6], "center": [0, 1, 0], "isTrigger": true}]},
    {"name": "player", "layer": "Player", "position": [10, 0, 0], "components": [
        {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8},
        {"type": "Rigidbody", "isKinematic": true, "useGravity": false}]},
    {"name": "enemy", "layer": "Enemy", "position": [0, 0.5, 20], "components": [
        {"type": "SphereCollider", "radius": 0.75}]}]})";

class PhysicsContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        detail::CurrentWorld().Reset();
        Layers::Reset();
        RegisterPhysicsTypes(types);
    }
    void TearDown() override {
        detail::CurrentWorld().Reset();
        Layers::Reset();
    }
    TypeRegistry types;
    Runtime runtime;  // last, so it ends first, while what it points at still exists
};

TEST_F(PhysicsContentTest, AuthoredCollidersAndBodiesReachThePhysicsWorld) {
    const std::array<ContentSource, 2> files{{{"project.json", kProject}, {"scenes/yard.json", kScene}}};
    const LoadedContent content = LoadContent(sf::detail::CurrentWorld(), files, types);
    for (const ContentError& e : content.errors) ADD_FAILURE() << e.ToString();
    // The scene is picked by its "scene" value, not its file path. Without it the queries below
    // have nothing to find, so a failure ends the test here.
    ASSERT_TRUE(detail::CurrentWorld().LoadSceneNow("Yard"));
    EXPECT_EQ(detail::CurrentWorld().GetSubsystem<PhysicsScene>().ColliderCount(), 3u)
        << "the hidden scene template has no bodies";

    // Queried before any step: the sizes, offsets and layers are the authored ones.
    std::array<Collider*, 4> found{};
    // The box spans y 0 to 2. Without its centre offset it would end at y = 1, which is 0.9 from
    // this point and far beyond the 0.05 radius.
    ASSERT_EQ(Physics::OverlapSphere({0, 1.9f, 2.9f}, 0.05f, found, LayerMask::All()), 1);
    EXPECT_TRUE(found[0]->isTrigger);
    EXPECT_EQ(Physics::OverlapSphere({0, 0.5f, 20.7f}, 0.0f, found, LayerMask::FromNames({"Enemy"})), 1);
    // Half the height is 0.9, so y = 0.85 is inside the top cap. The same point is asked with both
    // masks, which leaves the layer to explain the different counts.
    EXPECT_EQ(Physics::OverlapSphere({10, 0.85f, 0}, 0.0f, found, LayerMask::FromNames({"Enemy"})), 0);
    ASSERT_EQ(Physics::OverlapSphere({10, 0.85f, 0}, 0.0f, found, LayerMask::FromNames({"Player"})), 1);
    Rigidbody* player = found[0]->AttachedRigidbody();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isKinematic);

    detail::CurrentWorld().RunFrame(0.02f);
    EXPECT_EQ(player->Position(), Vec3(10, 0, 0)) << "kinematic and gravity-free: it stays put";
}

}  // namespace
}  // namespace sf::test
