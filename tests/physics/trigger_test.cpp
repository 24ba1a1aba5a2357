/*
 * Checks how the physics world reports bodies entering trigger volumes, at the level of handles
 * and single steps. Each test places bodies with the fixture's Add, changes them through the
 * world, then advances one step and compares the entries of that step. Entries exist only as a
 * result of stepping, so a change has to be followed by a step before its effect can be seen. An
 * entry is a one-time event with two records, one for each side, and a pair that goes on
 * overlapping stays silent.
 */
#include "world_fixture.h"

#include <gmock/gmock.h>

#include <utility>

namespace sf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

class TriggerTest : public PhysicsWorldTest {
protected:
    /// One step; the entries it reported, as (self, other).
    std::vector<std::pair<BodyHandle, BodyHandle>> Step() {
        world.Step(kStep);
        // Copies the handles out, so a result can still be compared or collected after later steps
        // have replaced the world's list.
        std::vector<std::pair<BodyHandle, BodyHandle>> seen;
        for (const TriggerEntry& e : world.TriggerEntries()) seen.emplace_back(e.self, e.other);
        return seen;
    }
    void MoveTo(BodyHandle body, Vec3 position) { world.MoveKinematic(body, {position, kIdentity}); }
};

TEST_F(TriggerTest, EachEntryIsReportedOnceToBothSidesAndAgainAfterLeaving) {
    const BodyHandle zone = Add(Shape::Box({1, 1, 1}), {0, 0, 0}, Motion::Static, true);
    const BodyHandle walker = Add(Shape::Capsule(0.5f, 2), {-3, 0, 0}, Motion::Kinematic);
    EXPECT_THAT(Step(), IsEmpty());

    // The capsule's side is 0.5 ahead of its centre and the zone's face is at -1. At -1.6 the side
    // is at -1.1, at -1.505 it is at -1.005, and at -1.4 below it is at -0.9, the first real
    // overlap.
    for (float x : {-1.6f, -1.505f}) {  // short of the zone, the second within Bullet's contact margin
        MoveTo(walker, {x, 0, 0});
        EXPECT_THAT(Step(), IsEmpty()) << "not yet touching at x = " << x;
    }
    MoveTo(walker, {-1.4f, 0, 0});
    EXPECT_THAT(Step(), ElementsAre(Pair(zone, walker), Pair(walker, zone))) << "the trigger hears first";
    for (float x : {-1.0f, 0.0f, 1.0f, 1.4f}) {
        MoveTo(walker, {x, 0, 0});
        EXPECT_THAT(Step(), IsEmpty()) << "still inside at x = " << x;
    }
    // Leaving reports nothing, but this step outside is what ends the pair. Without it the move
    // back to the centre would count as still inside.
    MoveTo(walker, {3, 0, 0});
    EXPECT_THAT(Step(), IsEmpty());
    MoveTo(walker, {0, 0, 0});  // straight back in, with no step on the way
    EXPECT_THAT(Step(), ElementsAre(Pair(zone, walker), Pair(walker, zone)));
}

TEST_F(TriggerTest, AnyMotionCanEnterATriggerButNotABodyOfTheSameGroup) {
    const BodyHandle zone = Add(Shape::Sphere(1), {0, 0, 0}, Motion::Static, true);
    // A static collider posed by hand (a scene object without a rigid body) and a falling one.
    const BodyHandle posed = Add(Shape::Box({0.2f, 0.2f, 0.2f}), {5, 0, 0});
    const BodyHandle falling = Add(Shape::Sphere(0.2f), {0, 2, 0}, Motion::Dynamic);
    // A trigger that enters another trigger is an entry too.
    const BodyHandle otherZone = Add(Shape::Sphere(0.5f), {0, 0, 5}, Motion::Kinematic, true);
    // Filled in by hand because Add has no group parameter. The sphere reaches from z = -1.2 to
    // -0.6, so it overlaps the zone from the start and only the shared group keeps the pair out of
    // the entries.
    BodyDesc sibling;
    sibling.shape = Shape::Sphere(0.3f);
    sibling.group = 7;
    sibling.pose.position = {0, 0, -0.9f};
    const BodyHandle own = world.Create(sibling);
    world.SetGroup(zone, 7);

    std::vector<std::pair<BodyHandle, BodyHandle>> all;
    // Also gathers every entry of the test in `all`, so the checks at the end cover the steps
    // whose result is ignored.
    auto step = [&] {
        auto seen = Step();
        all.insert(all.end(), seen.begin(), seen.end());
        return seen;
    };
    world.SetPose(posed, {{0.9f, 0, 0}, kIdentity});
    EXPECT_THAT(step(), ElementsAre(Pair(zone, posed), Pair(posed, zone)));
    MoveTo(otherZone, {0, 0, 1.2f});
    EXPECT_THAT(step(), ElementsAre(Pair(zone, otherZone), Pair(otherZone, zone)));

    std::vector<std::pair<BodyHandle, BodyHandle>> seen;
    // Stops at the first step that reports something, since the number of steps the fall takes is
    // not fixed here. The ball touches once its centre is below 1.2, the sum of both radii.
    for (int i = 0; i < 40 && seen.empty(); ++i) seen = step();
    EXPECT_THAT(seen, ElementsAre(Pair(zone, falling), Pair(falling, zone)));
    for (int i = 0; i < 40; ++i) step();
    EXPECT_LT(world.GetPose(falling).position.y, -1.0f) << "a trigger stops nothing";
    // Three pairs entered, with two records each: posed, otherZone and falling. Falling out at the
    // bottom adds none.
    EXPECT_EQ(all.size(), 6u);
    for (auto [self, other] : all) EXPECT_TRUE(self != own && other != own) << "the same group never enters";
}

TEST_F(TriggerTest, DisablingEndsAnEntryAndOtherChangesDoNot) {
    const BodyHandle zone = Add(Shape::Box({1, 1, 1}), {0, 0, 0}, Motion::Static, true);
    const BodyHandle body = Add(Shape::Sphere(0.5f), {0, 0, 0}, Motion::Kinematic);
    EXPECT_EQ(Step().size(), 2u);

    world.SetEnabled(body, false);
    EXPECT_THAT(Step(), IsEmpty());
    world.SetEnabled(body, true);
    EXPECT_EQ(Step().size(), 2u) << "enabled again inside, it enters again";

    world.SetEnabled(zone, false);
    world.SetEnabled(zone, true);  // off and on between two steps still ends the entry
    EXPECT_EQ(Step().size(), 2u);

    // Gravity goes off before the next step, so the now dynamic body does not start to fall, and
    // the larger sphere still overlaps. Only the changes themselves could cause an entry.
    world.SetMotion(body, Motion::Dynamic);
    world.SetUseGravity(body, false);
    world.SetShape(body, Shape::Sphere(0.6f));
    world.SetLayer(body, 4);
    EXPECT_THAT(Step(), IsEmpty()) << "still inside: no new entry";

    // Kinematic again before the zone turns solid, because a dynamic body would be pushed out of
    // it and could not enter again below.
    world.SetMotion(body, Motion::Kinematic);
    world.SetTrigger(zone, false);  // two plain bodies overlapping are no trigger pair
    EXPECT_THAT(Step(), IsEmpty());
    world.SetTrigger(zone, true);
    EXPECT_EQ(Step().size(), 2u);
}

TEST_F(TriggerTest, APairIsTrackedWhileEitherSideReportsEntries) {
    const BodyHandle zone = Add(Shape::Sphere(1), {0, 0, 0}, Motion::Static, true);
    const BodyHandle walker = Add(Shape::Capsule(0.5f, 2), {0.5f, 0, 0}, Motion::Kinematic, true);
    // The crate ends at x = -0.2 and the walker begins at 0, so these two never touch and each
    // pairs with the zone alone.
    const BodyHandle crate = Add(Shape::Box({0.3f, 0.3f, 0.3f}), {-0.5f, 0, 0}, Motion::Kinematic);
    world.SetReportsTriggerEntries(zone, false);
    world.SetReportsTriggerEntries(walker, false);
    world.SetReportsTriggerEntries(crate, false);
    EXPECT_FALSE(world.ReportsTriggerEntries(walker));
    EXPECT_THAT(Step(), IsEmpty()) << "nobody reads these pairs";

    world.SetReportsTriggerEntries(walker, true);
    EXPECT_THAT(Step(), ElementsAre(Pair(zone, walker), Pair(walker, zone))) << "tracked from the switch on";
    EXPECT_THAT(Step(), IsEmpty()) << "and then as one entry";

    // The zone's own reporting stays off throughout, so this swap starts the crate's pair and
    // leaves the walker's with no side that reports, which ends it.
    world.SetReportsTriggerEntries(crate, true);
    world.SetReportsTriggerEntries(walker, false);
    EXPECT_THAT(Step(), ElementsAre(Pair(zone, crate), Pair(crate, zone)));
    world.SetReportsTriggerEntries(walker, true);
    EXPECT_THAT(Step(), ElementsAre(Pair(zone, walker), Pair(walker, zone)))
        << "its pair had ended meanwhile";
}

TEST_F(TriggerTest, BodiesDestroyedOrDisabledWhileDrainingAreSkippedByTheirHandles) {
    const BodyHandle zone = Add(Shape::Box({2, 2, 2}), {0, 0, 0}, Motion::Static, true);
    const BodyHandle first = Add(Shape::Sphere(0.5f), {-1, 0, 0}, Motion::Kinematic);
    const BodyHandle second = Add(Shape::Sphere(0.5f), {1, 0, 0}, Motion::Kinematic);
    const BodyHandle third = Add(Shape::Sphere(0.5f), {0, 1, 0}, Motion::Kinematic);
    world.Step(kStep);
    ASSERT_EQ(world.TriggerEntries().size(), 6u);

    // Entries come in pair order: (zone, first) leads. Its handler destroys `first`, makes a new body that
    // takes first's slot, and disables `third`. Entries naming any of them must read as dead, never as the
    // newcomer.
    std::vector<std::pair<BodyHandle, BodyHandle>> delivered;
    BodyHandle newcomer;
    // Walks the world's own list while the body of the loop changes the world, so it relies on
    // that list staying as it is until the next step.
    for (const TriggerEntry& e : world.TriggerEntries()) {
        // Validity is asked first, so IsEnabled is not called for a destroyed body's handle.
        const bool live = world.IsValid(e.self) && world.IsValid(e.other) && world.IsEnabled(e.self) &&
                          world.IsEnabled(e.other);
        if (!live) continue;
        delivered.emplace_back(e.self, e.other);
        if (delivered.size() == 1) {
            world.Destroy(first);
            newcomer = Add(Shape::Sphere(0.5f), {0, -1, 0}, Motion::Kinematic);
            // The index is reused, yet the old handle must still fail IsValid; otherwise (first,
            // zone) would be delivered for the newcomer.
            EXPECT_EQ(newcomer.index, first.index);
            world.SetEnabled(third, false);
        }
    }
    EXPECT_THAT(delivered, ElementsAre(Pair(zone, first), Pair(zone, second), Pair(second, zone)));

    // The next step hears the newcomer only; the survivor is still inside and the dead are gone.
    EXPECT_THAT(Step(), ElementsAre(Pair(zone, newcomer), Pair(newcomer, zone)));
}

}  // namespace
}  // namespace sf::test
