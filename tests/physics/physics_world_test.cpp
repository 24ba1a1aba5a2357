/*
 * Drives the physics world directly through body handles, with no scene objects in between. Each
 * test creates bodies, changes or steps them, then reads the result back through closest points,
 * overlap queries, poses and velocities. Expected values come from plain geometry or free-fall
 * arithmetic, so they do not depend on how the world stores its shapes. Bodies stay in the
 * fixture's world until destroyed, so the table-driven tests remove each body before the next
 * case.
 */
#include "world_fixture.h"

#include <gmock/gmock.h>

#include <limits>

namespace sf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// The tolerance holds for each axis on its own, not for the distance between the two points.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// One row of the closest-point table: `point` is the query and `closest` the expected answer, both
// in world space. For a query inside the shape the two are equal.
struct ShapeCase {
    const char* name;
    Shape shape;
    Pose pose;
    Vec3 point;
    Vec3 closest;
};

TEST_F(PhysicsWorldTest, ClosestPointLiesOnTheExactShapeAndAPointInsideIsItsOwn) {
    const Pose origin{{0, 0, 0}, kIdentity};
    // A quarter turn about z carries the capsule's own y axis onto x. Its tip is then 1.5 from the
    // origin along x, which is the answer expected for the query at x = -10.
    const Pose tipped{{0, 0, 0}, glm::angleAxis(glm::radians(90.0f), kForward)};  // capsule axis along x
    // Box sizes are half extents, while a capsule's height includes its caps: radius 0.5 and
    // height 3 leave a core from y = -1 to 1 and tips at 1.5. With radius 1 and height 0.5 no core
    // is left, so the result is a ball of radius 1.
    const ShapeCase cases[] = {
        // Turned a quarter about y, the box's local z (half extent 3) lies along world x.
        {"turned box, outside", Shape::Box({1, 2, 3}), {{0, 0, 0}, YawDegrees(90)}, {10, 0, 0}, {3, 0, 0}},
        {"turned box, corner", Shape::Box({1, 2, 3}), {{0, 0, 0}, YawDegrees(90)}, {10, 10, 10}, {3, 2, 1}},
        {"box, inside", Shape::Box({1, 2, 3}), {{5, 0, 0}, kIdentity}, {5.5f, -1, 2}, {5.5f, -1, 2}},
        {"sphere, outside", Shape::Sphere(2), {{1, 0, 0}, kIdentity}, {1, 5, 0}, {1, 2, 0}},
        {"sphere, inside", Shape::Sphere(2), {{1, 0, 0}, kIdentity}, {1.5f, 0.5f, 0}, {1.5f, 0.5f, 0}},
        {"capsule, above its cap", Shape::Capsule(0.5f, 3), origin, {0, 10, 0}, {0, 1.5f, 0}},
        {"capsule, beside its core", Shape::Capsule(0.5f, 3), origin, {2, 0.5f, 0}, {0.5f, 0.5f, 0}},
        {"capsule, inside its cap", Shape::Capsule(0.5f, 3), origin, {0, 1.2f, 0.1f}, {0, 1.2f, 0.1f}},
        {"tipped capsule", Shape::Capsule(0.5f, 3), tipped, {-10, 0, 0}, {-1.5f, 0, 0}},
        {"capsule shorter than its width is a ball", Shape::Capsule(1, 0.5f), origin, {0, 5, 0}, {0, 1, 0}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        BodyDesc desc;
        desc.shape = c.shape;
        desc.pose = c.pose;
        const BodyHandle body = world.Create(desc);
        ExpectNear(world.ClosestPoint(body, c.point), c.closest);
        world.Destroy(body);
    }
    // An empty handle has no shape to measure against, so the query point comes back unchanged.
    ExpectNear(world.ClosestPoint(BodyHandle{}, {7, 8, 9}), {7, 8, 9});
}

struct ReachCase {
    const char* name;
    Shape shape;
    Quat rotation;
    Vec3 centre;
    float radius;
    bool found;
};

TEST_F(PhysicsWorldTest, OverlapSphereTestsTheShapeItselfNotItsBounds) {
    // The cases come in pairs on either side of the exact gap. The capsule's tip is at y = 1.5 and
    // the query at 2.2, a gap of 0.7, so radius 0.65 misses and 0.75 reaches. For the sphere the
    // gap is exactly 2, and touching counts as found.
    const ReachCase cases[] = {
        // The turned box's bounds reach (1.2, 0, 1.2); the box itself is 0.697 away along its face normal.
        {"turned box, bounds only", Shape::Box({1, 1, 1}), YawDegrees(45), {1.2f, 0, 1.2f}, 0.6f, false},
        {"turned box, reached", Shape::Box({1, 1, 1}), YawDegrees(45), {1.2f, 0, 1.2f}, 0.75f, true},
        {"sphere, just short", Shape::Sphere(1), kIdentity, {3, 0, 0}, 1.99f, false},
        {"sphere, touching", Shape::Sphere(1), kIdentity, {3, 0, 0}, 2.0f, true},
        {"capsule cap, short", Shape::Capsule(0.5f, 3), kIdentity, {0, 2.2f, 0}, 0.65f, false},
        {"capsule cap, reached", Shape::Capsule(0.5f, 3), kIdentity, {0, 2.2f, 0}, 0.75f, true},
        {"query centre inside, zero radius", Shape::Box({1, 1, 1}), kIdentity, {0.5f, 0, 0}, 0.0f, true},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BodyHandle body = Add(c.shape, {0, 0, 0}, Motion::Static, false, 0, c.rotation);
        EXPECT_EQ(Overlap(c.centre, c.radius).size(), c.found ? 1u : 0u);
        // Every case puts its body at the origin, so one left behind would be counted in the next
        // query.
        world.Destroy(body);
    }
}

TEST_F(PhysicsWorldTest, BodiesOfEqualShapeKeepTheirOwnSizeWhenOneChangesOrGoes) {
    // Equal shapes share what Bullet keeps of them; a change or an end of one body must not reach the others.
    const BodyHandle grown = Add(Shape::Box({1, 1, 1}), {0, 0, 0});
    const BodyHandle kept = Add(Shape::Box({1, 1, 1}), {10, 0, 0});
    const BodyHandle gone = Add(Shape::Box({1, 1, 1}), {20, 0, 0});
    world.SetShape(grown, Shape::Box({3, 1, 1}));
    EXPECT_THAT(Overlap({2.5f, 0, 0}, 0.1f), ElementsAre(grown));
    // The kept box ends at x = 11. Had it grown along with the first one it would reach 13 and be
    // found here.
    EXPECT_THAT(Overlap({12.5f, 0, 0}, 0.1f), IsEmpty());
    world.Destroy(gone);
    world.SetPose(kept, {{30, 0, 0}, kIdentity});  // its bounds are worked out again from its shape
    EXPECT_THAT(Overlap({30.5f, 0, 0}, 0.1f), ElementsAre(kept));
}

TEST_F(PhysicsWorldTest, OverlapSphereKeepsOnlyTheMaskedLayersAndFindsTriggersAndAllMotions) {
    const BodyHandle ground = Add(Shape::Box({1, 1, 1}), {0, 0, 0}, Motion::Static, false, 0);
    const BodyHandle enemy = Add(Shape::Sphere(1), {0.5f, 0, 0}, Motion::Kinematic, false, 3);
    const BodyHandle drop = Add(Shape::Capsule(0.3f, 1), {0, 0.5f, 0}, Motion::Dynamic, false, 5);
    const BodyHandle trigger = Add(Shape::Box({2, 2, 2}), {0, 0, 0}, Motion::Static, true, 3);
    // Layer 40 matches none of the masks used below, not even the default one, so this body stays
    // out of every result until it is moved to layer 6.
    const BodyHandle unlayered = Add(Shape::Sphere(1), {0, 0, 0}, Motion::Static, false, 40);

    EXPECT_THAT(Overlap({0, 0, 0}, 0.5f, LayerMask{1u << 3}), UnorderedElementsAre(enemy, trigger));
    EXPECT_THAT(Overlap({0, 0, 0}, 0.5f, LayerMask{1u << 3 | 1u << 5}),
                UnorderedElementsAre(enemy, drop, trigger));
    EXPECT_THAT(Overlap({0, 0, 0}, 0.5f), UnorderedElementsAre(ground, enemy, drop, trigger));
    EXPECT_THAT(Overlap({0, 0, 0}, 0.5f, LayerMask{}), IsEmpty());
    world.SetLayer(unlayered, 6);
    EXPECT_THAT(Overlap({0, 0, 0}, 0.5f, LayerMask{1u << 6}), ElementsAre(unlayered));
}

TEST_F(PhysicsWorldTest, OverlapSphereWritesNoMoreThanTheBufferHolds) {
    // The centres run from x = 0 to 0.4, so all five spheres overlap the query and the buffer is
    // what limits the count.
    for (int i = 0; i < 5; ++i) Add(Shape::Sphere(1), {0.1f * static_cast<float>(i), 0, 0});
    const BodyHandle sentinel{999, 999};
    std::array<BodyHandle, 5> buffer;
    buffer.fill(sentinel);

    const int n = world.OverlapSphere({0, 0, 0}, 1.0f, LayerMask::All(), std::span(buffer).first(3));
    ASSERT_EQ(n, 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(world.IsValid(buffer[static_cast<std::size_t>(i)]));
    // Which three of the five are returned is left open; they just have to be different bodies.
    EXPECT_NE(buffer[0], buffer[1]);
    EXPECT_NE(buffer[1], buffer[2]);
    EXPECT_NE(buffer[0], buffer[2]);
    EXPECT_EQ(buffer[3], sentinel);
    EXPECT_EQ(buffer[4], sentinel);

    EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 1.0f, LayerMask::All(), std::span<BodyHandle>{}), 0);
    // Every ordered comparison with NaN is false, so a plain test for a negative radius would let
    // it through. It gets its own cases, as radius and as centre.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(world.OverlapSphere({0, 0, 0}, -1.0f, LayerMask::All(), buffer), 0);
    EXPECT_EQ(world.OverlapSphere({0, 0, 0}, nan, LayerMask::All(), buffer), 0);
    EXPECT_EQ(world.OverlapSphere({nan, 0, 0}, 1.0f, LayerMask::All(), buffer), 0);
}

TEST_F(PhysicsWorldTest, DisabledAndDestroyedBodiesAreNotFoundAndOldHandlesNameNothing) {
    const BodyHandle a = Add(Shape::Sphere(1), {0, 0, 0});
    const BodyHandle b = Add(Shape::Sphere(1), {0, 0, 0}, Motion::Dynamic);
    EXPECT_FALSE(world.IsValid(BodyHandle{}));

    world.SetEnabled(b, false);
    EXPECT_THAT(Overlap({0, 0, 0}, 0.1f), ElementsAre(a));
    Steps(25);  // a disabled dynamic body does not fall either
    EXPECT_EQ(world.GetPose(b).position, Vec3(0, 0, 0));
    world.SetEnabled(b, true);
    EXPECT_THAT(Overlap({0, 0, 0}, 0.1f), UnorderedElementsAre(a, b));

    world.Destroy(a);
    // Destroying twice is allowed and must not count twice: one body, `b`, remains.
    world.Destroy(a);
    EXPECT_FALSE(world.IsValid(a));
    EXPECT_EQ(world.BodyCount(), 1u);
    // The new body takes over the index of `a`, so the index alone cannot tell the two handles
    // apart; their other field has to differ.
    const BodyHandle c = Add(Shape::Sphere(1), {0, 0, 0});
    EXPECT_EQ(c.index, a.index) << "the freed slot is reused";
    EXPECT_FALSE(world.IsValid(a)) << "but the old handle never names the new body";
    EXPECT_TRUE(world.IsValid(c));
    // A call on the old handle is the caller's bug: debug builds stop; release builds leave the new body be.
#ifdef NDEBUG
    world.SetUserValue(a, 42);
    world.SetPose(a, {{5, 0, 0}, kIdentity});
#else
    // A death test runs its statement in a child process, so the stop there leaves this world
    // untouched for the checks that follow.
    EXPECT_DEATH(world.SetUserValue(a, 42), "a physics call on a body handle that names no body");
    EXPECT_DEATH(static_cast<void>(world.GetPose(a)), "names no body");
#endif
    // Whichever branch was built, the new body must show no trace of the calls made on the old
    // handle: its user value is still 0 and it is still at the origin.
    EXPECT_EQ(world.UserValue(c), 0u);
    EXPECT_THAT(Overlap({0, 0, 0}, 0.1f), UnorderedElementsAre(b, c));
}

TEST_F(PhysicsWorldTest, DynamicBodiesFallAndLandWhileKinematicAndGravityFreeOnesStay) {
    Add(Shape::Box({10, 0.5f, 10}), {0, -0.5f, 0});  // ground, top at y = 0
    const BodyHandle falling = Add(Shape::Sphere(0.5f), {0, 5, 0}, Motion::Dynamic);
    const BodyHandle floating = Add(Shape::Sphere(0.5f), {3, 5, 0}, Motion::Dynamic);
    const BodyHandle kinematic = Add(Shape::Sphere(0.5f), {-3, 5, 0}, Motion::Kinematic);
    world.SetUseGravity(floating, false);

    Steps(25);  // half a second: free fall covers about 1.2 m
    // The formula gives a fall of 1.23 m. Stepping that updates speed before position falls
    // slightly further, 9.81 * 0.02 * 0.02 * (25 * 26 / 2) = 1.28 m, which the tolerance of 0.1
    // allows for.
    EXPECT_NEAR(world.GetPose(falling).position.y, 5.0f - 0.5f * 9.81f * 0.25f, 0.1f);
    EXPECT_NEAR(world.GetPose(floating).position.y, 5.0f, 1e-4f);
    EXPECT_NEAR(world.GetPose(kinematic).position.y, 5.0f, 1e-4f);

    Steps(150);
    EXPECT_NEAR(world.GetPose(falling).position.y, 0.5f, 0.05f) << "comes to rest on the ground";

    // Made kinematic in mid-air, a body stops; made dynamic, it starts to fall from rest.
    world.SetPose(falling, {{0, 5, 0}, kIdentity});
    Steps(10);
    world.SetMotion(falling, Motion::Kinematic);
    // Read after the switch, so the exact comparison below shows that none of the falling speed is
    // carried on.
    const float heldAt = world.GetPose(falling).position.y;
    Steps(10);
    EXPECT_EQ(world.GetPose(falling).position.y, heldAt);
    world.SetMotion(kinematic, Motion::Dynamic);
    Steps(10);
    // Ten steps from rest cover about 0.2 m, so the body should be near y = 4.8.
    EXPECT_LT(world.GetPose(kinematic).position.y, 4.9f);
}

TEST_F(PhysicsWorldTest, KinematicMovesSweepAndPushDynamicBodies) {
    const BodyHandle pusher = Add(Shape::Box({0.5f, 0.5f, 0.5f}), {-2, 0, 0}, Motion::Kinematic);
    const BodyHandle ball = Add(Shape::Sphere(0.5f), {0, 0, 0}, Motion::Dynamic);
    world.SetUseGravity(ball, false);

    const Quat turned = YawDegrees(30);
    // The first move ends well short of the ball, so the speed checked below comes from the move
    // alone: 0.1 m in one step of 0.02 s is 5 m/s.
    world.MoveKinematic(pusher, {{-1.9f, 0, 0}, turned});
    EXPECT_EQ(world.GetPose(pusher).position, Vec3(-1.9f, 0, 0)) << "the target is the body's pose at once";
    world.Step(kStep);
    EXPECT_NEAR(world.LinearVelocity(pusher).x, 0.1f / kStep, 1e-3f);
    EXPECT_NEAR(AngleDegrees(world.GetPose(pusher).rotation, turned), 0.0f, 0.1f);

    // Targets are absolute, so no error builds up over the loop; the last one is x = 0.1. By then
    // the box has passed through where the ball began, and the ball must have been driven ahead.
    for (int i = 1; i <= 20; ++i) {
        world.MoveKinematic(pusher, {{-1.9f + 0.1f * static_cast<float>(i), 0, 0}, turned});
        world.Step(kStep);
    }
    EXPECT_GT(world.GetPose(ball).position.x, 0.5f) << "the sweep pushed the ball ahead of it";
    EXPECT_NEAR(world.GetPose(pusher).position.x, 0.1f, 1e-4f) << "nothing pushes a kinematic body back";

    // The same jump made with MoveKinematic would count as motion, about 5 m in a single step.
    // SetPose must also clear the speed left by the sweep.
    world.SetPose(pusher, {{-5, 0, 0}, turned});
    world.Step(kStep);
    EXPECT_EQ(world.LinearVelocity(pusher), Vec3(0, 0, 0)) << "a teleport gives no speed";
}

TEST_F(PhysicsWorldTest, PosesAndSizesThatAreNotFiniteAreIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    BodyDesc desc;
    desc.pose.position = {nan, 0, 0};
    desc.shape = Shape::Box({-1, inf, 0.5f});
    // Bad values are replaced one by one: the position falls back to the origin, the negative and
    // the infinite half extent become the minimum size, and the valid 0.5 is kept.
    const BodyHandle body = world.Create(desc);
    EXPECT_EQ(world.GetPose(body).position, Vec3(0, 0, 0));
    EXPECT_EQ(world.GetShape(body).halfExtents, Vec3(kMinShapeSize, kMinShapeSize, 0.5f));

    // A valid pose away from the origin comes first, so that a rejected call which reset the body
    // instead of leaving it alone would show.
    world.SetPose(body, {{1, 2, 3}, kIdentity});
    world.SetPose(body, {{1, inf, 3}, kIdentity});
    world.MoveKinematic(body, {{1, 2, 3}, Quat(0, 0, 0, 0)});
    EXPECT_EQ(world.GetPose(body).position, Vec3(1, 2, 3));
    world.Step(nan);
    world.Step(-1.0f);
    EXPECT_EQ(world.GetPose(body).position, Vec3(1, 2, 3));
    // A point on the body would have y around 2, so 0 means the query point was handed back. Just
    // y is compared because NaN is not equal to itself.
    EXPECT_EQ(world.ClosestPoint(body, {nan, 0, 0}).y, 0.0f);
}

}  // namespace
}  // namespace sf::test
