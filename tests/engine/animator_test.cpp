/*
 * Steps an Animator over small hierarchies of plain objects and reads the pose it leaves in their
 * transforms. MakeFigure builds a figure and points the animator at its parts; the tests then set
 * bools or triggers, let frames pass through the fixture, and compare angles from rest, positions,
 * IsSwinging and IsDown. Many bounds come from the animator's own fields, such as legSwing and
 * attackDuration, so they follow those fields. A parameter only takes effect when a frame runs, so
 * the order of setting and stepping matters throughout.
 */
#include "platform/animator.h"
#include "engine/current_world.h"
#include "engine/world.h"
#include "platform/scene.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace sf::test {
namespace {

// Turns frame counts into seconds for the checks below, so it has to match the step by which the
// fixture advances a frame.
constexpr float kDt = 1.0f / 60.0f;

/// A primitive figure as content builds one: the body carries head, arms and legs; the sword hangs from the
/// right hand and a foot marker from the left leg, so tests can see where limbs point in the world.
struct Figure {
    GameObject* root;
    GameObject* body;
    GameObject* head;
    GameObject* leftArm;
    GameObject* rightArm;
    GameObject* sword;
    GameObject* leftLeg;
    GameObject* leftFoot;
    GameObject* rightLeg;
    Animator* animator;
};

// Builds the parts top down and stores them in the animator's references. With isTemplate the same
// tree is made of templates, whose references name the template's own parts; the last test depends
// on copies not sharing them.
Figure MakeFigure(bool isTemplate = false) {
    World& world = detail::CurrentWorld();
    // Positions are local to the parent, and a parent must exist before its children because its
    // transform is passed in here.
    auto make = [&](const char* name, Transform* parent, Vec3 at) -> GameObject& {
        GameObject& o = isTemplate ? world.CreateTemplate(name, parent) : world.CreateObject(name, parent);
        o.transform().SetLocalPosition(at);
        return o;
    };
    Figure f{};
    f.root = &make("Character", nullptr, {0.0f, 0.0f, 0.0f});
    f.body = &make("Body", &f.root->transform(), {0.0f, 1.0f, 0.0f});
    f.head = &make("Head", &f.body->transform(), {0.0f, 0.6f, 0.0f});
    f.leftArm = &make("LeftArm", &f.body->transform(), {-0.35f, 0.4f, 0.0f});
    f.rightArm = &make("RightArm", &f.body->transform(), {0.35f, 0.4f, 0.0f});
    // In body space the sword rests at y = 0.4 - 0.6 = -0.2 and z = 0.1. The stride and attack
    // tests rely on these offsets.
    f.sword = &make("Sword", &f.rightArm->transform(), {0.0f, -0.6f, 0.1f});
    f.leftLeg = &make("LeftLeg", &f.body->transform(), {-0.15f, 0.0f, 0.0f});
    f.leftFoot = &make("LeftFoot", &f.leftLeg->transform(), {0.0f, -0.8f, 0.0f});
    f.rightLeg = &make("RightLeg", &f.body->transform(), {0.15f, 0.0f, 0.0f});
    Animator& a = f.root->AddComponent<Animator>();
    a.body = f.body;
    a.head = f.head;
    a.leftArm = f.leftArm;
    a.rightArm = f.rightArm;
    a.leftLeg = f.leftLeg;
    a.rightLeg = f.rightLeg;
    f.animator = &a;
    return f;
}

// Every part of the figure rests unturned, so its turn from rest is its local rotation's angle.
float TurnFromRest(const GameObject& part) {
    // The angle carries no sign, so tests that care about direction look at the foot or the sword
    // instead.
    return AngleDegrees(part.transform().LocalRotation(), kIdentity);
}

class AnimatorTest : public WorldTest {};

TEST_F(AnimatorTest, ParametersAreReadBackByNameAndUnknownNamesAreIgnored) {
    Figure f = MakeFigure();
    Animator& a = *f.animator;
    for (const char* name : {"IsRun", "IsDeath"}) {
        EXPECT_FALSE(a.GetBool(name)) << name;
        a.SetBool(name, true);
        EXPECT_TRUE(a.GetBool(name)) << name;
        a.SetBool(name, false);
        EXPECT_FALSE(a.GetBool(name)) << name;
    }
    a.SetBool("isRun", true);   // names are exact
    a.SetBool("Attack", true);  // a trigger is not a bool
    EXPECT_FALSE(a.GetBool("isRun"));
    EXPECT_FALSE(a.GetBool("IsRun"));
    EXPECT_FALSE(a.GetBool("Attack"));
    for (const char* name : {"IsRun", "IsDeath", "Attack", "Recovery"})
        EXPECT_TRUE(Animator::HasParameter(name)) << name;
    EXPECT_FALSE(Animator::HasParameter("Jump"));
    // Half a second is time enough for a stride to show, had one of the wrong names above been
    // taken for IsRun.
    Frames(30);
    EXPECT_EQ(TurnFromRest(*f.leftLeg), 0.0f);
}

TEST_F(AnimatorTest, RunningSwingsLimbsInAStrideBlendsInAndSettlesBackToRestWithoutSnapping) {
    Figure f = MakeFigure();
    Animator& a = *f.animator;
    Frame();
    a.SetBool("IsRun", true);
    Frame();
    // One frame can add at most blendSpeed * kDt to the weight of the stride. With a blendSpeed of
    // 6, for example, that is 0.1, so the leg may turn by a tenth of legSwing; the 0.01 is for
    // rounding.
    EXPECT_LT(TurnFromRest(*f.leftLeg), a.legSwing * a.blendSpeed * kDt + 0.01f) << "the stride blends in";

    Frames(60);  // fully blended
    float widestLeg = 0.0f;
    float lowestBody = 10.0f;
    float highestBody = -10.0f;
    bool legsOpposed = true;
    bool rightArmWithLeftLeg = true;
    // strideRate counts cycles per second. Rounding up makes the loop span at least one whole
    // cycle, so it meets the extremes wherever in the stride it begins: a rate of 1.6 gives 37.5,
    // hence 38 frames.
    const int cycleFrames = static_cast<int>(std::ceil(60.0f / a.strideRate));
    for (int i = 0; i < cycleFrames; ++i) {
        Frame();
        widestLeg = std::max(widestLeg, TurnFromRest(*f.leftLeg));
        const float y = f.body->transform().LocalPosition().y;
        lowestBody = std::min(lowestBody, y);
        highestBody = std::max(highestBody, y);
        const Quat left = f.leftLeg->transform().LocalRotation();
        const Quat right = f.rightLeg->transform().LocalRotation();
        // Legs that mirror each other have inverse rotations, so the left one against the inverse
        // of the right leaves an angle near zero.
        legsOpposed = legsOpposed && AngleDegrees(left, glm::inverse(right)) < 0.1f;
        // Seen from the body (so its lean does not count): forward is +z.
        const Transform& body = f.body->transform();
        const float footZ = body.InverseTransformPoint(f.leftFoot->transform().Position()).z;
        // Taking off the sword's resting z of 0.1 leaves a value whose sign tells which way the
        // arm has swung.
        const float swordZ = body.InverseTransformPoint(f.sword->transform().Position()).z - 0.1f;
        // Near the crossing both values are close to zero and their signs say little. With the
        // foot 0.8 below the hip, 0.05 is a turn of about 3.6 degrees.
        if (std::abs(footZ) > 0.05f)
            rightArmWithLeftLeg = rightArmWithLeftLeg && (footZ > 0.0f) == (swordZ > 0.0f);
    }
    EXPECT_TRUE(legsOpposed);
    EXPECT_TRUE(rightArmWithLeftLeg);
    EXPECT_NEAR(widestLeg, a.legSwing, 1.0f);
    // The bob only lifts: the body moves between its resting height of 1.0 and 1.0 + bodyBob,
    // never below.
    EXPECT_NEAR(lowestBody, 1.0f, 0.005f);
    EXPECT_NEAR(highestBody, 1.0f + a.bodyBob, 0.005f);

    // Stop mid-stride, where the legs are far out: they must ease back, not jump.
    while (TurnFromRest(*f.leftLeg) < 0.8f * a.legSwing) Frame();
    // The leg is now at 80% of its swing or more, so a snap to rest would show as one step of that
    // size against the 8 degrees allowed per frame.
    a.SetBool("IsRun", false);
    float previous = TurnFromRest(*f.leftLeg);
    for (int i = 0; i < 60; ++i) {
        Frame();
        const float now = TurnFromRest(*f.leftLeg);
        EXPECT_LT(std::abs(now - previous), 8.0f) << "frame " << i;
        previous = now;
    }
    // Exact zeros are wanted: the blend has to reach rest within the 60 frames, not merely
    // approach it.
    for (GameObject* part : {f.body, f.head, f.leftArm, f.rightArm, f.leftLeg, f.rightLeg})
        EXPECT_EQ(TurnFromRest(*part), 0.0f) << part->Name();
    EXPECT_EQ(f.body->transform().LocalPosition(), Vec3(0.0f, 1.0f, 0.0f));
}

TEST_F(AnimatorTest, AttackSwingsTheRightArmOnceForItsDurationAndAnotherWaitsForItsEnd) {
    Figure f = MakeFigure();
    Animator& a = *f.animator;
    Frame();
    const Vec3 swordAtRest = f.sword->transform().Position();

    a.SetTrigger("Attack");
    Frame();
    EXPECT_TRUE(a.IsSwinging());
    float highest = 0.0f;
    // Starts at 1 because the frame above already played part of the swing. The limit of 120 ends
    // the loop if the swing never does, and the duration check then fails.
    int swingFrames = 1;
    for (; a.IsSwinging() && swingFrames < 120; ++swingFrames) {
        Frame();
        highest = std::max(highest, TurnFromRest(*f.rightArm));
        // At 90 degrees the sword, at rest 0.6 below the shoulder and 0.1 ahead, is 0.6 ahead and
        // 0.1 above. That gains 0.5 in z and 0.7 in y, beyond the 0.4 and 0.5 asked for.
        if (TurnFromRest(*f.rightArm) > 90.0f) {
            EXPECT_GT(f.sword->transform().Position().z, swordAtRest.z + 0.4f) << "the arm swings forward";
            EXPECT_GT(f.sword->transform().Position().y, swordAtRest.y + 0.5f) << "and up";
        }
    }
    EXPECT_NEAR(highest, a.attackSwing, 3.0f);
    EXPECT_NEAR(static_cast<float>(swingFrames) * kDt, a.attackDuration, 2.0f * kDt);
    EXPECT_EQ(TurnFromRest(*f.rightArm), 0.0f);
    EXPECT_EQ(TurnFromRest(*f.leftArm), 0.0f) << "only the right arm swings";

    // A trigger that arrives mid-swing plays right after it; one dropped by ResetTrigger never plays.
    a.SetTrigger("Attack");
    Frames(3);
    a.SetTrigger("Attack");
    // Counts the three frames already played, so the total covers both swings. IsSwinging must
    // stay true from one to the next, or the loop would stop after the first.
    int frames = 3;
    while (a.IsSwinging() && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_NEAR(static_cast<float>(frames) * kDt, 2.0f * a.attackDuration, 3.0f * kDt);
    a.SetTrigger("Attack");
    // No frame has run since the trigger was set, so it is still waiting and can be taken back.
    a.ResetTrigger("Attack");
    Frames(5);
    EXPECT_FALSE(a.IsSwinging());
    EXPECT_EQ(TurnFromRest(*f.rightArm), 0.0f);
}

TEST_F(AnimatorTest, DeathLaysTheFigureDownAndOnlyRecoveryAfterIsDeathEndsGetsItUp) {
    Figure f = MakeFigure();
    Animator& a = *f.animator;
    a.SetTrigger("Recovery");  // while standing: dropped, so it cannot undo the next death
    a.SetBool("IsRun", true);  // walking enemies never clear it
    Frames(30);

    a.SetBool("IsDeath", true);
    Frames(60);
    EXPECT_TRUE(a.IsDown());
    EXPECT_NEAR(TurnFromRest(*f.body), std::abs(a.deathAngle), 0.01f);
    // Upright, the head would be at 1.0 + 0.6 = 1.6.
    EXPECT_LT(f.head->transform().Position().y, 1.1f) << "the head lies near the body's height";
    // IsRun is still true here, so this shows that being down overrides the stride.
    EXPECT_LT(TurnFromRest(*f.leftLeg), 0.01f) << "no stride while down";

    a.SetBool("IsDeath", false);  // cleared without "Recovery": stays down
    a.SetTrigger("Attack");       // no swing while down, and none later either
    Frame();
    EXPECT_FALSE(a.IsSwinging());
    // Five seconds in which the figure would get up if clearing the bool were enough.
    Frames(300);
    EXPECT_TRUE(a.IsDown());
    EXPECT_NEAR(TurnFromRest(*f.body), std::abs(a.deathAngle), 0.01f);
    EXPECT_FALSE(a.IsSwinging());

    a.SetBool("IsDeath", true);
    a.SetTrigger("Recovery");  // while still dead: dropped
    // This frame lets the animator see the trigger while IsDeath is true and drop it. Without it,
    // both changes would arrive together and look like a proper recovery.
    Frame();
    a.SetBool("IsDeath", false);
    Frames(60);
    EXPECT_TRUE(a.IsDown());

    // Running leans and lifts the body, so it must end for the exact rest pose to be reached
    // below.
    a.SetBool("IsRun", false);
    a.SetTrigger("Recovery");
    Frame();
    EXPECT_FALSE(a.IsDown());
    EXPECT_GT(TurnFromRest(*f.body), 45.0f) << "getting up blends, it does not jump";
    Frames(60);
    EXPECT_EQ(TurnFromRest(*f.body), 0.0f);
    EXPECT_EQ(f.body->transform().LocalPosition(), Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(a.IsSwinging());
}

TEST_F(AnimatorTest, MissingOrDestroyedPartsAreSkippedAndUnreferencedPartsKeepTheirPose) {
    Figure f = MakeFigure();
    Animator& a = *f.animator;
    // The head and body objects stay in the scene and only the references go, so any change to
    // their rotation would be the animator's doing.
    a.head = nullptr;
    a.body = nullptr;
    const Quat tilted = EulerDegrees({10.0f, 20.0f, 0.0f});
    f.head->transform().SetLocalRotation(tilted);
    a.SetBool("IsRun", true);
    Frames(40);
    // The animator's leftLeg is not cleared, so the animator itself has to notice that the part is
    // gone.
    Destroy(*f.leftLeg);
    a.SetTrigger("Attack");
    a.SetBool("IsDeath", true);
    Frames(5);
    a.SetBool("IsDeath", false);
    a.SetTrigger("Recovery");
    // IsRun was never cleared, so after the recovery the stride blends in again and the right leg
    // has a turn to measure.
    Frames(40);
    EXPECT_EQ(f.head->transform().LocalRotation(), tilted);
    EXPECT_EQ(f.body->transform().LocalRotation(), kIdentity);
    EXPECT_GT(TurnFromRest(*f.rightLeg), 1.0f) << "the parts that are left still move";

    GameObject& bare = CreateObject("Bare");
    Animator& none = bare.AddComponent<Animator>();
    none.SetBool("IsRun", true);
    none.SetTrigger("Attack");
    Frames(10);
    // The swing is timed by the animator itself and runs even with no part to move.
    EXPECT_TRUE(none.IsSwinging());
}

TEST_F(AnimatorTest, BarrelRecoilsAlongItsOwnBackAndReturns) {
    GameObject& turret = CreateObject("Turret");
    GameObject& headPart = CreateObject("Head", &turret.transform());
    headPart.transform().SetRotation(EulerDegrees({0.0f, 40.0f, 0.0f}));  // turned by its tower
    GameObject& barrel = CreateObject("Barrel", &headPart.transform());
    const Vec3 rest{0.0f, 0.3f, 0.5f};
    barrel.transform().SetLocalPosition(rest);
    // The barrel's own forward becomes the head's +x, so recoil must show as a negative x in
    // LocalPosition while y and z stay put. Recoil along the head's or the world's axes would fail
    // these checks.
    barrel.transform().SetLocalRotation(EulerDegrees({0.0f, 90.0f, 0.0f}));  // points along the head's +x
    Animator& a = turret.AddComponent<Animator>();
    a.barrel = barrel;
    Frame();

    a.SetTrigger("Attack");
    float furthest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Frame();
        const Vec3 offset = barrel.transform().LocalPosition() - rest;
        EXPECT_NEAR(offset.y, 0.0f, 1e-5f);
        EXPECT_NEAR(offset.z, 0.0f, 1e-5f);
        EXPECT_LE(offset.x, 1e-6f);
        furthest = std::max(furthest, -offset.x);
    }
    // The 0.02 allows for the furthest point falling between two frames.
    EXPECT_NEAR(furthest, a.barrelRecoil, 0.02f);
    EXPECT_EQ(barrel.transform().LocalPosition(), rest);
    EXPECT_LT(AngleDegrees(headPart.transform().Rotation(), EulerDegrees({0.0f, 40.0f, 0.0f})), 0.1f)
        << "the head is the tower's to turn";
}

TEST_F(AnimatorTest, CopiesOfATemplateAnimateTheirOwnParts) {
    Figure t = MakeFigure(true);
    GameObject& first = Instantiate(*t.root, {0.0f, 0.0f, 0.0f}, kIdentity);
    GameObject& second = Instantiate(*t.root, {3.0f, 0.0f, 0.0f}, kIdentity);
    first.GetComponent<Animator>()->SetBool("IsRun", true);
    second.GetComponent<Animator>()->SetTrigger("Attack");
    // Eight frames are enough for the stride to show while the other copy's arm is still high in
    // its swing.
    Frames(8);

    // Searches exactly two levels down, root to body to limb, as MakeFigure nests them. A missing
    // name records a failure and returns the root, so the caller still has an object to read.
    auto part = [](GameObject& root, const char* name) -> GameObject& {
        for (Transform* body : root.transform().Children())
            for (Transform* child : body->Children())
                if (child->gameObject().Name() == name) return child->gameObject();
        ADD_FAILURE() << "no " << name;
        return root;
    };
    EXPECT_GT(TurnFromRest(part(first, "LeftLeg")), 5.0f);
    // In a stride both arms turn by the same angle, so equality shows that the other copy's attack
    // did not reach this one.
    EXPECT_EQ(TurnFromRest(part(first, "RightArm")), TurnFromRest(part(first, "LeftArm")));
    EXPECT_EQ(TurnFromRest(part(second, "LeftLeg")), 0.0f);
    EXPECT_GT(TurnFromRest(part(second, "RightArm")), 60.0f);
    EXPECT_EQ(TurnFromRest(*t.leftLeg), 0.0f);
    EXPECT_EQ(TurnFromRest(*t.rightArm), 0.0f);
}

}  // namespace
}  // namespace sf::test
