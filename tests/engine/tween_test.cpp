/*
 * Advances tweens, mostly in frames of 0.125 s, and compares the values they write, their
 * callbacks and their handles with numbers worked out by hand. A tween captures its start when it
 * begins to run, after any delay, then writes its target at each advance and calls back at its
 * end. A sequence takes over fresh tweens and places them on one time line. Callbacks append to
 * the fixture's log, which shows their order, and the engine's running count shows that nothing is
 * left over.
 */
#include "platform/tween.h"
#include "engine/tween_engine.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "world_fixture.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace sf::test {
namespace {

using ::testing::ElementsAre;

// A frame delta that binary floats hold exactly, so times on a tween's time line land on its keys.
constexpr float kDt = 0.125f;

/// Owns a colour and a float the way a material or a text widget does.
struct Painted : Component {
    // Tweens write these fields through a reference, given together with the component's objectId.
    // That owner id is how the engine can tell that the memory has gone with its object.
    Color tint{1.0f};
    float alpha = 1.0f;
};

void ExpectVec(Vec3 actual, Vec3 expected, const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Component by component, the sign made alike: the angle between two rotations loses its resolution near
// zero (acos of a dot product one ulp under 1 is already 0.04 degrees).
void ExpectRotation(Quat actual, Quat expected, const std::string& what = "") {
    // A quaternion and its negation are the same rotation. A negative dot product means the two
    // lie on opposite sides, so one is flipped before the components are compared.
    if (glm::dot(actual, expected) < 0.0f) actual = -actual;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << ", component " << i;
}

class TweenTest : public WorldTest {
protected:
    // The position is local, so under a parent the world position also depends on the parent's
    // pose.
    Transform& Object(const char* name, Vec3 position = Vec3{0.0f}, Transform* parent = nullptr) {
        Transform& t = CreateObject(name, parent).transform();
        t.SetLocalPosition(position);
        return t;
    }
    // One step is 0.125 s, so 4 steps are half a second and 8 a full one. The step counts below
    // follow from this.
    void Step(int frames = 1) { Frames(frames, kDt); }
    TweenEngine& engine() { return world().Tweens(); }
    std::vector<std::string> log;
    // The text is copied into the callback, but the log is reached through this, so the callback
    // is valid only as long as the fixture.
    std::function<void()> Log(const std::string& what) {
        return [this, what] { log.push_back(what); };
    }
};

// ---- eases ------------------------------------------------------------------------------------------------

struct EaseCase {
    Ease ease;
    const char* name;
    // Eased values at 0, 25, 50 and 100 percent of the duration. OutQuad at 25 percent, for
    // example, is 1 - 0.75 x 0.75 = 0.4375.
    float at0, at25, at50, at100;
};

// Values of Penner's equations in their original (t, b, c, d) form, worked out apart from the code.
const EaseCase kEaseCases[] = {
    {Ease::Linear, "Linear", 0.0f, 0.25f, 0.5f, 1.0f},
    {Ease::InSine, "InSine", 0.0f, 0.07612047f, 0.2928932f, 1.0f},
    {Ease::OutSine, "OutSine", 0.0f, 0.3826834f, 0.7071068f, 1.0f},
    {Ease::InOutSine, "InOutSine", 0.0f, 0.1464466f, 0.5f, 1.0f},
    {Ease::InQuad, "InQuad", 0.0f, 0.0625f, 0.25f, 1.0f},
    {Ease::OutQuad, "OutQuad", 0.0f, 0.4375f, 0.75f, 1.0f},
    {Ease::InOutQuad, "InOutQuad", 0.0f, 0.125f, 0.5f, 1.0f},
    {Ease::InCubic, "InCubic", 0.0f, 0.015625f, 0.125f, 1.0f},
    {Ease::OutCubic, "OutCubic", 0.0f, 0.578125f, 0.875f, 1.0f},
    {Ease::InOutCubic, "InOutCubic", 0.0f, 0.0625f, 0.5f, 1.0f},
    {Ease::InQuart, "InQuart", 0.0f, 0.00390625f, 0.0625f, 1.0f},
    {Ease::OutQuart, "OutQuart", 0.0f, 0.6835938f, 0.9375f, 1.0f},
    {Ease::InOutQuart, "InOutQuart", 0.0f, 0.03125f, 0.5f, 1.0f},
    {Ease::InQuint, "InQuint", 0.0f, 0.0009765625f, 0.03125f, 1.0f},
    {Ease::OutQuint, "OutQuint", 0.0f, 0.7626953f, 0.96875f, 1.0f},
    {Ease::InOutQuint, "InOutQuint", 0.0f, 0.015625f, 0.5f, 1.0f},
    {Ease::InExpo, "InExpo", 0.0f, 0.005524272f, 0.03125f, 1.0f},
    {Ease::OutExpo, "OutExpo", 0.0f, 0.8232233f, 0.96875f, 1.0f},
    {Ease::InOutExpo, "InOutExpo", 0.0f, 0.015625f, 0.5f, 1.0f},
    {Ease::InCirc, "InCirc", 0.0f, 0.03175416f, 0.1339746f, 1.0f},
    {Ease::OutCirc, "OutCirc", 0.0f, 0.6614378f, 0.8660254f, 1.0f},
    {Ease::InOutCirc, "InOutCirc", 0.0f, 0.0669873f, 0.5f, 1.0f},
    {Ease::InBack, "InBack", 0.0f, -0.06413656f, -0.0876975f, 1.0f},
    {Ease::OutBack, "OutBack", 0.0f, 0.8174097f, 1.087697f, 1.0f},
    {Ease::InOutBack, "InOutBack", 0.0f, -0.09968184f, 0.5f, 1.0f},
    {Ease::InElastic, "InElastic", 0.0f, -0.005524272f, -0.015625f, 1.0f},
    {Ease::OutElastic, "OutElastic", 0.0f, 0.9116117f, 1.015625f, 1.0f},
    {Ease::InOutElastic, "InOutElastic", 0.0f, 0.01196944f, 0.5f, 1.0f},
    {Ease::InBounce, "InBounce", 0.0f, 0.02734375f, 0.234375f, 1.0f},
    {Ease::OutBounce, "OutBounce", 0.0f, 0.4726562f, 0.765625f, 1.0f},
    {Ease::InOutBounce, "InOutBounce", 0.0f, 0.1171875f, 0.5f, 1.0f},
};

TEST(EaseTest, EveryEaseMatchesPennersEquationsAtKnownPoints) {
    for (const EaseCase& c : kEaseCases) {
        // The two ends are held to a tighter tolerance than the middle, since a tween has to leave
        // from its start and arrive at its end without a visible jump.
        EXPECT_NEAR(EaseAt(c.ease, 0.0f), c.at0, 1e-6f) << c.name;
        EXPECT_NEAR(EaseAt(c.ease, 0.25f), c.at25, 1e-5f) << c.name;
        EXPECT_NEAR(EaseAt(c.ease, 0.5f), c.at50, 1e-5f) << c.name;
        EXPECT_NEAR(EaseAt(c.ease, 1.0f), c.at100, 1e-6f) << c.name;
        EXPECT_EQ(EaseAt(c.ease, 2.0f), EaseAt(c.ease, 1.0f)) << c.name << " clamps past the end";
    }
    // Relies on InOutBounce being the last enumerator and on the values counting up from zero, so
    // that its value plus one is the number of eases. A new ease after it needs this line changed
    // along with its row.
    EXPECT_EQ(sizeof(kEaseCases) / sizeof(kEaseCases[0]), static_cast<std::size_t>(Ease::InOutBounce) + 1)
        << "every ease has a row";
}

TEST_F(TweenTest, ATweenWithoutAnEaseFollowsOutQuadAndStartsInTheFrameItIsMade) {
    struct Starter : Component {
        bool started = false;
        void Tick(float) override {
            // Tick runs in every frame. Without this check each one would make another tween on
            // the same axis.
            if (started) return;
            started = true;
            Tween::MoveX(transform(), 1.0f, 1.0f);
        }
    };
    Transform& t = CreateObject("mover").AddComponent<Starter>().transform();
    Step(1);  // start hooks; the tick makes the tween, which advances in this same frame
    // One frame has passed on the tween although it was made during that frame: 1 - 0.875 x 0.875
    // = 0.234375. A tween that waited for the next frame would still be at 0.
    EXPECT_NEAR(t.Position().x, EaseAt(Ease::OutQuad, 0.125f), 1e-5f);
    Step(3);
    EXPECT_NEAR(t.Position().x, 0.75f, 1e-5f) << "OutQuad at half time";
    Step(4);
    EXPECT_FLOAT_EQ(t.Position().x, 1.0f);
    EXPECT_EQ(engine().RunningCount(), 0u);
}

// ---- every kind of tween ----------------------------------------------------------------------------------

enum class Reads { Position, LocalPosition, Rotation, LocalRotation, LocalScale, Tint, Alpha };

// One row per way of making a tween: how to start it, which value to read back, and what that
// value is at 0.5 s and at 1 s. Values of all types are widened to four components so that one
// loop can compare them.
struct KindCase {
    const char* name;
    Reads reads;
    std::function<Tweener(Transform&, Painted&)> start;  // Linear over 1 s
    Vec4 atHalf;
    Vec4 atEnd;
};

// Picks the form with w not negative, as both signs mean the same rotation. The cases below turn
// by at most 90 degrees, where w is well away from zero and the choice is stable.
Vec4 Canonical(Quat q) { return q.w < 0.0f ? Vec4{-q.x, -q.y, -q.z, -q.w} : Vec4{q.x, q.y, q.z, q.w}; }
Vec4 V(Vec3 v) { return Vec4(v, 0.0f); }

Vec4 Read(Reads what, const Transform& t, const Painted& p) {
    switch (what) {
        case Reads::Position: return V(t.Position());
        case Reads::LocalPosition: return V(t.LocalPosition());
        case Reads::Rotation: return Canonical(t.Rotation());
        case Reads::LocalRotation: return Canonical(t.LocalRotation());
        case Reads::LocalScale: return V(t.LocalScale());
        case Reads::Tint: return p.tint;
        // Spreads the one float over all four components, which is why the FloatTo row expects
        // Vec4(2.0f) and not a value padded with zeros.
        case Reads::Alpha: return Vec4(p.alpha);
    }
    return {};
}

TEST_F(TweenTest, EveryKindMovesItsOwnValueThroughHalfwayToItsEnd) {
    // The child sits under a moved, turned and scaled parent so that world and local values differ:
    // local (1, 2, 3) is world (10, 0, 0) + yaw90 * (2, 4, 6) = (16, 4, -2).
    const Quat yaw90 = EulerDegrees({0.0f, 90.0f, 0.0f});
    // Serves as the halfway value of all four rotation rows: the world ones run from yaw 90 to
    // none, the local ones from none to yaw 90.
    const Vec4 yaw45 = Canonical(EulerDegrees({0.0f, 45.0f, 0.0f}));
    const Vec4 none = Canonical(kIdentity);
    using T = Transform&;
    using P = Painted&;
    // The starts are local (1, 2, 3), world (16, 4, -2), scale 1, tint 1 in all channels and alpha
    // 1. With a linear ease the halfway value is the mean of start and end: MoveX to 20 gives (16
    // + 20) / 2 = 18 and leaves y and z as they were.
    const std::vector<KindCase> cases = {
        {"Move", Reads::Position,
         [](T t, P) {
             return Tween::Move(t, {0.0f, 0.0f, 0.0f}, 1.0f);
         },
         V({8.0f, 2.0f, -1.0f}), V({0.0f, 0.0f, 0.0f})},
        {"MoveX", Reads::Position, [](T t, P) { return Tween::MoveX(t, 20.0f, 1.0f); },
         V({18.0f, 4.0f, -2.0f}), V({20.0f, 4.0f, -2.0f})},
        {"MoveY", Reads::Position, [](T t, P) { return Tween::MoveY(t, 8.0f, 1.0f); },
         V({16.0f, 6.0f, -2.0f}), V({16.0f, 8.0f, -2.0f})},
        {"MoveZ", Reads::Position, [](T t, P) { return Tween::MoveZ(t, 2.0f, 1.0f); }, V({16.0f, 4.0f, 0.0f}),
         V({16.0f, 4.0f, 2.0f})},
        {"LocalMove", Reads::LocalPosition,
         [](T t, P) {
             return Tween::LocalMove(t, {3, 2, 1}, 1.0f);
         },
         V({2.0f, 2.0f, 2.0f}), V({3.0f, 2.0f, 1.0f})},
        {"LocalMoveX", Reads::LocalPosition, [](T t, P) { return Tween::LocalMoveX(t, 3.0f, 1.0f); },
         V({2.0f, 2.0f, 3.0f}), V({3.0f, 2.0f, 3.0f})},
        {"LocalMoveY", Reads::LocalPosition, [](T t, P) { return Tween::LocalMoveY(t, 6.0f, 1.0f); },
         V({1.0f, 4.0f, 3.0f}), V({1.0f, 6.0f, 3.0f})},
        {"LocalMoveZ", Reads::LocalPosition, [](T t, P) { return Tween::LocalMoveZ(t, 5.0f, 1.0f); },
         V({1.0f, 2.0f, 4.0f}), V({1.0f, 2.0f, 5.0f})},
        {"Rotate to a quaternion", Reads::Rotation, [](T t, P) { return Tween::Rotate(t, kIdentity, 1.0f); },
         yaw45, none},
        {"Rotate to Euler degrees", Reads::Rotation,
         [](T t, P) { return Tween::Rotate(t, Vec3(0.0f), 1.0f); }, yaw45, none},
        {"LocalRotate to a quaternion", Reads::LocalRotation,
         [=](T t, P) { return Tween::LocalRotate(t, yaw90, 1.0f); }, yaw45, Canonical(yaw90)},
        {"LocalRotate to Euler degrees", Reads::LocalRotation,
         [](T t, P) {
             return Tween::LocalRotate(t, Vec3{0.0f, 90.0f, 0.0f}, 1.0f);
         },
         yaw45, Canonical(yaw90)},
        {"Scale", Reads::LocalScale,
         [](T t, P) {
             return Tween::Scale(t, Vec3{3, 5, 7}, 1.0f);
         },
         V({2.0f, 3.0f, 4.0f}), V({3.0f, 5.0f, 7.0f})},
        {"Scale uniformly", Reads::LocalScale, [](T t, P) { return Tween::Scale(t, 3.0f, 1.0f); },
         V({2.0f, 2.0f, 2.0f}), V({3.0f, 3.0f, 3.0f})},
        {"ColorTo",
         Reads::Tint,
         [](T, P p) {
             return Tween::ColorTo(p.tint, p.objectId(), {0.0f, 0.5f, 1.0f, 0.0f}, 1.0f);
         },
         {0.5f, 0.75f, 1.0f, 0.5f},
         {0.0f, 0.5f, 1.0f, 0.0f}},
        {"FadeTo",
         Reads::Tint,
         [](T, P p) { return Tween::FadeTo(p.tint, p.objectId(), 0.0f, 1.0f); },
         {1.0f, 1.0f, 1.0f, 0.5f},
         {1.0f, 1.0f, 1.0f, 0.0f}},
        {"FloatTo", Reads::Alpha, [](T, P p) { return Tween::FloatTo(p.alpha, p.objectId(), 3.0f, 1.0f); },
         Vec4(2.0f), Vec4(3.0f)},
    };
    for (const KindCase& c : cases) {
        // Starts each case from an empty world, so that poses and tweens of the case before cannot
        // affect the values or the running count.
        world().Reset();
        Transform& parent = Object("parent", {10.0f, 0.0f, 0.0f});
        parent.SetLocalRotation(yaw90);
        parent.SetLocalScale(Vec3{2.0f});
        Transform& t = Object("child", {1.0f, 2.0f, 3.0f}, &parent);
        Painted& painted = t.gameObject().AddComponent<Painted>();
        bool completed = false;
        // Without this the default OutQuad would apply, and the values at half time would be three
        // quarters of the way along.
        c.start(t, painted).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
        Step(4);
        const Vec4 half = Read(c.reads, t, painted);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(half[i], c.atHalf[i], 1e-4f) << c.name << " halfway, component " << i;
        EXPECT_FALSE(completed) << c.name;
        Step(4);
        const Vec4 end = Read(c.reads, t, painted);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(end[i], c.atEnd[i], 1e-4f) << c.name << " at the end, component " << i;
        EXPECT_TRUE(completed) << c.name;
        EXPECT_EQ(engine().RunningCount(), 0u) << c.name;
    }
}

// ---- relative mode, delays, rotations beyond a half turn --------------------------------------------------

TEST_F(TweenTest, RelativeEndsAreTheStartCapturedWhenTheTweenStartsPlusTheGivenValue) {
    // The y start changes twice before it is read: 1 when the tween is made, 3 before the first
    // frame, 5 during the delay. The end is therefore 5 + 2 = 7. A start read at creation would
    // give 3.
    Transform& t = Object("t", {0.0f, 1.0f, 0.0f});
    Painted& p = t.gameObject().AddComponent<Painted>();
    p.alpha = 0.25f;
    Tween::MoveY(t, 2.0f, 0.5f).SetRelative().SetDelay(0.25f);
    Tween::Scale(t, Vec3{1.0f, 0.0f, -0.5f}, 0.5f).SetRelative().SetEase(Ease::Linear);
    Tween::FloatTo(p.alpha, p.objectId(), 0.5f, 0.5f).SetRelative();
    t.SetPosition({0.0f, 3.0f, 0.0f});  // moved after the tween was made
    Step(1);
    EXPECT_FLOAT_EQ(t.Position().y, 3.0f) << "waits for its delay";
    t.SetPosition({0.0f, 5.0f, 0.0f});  // moved again during the delay: the start is read when it ends
    Step(1);
    // Four frames are the move's own 0.5 s. The frame before them used up the rest of the 0.25 s
    // delay.
    Step(4);
    EXPECT_FLOAT_EQ(t.Position().y, 7.0f);
    // The given value is added per component, so zero leaves an axis alone: (1, 1, 1) + (1, 0,
    // -0.5) = (2, 1, 0.5).
    ExpectVec(t.LocalScale(), {2.0f, 1.0f, 0.5f});
    EXPECT_FLOAT_EQ(p.alpha, 0.75f);
}

// A turn of 360 degrees has the same rotation at both ends, so blending between the two
// quaternions would not move at all. The angles have to be interpolated, and the quarter points
// below show that the turn really happens.
TEST_F(TweenTest, ARelativeFullTurnInterpolatesEulerAnglesAboutTheVerticalAxis) {
    const Quat pitched = EulerDegrees({30.0f, 0.0f, 0.0f});
    const Quat parentTurn = EulerDegrees({0.0f, 0.0f, 40.0f});
    Transform& root = Object("root");
    root.SetRotation(pitched);
    Transform& parent = Object("parent");
    parent.SetLocalRotation(parentTurn);
    Transform& child = Object("child", Vec3{0.0f}, &parent);
    child.SetLocalRotation(pitched);
    // Kept before any tween runs, since the expected poses are turns applied to this starting
    // rotation.
    const Quat childWorld = child.Rotation();

    const TweenHandle endless =
        Tween::Rotate(root, Vec3{0.0f, 360.0f, 0.0f}, 1.0f).SetRelative().SetEase(Ease::Linear).SetLoops(-1);
    // Turns about the world's vertical axis although the parent is rolled by 40 degrees, while the
    // LocalRotate below turns about the parent's.
    Tween::Rotate(child, Vec3{0.0f, 360.0f, 0.0f}, 1.0f).SetRelative().SetEase(Ease::Linear);
    Transform& local = Object("local", Vec3{0.0f}, &parent);
    local.SetLocalRotation(pitched);
    Tween::LocalRotate(local, Vec3{0.0f, 360.0f, 0.0f}, 1.0f).SetRelative().SetEase(Ease::Linear);
    // Not about the vertical axis alone: the Euler angles themselves move, pitch 0 -> 90 under a 30 degree
    // yaw.
    Transform& tilted = Object("tilted");
    tilted.SetRotation(EulerDegrees({0.0f, 30.0f, 0.0f}));
    Tween::Rotate(tilted, Vec3{90.0f, 0.0f, 0.0f}, 1.0f).SetRelative().SetEase(Ease::Linear);

    // Two steps are 0.25 s, a quarter of each tween. That is 90 degrees for the full turns and 90
    // / 4 = 22.5 degrees of pitch for the tilted object.
    for (const float degrees : {90.0f, 180.0f, 270.0f}) {
        Step(2);
        ExpectRotation(tilted.Rotation(), EulerDegrees({degrees / 4.0f, 30.0f, 0.0f}), "pitching");
        const Quat turn = glm::angleAxis(glm::radians(degrees), kUp);
        // The turn stands on the left, so it is applied after the pitch and about the fixed
        // vertical axis. With the order swapped, the object would spin about its own tilted axis.
        ExpectRotation(root.Rotation(), turn * pitched, "root at " + std::to_string(degrees));
        ExpectRotation(child.Rotation(), turn * childWorld,
                       "world turn of a child at " + std::to_string(degrees));
        ExpectRotation(local.LocalRotation(), turn * pitched, "local turn at " + std::to_string(degrees));
    }
    Step(2);
    ExpectRotation(tilted.Rotation(), EulerDegrees({90.0f, 30.0f, 0.0f}), "pitched up");
    ExpectRotation(root.Rotation(), pitched, "one full turn");
    ExpectRotation(child.Rotation(), childWorld);
    EXPECT_TRUE(Tween::IsActive(endless));
    // Five whole turns and 0.25 s of the next, which leaves the root at 90 degrees.
    Step(8 * 5 + 2);
    ExpectRotation(root.Rotation(), glm::angleAxis(glm::radians(90.0f), kUp) * pitched,
                   "after five more turns");
}

TEST_F(TweenTest, ADelayHoldsTheValueAndThenTheTweenRunsItsFullDuration) {
    Transform& t = Object("t");
    int completions = 0;
    Tween::MoveX(t, 1.0f, 0.5f).SetEase(Ease::Linear).SetDelay(0.5f).OnComplete([&] { ++completions; });
    Step(4);
    EXPECT_FLOAT_EQ(t.Position().x, 0.0f);
    // The delay took the first 0.5 s in full. Two more frames are 0.25 s of the tween's own 0.5 s,
    // hence the half.
    Step(2);
    EXPECT_FLOAT_EQ(t.Position().x, 0.5f);
    Step(2);
    EXPECT_FLOAT_EQ(t.Position().x, 1.0f);
    EXPECT_EQ(completions, 1);
}

// ---- loops ------------------------------------------------------------------------------------------------

TEST_F(TweenTest, CountedLoopsRestartFromTheStartAndCompleteOnceAfterTheLast) {
    Transform& t = Object("t");
    int completions = 0;
    Tween::MoveX(t, 1.0f, 0.5f).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] { ++completions; });
    std::vector<float> xs;
    // The three loops take 4 frames each. The thirteenth frame shows that the value stays at its
    // end and that completion is not called again.
    for (int i = 0; i < 13; ++i) {
        Step();
        xs.push_back(t.Position().x);
    }
    // At an inner loop boundary the frame shows the start of the next loop, so 1.0 never appears
    // at frames 4 and 8. Only the last loop stops on its end value.
    EXPECT_THAT(
        xs, ElementsAre(0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, EndlessRelativeLoopsRestartFromTheCapturedStartInsteadOfAdding) {
    Transform& t = Object("t", {0.0f, 2.0f, 0.0f});
    int completions = 0;
    const TweenHandle h =
        Tween::MoveY(t, 1.0f, 0.5f).SetRelative().SetEase(Ease::Linear).SetLoops(-1).OnComplete([&] {
            ++completions;
        });
    // If each loop added to the one before, y would be near 2 + 40 + 0.5 = 42.5 here and not 2.5.
    Step(4 * 40 + 2);  // forty loops and half of the next
    EXPECT_NEAR(t.Position().y, 2.5f, 1e-5f);
    EXPECT_TRUE(Tween::IsActive(h));
    EXPECT_EQ(completions, 0);
    // An endless tween does not complete by itself, so completing by hand is the one way here to
    // run its callback. It jumps to the end of the current loop, 2 + 1 = 3.
    Tween::Kill(h, true);
    EXPECT_FLOAT_EQ(t.Position().y, 3.0f) << "completing an endless tween ends its current loop";
    EXPECT_EQ(completions, 1);
}

// ---- sequences --------------------------------------------------------------------------------------------

TEST_F(TweenTest, SequencesPlaceAppendedJoinedIntervalAndCallbackOnOneTimeLine) {
    Transform& t = Object("t");
    // The time line: move x and scale from 0 to 0.5 s, the interval up to 0.75 s, the callback at
    // 0.75 s, move y from 0.75 to 1.25 s. Join starts with the tween appended before it; Append
    // starts where the line ends so far.
    Tween::Sequence()
        .Append(Tween::MoveX(t, 1.0f, 0.5f).SetEase(Ease::Linear).OnComplete(Log("move x done")))
        .Join(Tween::Scale(t, 2.0f, 0.5f).SetEase(Ease::Linear).OnComplete(Log("scale done")))
        .AppendInterval(0.25f)
        .AppendCallback(Log("callback"))
        .Append(
            Tween::MoveY(t, 1.0f, 0.5f).SetRelative().SetEase(Ease::Linear).OnComplete(Log("move y done")))
        .OnComplete(Log("sequence done"));
    Step(2);
    EXPECT_FLOAT_EQ(t.Position().x, 0.5f);
    EXPECT_FLOAT_EQ(t.LocalScale().x, 1.5f) << "the joined tween runs at the same time";
    Step(2);
    EXPECT_THAT(log, ElementsAre("move x done", "scale done"));
    Step(1);
    t.SetPosition({1.0f, 10.0f, 0.0f});  // the relative move has not started: it starts from here
    // Reaches 0.75 s exactly. The callback runs and the y move begins with no time elapsed, so y
    // is still the 10 set above.
    Step(1);
    EXPECT_THAT(log, ElementsAre("move x done", "scale done", "callback"));
    EXPECT_FLOAT_EQ(t.Position().y, 10.0f) << "the interval holds the time line";
    Step(2);
    EXPECT_FLOAT_EQ(t.Position().y, 10.5f);
    Step(2);
    EXPECT_FLOAT_EQ(t.Position().y, 11.0f);
    // A member's own completion comes before that of the sequence, even when both fall in the same
    // frame.
    EXPECT_THAT(log, ElementsAre("move x done", "scale done", "callback", "move y done", "sequence done"));
    EXPECT_EQ(engine().RunningCount(), 0u);
}

TEST_F(TweenTest, AnEndlessBobSequenceReturnsToItsStartEveryCycleAndNeverDrifts) {
    // The raised parent puts the world height 100 above the local one, so a tween that used world
    // values would leave the 3 to 5 range at once.
    Transform& parent = Object("parent", {0.0f, 100.0f, 0.0f});
    Transform& t = Object("bob", {0.0f, 3.0f, 0.0f}, &parent);
    int cycles = 0;
    Tween::Sequence()
        .Append(Tween::LocalMoveY(t, 2.0f, 0.5f).SetRelative().SetEase(Ease::Linear))
        .Append(Tween::LocalMoveY(t, -2.0f, 0.5f).SetRelative().SetEase(Ease::Linear))
        .AppendCallback([&] { ++cycles; })
        .SetLoops(-1);
    // Both begin outside any height the bob can reach, so the first frame replaces them.
    float lowest = 1e9f;
    float highest = -1e9f;
    for (int cycle = 1; cycle <= 200; ++cycle) {
        for (int i = 0; i < 8; ++i) {
            Frame(1.0f / 60.0f * 7.5f);  // 0.125 s in a delta that is not a power of two
            lowest = std::min(lowest, t.LocalPosition().y);
            highest = std::max(highest, t.LocalPosition().y);
        }
    }
    EXPECT_GE(lowest, 3.0f - 1e-4f);
    EXPECT_LE(highest, 5.0f + 1e-4f);
    EXPECT_NEAR(t.LocalPosition().y, 3.0f, 1e-3f);
    EXPECT_NEAR(cycles, 200, 1) << "the delta is not exact, so the last cycle may end a hair later";
}

TEST_F(TweenTest, ASequenceWithCountedLoopsRunsItsCallbacksEachLoopAndCompletesOnce) {
    Transform& t = Object("t");
    // The delay takes two frames and each loop two more, so the whole runs for 6 frames: waiting
    // until 0.25 s, first loop until 0.5 s, second until 0.75 s.
    Tween::Sequence()
        .Append(Tween::MoveX(t, 1.0f, 0.25f).SetRelative().SetEase(Ease::Linear).OnComplete(Log("step")))
        .AppendCallback(Log("loop"))
        .SetLoops(2)
        .SetDelay(0.25f)
        .OnComplete(Log("done"));
    Step(2);
    EXPECT_FLOAT_EQ(t.Position().x, 0.0f) << "the delay comes first";
    Step(2);
    EXPECT_FLOAT_EQ(t.Position().x, 0.0f)
        << "the second loop restarts the relative move from its captured start";
    Step(2);
    EXPECT_FLOAT_EQ(t.Position().x, 1.0f);
    // The member's completion and the callback run once per loop, while the delay and the
    // sequence's completion happen once in all.
    EXPECT_THAT(log, ElementsAre("step", "loop", "step", "loop", "done"));
}

TEST_F(TweenTest, ASequenceRefusesTweensThatAlreadyRanAndThoseStayOnTheirOwn) {
    Transform& t = Object("t");
    const Tweener running = Tween::MoveX(t, 1.0f, 0.5f).SetEase(Ease::Linear);
    // This advance is what makes the tween unfit for a sequence: its own clock has already moved.
    Step(1);
    const TweenSequence sequence = Tween::Sequence();
    EXPECT_FALSE(engine().Append(sequence, running));
    // An empty handle is turned away like any other refusal, with false as the result.
    EXPECT_FALSE(engine().Append(sequence, TweenHandle{}));
    const Tweener fresh = Tween::MoveY(t, 1.0f, 0.5f);
    EXPECT_TRUE(engine().Append(sequence, fresh));
    const TweenSequence other = Tween::Sequence();
    EXPECT_FALSE(engine().Append(other, fresh)) << "a tween belongs to one sequence";
    EXPECT_FALSE(engine().Append(other, sequence)) << "sequences do not nest";
    // The first advance closes the sequence, so its time line can no longer grow.
    Step(1);
    EXPECT_FALSE(engine().AppendInterval(sequence, 1.0f)) << "a sequence that ran is closed";
    // The refused tween has now had 1 + 1 + 2 = 4 frames, its full 0.5 s.
    Step(2);
    EXPECT_FLOAT_EQ(t.Position().x, 1.0f) << "the refused tween ran alone";
}

// ---- killing ----------------------------------------------------------------------------------------------

TEST_F(TweenTest, KillingByHandleStopsWhereItStandsOrCompletesOnRequest) {
    Transform& a = Object("a");
    Transform& b = Object("b");
    // Both tweens are the same apart from how they are killed, so the differences below come from
    // the complete argument alone.
    const TweenHandle stop = Tween::MoveX(a, 1.0f, 1.0f).SetEase(Ease::Linear).OnComplete(Log("a"));
    const TweenHandle finish = Tween::MoveX(b, 1.0f, 1.0f).SetEase(Ease::Linear).OnComplete(Log("b"));
    Step(2);
    Tween::Kill(stop);
    Tween::Kill(finish, true);
    EXPECT_FALSE(Tween::IsActive(stop));
    EXPECT_FALSE(Tween::IsActive(finish));
    EXPECT_FLOAT_EQ(a.Position().x, 0.25f);
    EXPECT_FLOAT_EQ(b.Position().x, 1.0f);
    EXPECT_THAT(log, ElementsAre("b"));
    Step(8);
    EXPECT_FLOAT_EQ(a.Position().x, 0.25f);
    EXPECT_THAT(log, ElementsAre("b"));

    // The slot is reused; the old handle must not reach the new tween.
    const TweenHandle reused = Tween::MoveX(a, 2.0f, 1.0f);
    // Which of the two freed slots is taken first is left open.
    EXPECT_TRUE(reused.index == stop.index || reused.index == finish.index);
    // One of these two handles has the index of the new tween. Neither may complete or stop it, as
    // they belong to tweens that have ended.
    Tween::Kill(stop, true);
    Tween::Kill(finish);
    EXPECT_TRUE(Tween::IsActive(reused));
    // An empty handle, or one with an index far beyond the slots in use, is ignored.
    Tween::Kill(TweenHandle{});
    Tween::Kill(TweenHandle{999, 3});
}

TEST_F(TweenTest, CompletingATweenThatHasNotStartedReadsItsStartFirst) {
    Transform& t = Object("t", {0.0f, 4.0f, 0.0f});
    const TweenHandle fresh = Tween::MoveY(t, 1.0f, 1.0f).SetRelative().OnComplete(Log("fresh"));
    // No frame has passed, so the start is captured during this call: 4 + 1 = 5. Otherwise the
    // relative end would be built on a start that was never read.
    Tween::Kill(fresh, true);
    EXPECT_FLOAT_EQ(t.Position().y, 5.0f);
    const TweenHandle waiting =
        Tween::MoveY(t, -2.0f, 1.0f).SetRelative().SetDelay(5.0f).OnComplete(Log("waiting"));
    Step(1);
    // The delay of 5 s is far from over. Completing skips the rest of it and reads the start now:
    // 5 - 2 = 3.
    Tween::Kill(waiting, true);
    EXPECT_FLOAT_EQ(t.Position().y, 3.0f);
    EXPECT_THAT(log, ElementsAre("fresh", "waiting"));
}

TEST_F(TweenTest, KillingATweenInsideASequenceKillsTheSequenceWithoutItsCallbacks) {
    Transform& t = Object("t");
    const Tweener inner = Tween::MoveX(t, 1.0f, 0.5f).OnComplete(Log("inner"));
    const TweenSequence sequence =
        Tween::Sequence().Append(inner).AppendCallback(Log("callback")).OnComplete(Log("sequence"));
    Step(1);
    EXPECT_TRUE(Tween::IsActive(inner));
    // A time line with a missing member could not go on as planned, so the whole sequence goes,
    // and none of the three callbacks runs.
    Tween::Kill(inner);
    EXPECT_FALSE(Tween::IsActive(sequence));
    Step(8);
    EXPECT_TRUE(log.empty());
}

TEST_F(TweenTest, CompletingASequenceRunsTheRestOfItsTimeLineThenItsCompletion) {
    Transform& t = Object("t");
    const TweenSequence sequence = Tween::Sequence()
                                       .Append(Tween::MoveX(t, 1.0f, 0.5f))
                                       .AppendCallback(Log("callback"))
                                       .Append(Tween::MoveY(t, 2.0f, 0.5f).SetRelative())
                                       .OnComplete(Log("sequence"));
    Step(1);
    // After one frame this finishes the first move, runs the callback, then captures and finishes
    // the second move, and completes last. The relative y move thus still starts from 0 and ends
    // at 2.
    Tween::Kill(sequence, true);
    ExpectVec(t.Position(), {1.0f, 2.0f, 0.0f});
    EXPECT_THAT(log, ElementsAre("callback", "sequence"));
}

TEST_F(TweenTest, KillingByTargetStopsOnlyThatTargetsTweensAndSequencesHoldingThem) {
    // An enemy hit: the flash stops the colour's tweens, and the shake on the same object goes on.
    Transform& enemy = Object("enemy");
    // The tint, the alpha and the transform belong to one object but are separate targets. Killing
    // by one of them must leave the tweens on the other two running.
    Painted& material = enemy.gameObject().AddComponent<Painted>();
    Transform& other = Object("other");
    const TweenHandle shake = Tween::ShakeScale(enemy, 0.5f, 1.0f).OnComplete(Log("shake"));
    const TweenHandle flash =
        Tween::ColorTo(material.tint, material.objectId(), {1, 0, 0, 1}, 0.3f).OnComplete(Log("flash"));
    const TweenHandle fade = Tween::FloatTo(material.alpha, material.objectId(), 0.0f, 0.3f);
    // Mixes two targets: the enemy moves twice and the other object once. Killing by the enemy
    // ends all of it, the other object's y move included.
    const TweenHandle bob = Tween::Sequence()
                                .Append(Tween::MoveY(enemy, 1.0f, 0.5f))
                                .Join(Tween::MoveY(other, 1.0f, 0.5f))
                                .Append(Tween::MoveY(enemy, 0.0f, 0.5f))
                                .OnComplete(Log("bob"));
    const TweenHandle elsewhere = Tween::MoveX(other, 1.0f, 0.5f);
    Step(1);

    // The target is the colour field itself, so the fade on the alpha of the same component is not
    // counted.
    EXPECT_EQ(Tween::KillTweens(material.tint, material.objectId()), 1);
    EXPECT_FALSE(Tween::IsActive(flash));
    EXPECT_TRUE(Tween::IsActive(shake));
    EXPECT_TRUE(Tween::IsActive(fade));

    EXPECT_EQ(Tween::KillTweens(enemy), 2)
        << "the shake, and the sequence once although it moves the enemy twice";
    EXPECT_FALSE(Tween::IsActive(shake));
    EXPECT_FALSE(Tween::IsActive(bob));
    EXPECT_TRUE(Tween::IsActive(fade));
    // This tween also moves the other object, but stands outside the sequence and so survives it.
    EXPECT_TRUE(Tween::IsActive(elsewhere));
    EXPECT_EQ(Tween::KillTweens(enemy), 0);

    // The fade has no callback, so completing it writes the end value without adding to the log.
    EXPECT_EQ(Tween::KillTweens(material.alpha, material.objectId(), true), 1);
    EXPECT_FLOAT_EQ(material.alpha, 0.0f);
    Step(8);
    EXPECT_TRUE(log.empty()) << "nothing killed without completing calls back";
    EXPECT_FLOAT_EQ(other.Position().x, 1.0f);
}

TEST_F(TweenTest, KillingByTargetWithCompleteEndsThemAndLeavesTweensTheCallbacksMake) {
    Transform& t = Object("t");
    int chained = 0;
    Tween::MoveX(t, 3.0f, 1.0f).OnComplete([&] {
        log.push_back("x");
        // Made while the kill is still working through the same target. If it were taken in as
        // well, a callback that makes a new tween each time could keep the kill going for ever.
        Tween::MoveX(t, 5.0f, 1.0f).OnComplete([&] { ++chained; });
    });
    Tween::Scale(t, 2.0f, 1.0f).OnComplete(Log("scale"));
    Step(1);
    // Counts the two tweens that existed when the call was made, and completes them in the order
    // of their creation.
    EXPECT_EQ(Tween::KillTweens(t, true), 2);
    EXPECT_THAT(log, ElementsAre("x", "scale"));
    EXPECT_FLOAT_EQ(t.LocalScale().x, 2.0f);
    EXPECT_EQ(engine().RunningCount(), 1u) << "the tween made by a completion is not killed with the others";
    // The chained move was made during the kill and now gets its full second, from 3 to 5.
    Step(8);
    EXPECT_FLOAT_EQ(t.Position().x, 5.0f);
    EXPECT_EQ(chained, 1);
}

TEST_F(TweenTest, ADestroyedObjectsTweensDieWithoutCallbacksAndAreNeverWrittenAgain) {
    // The colours live inside components that are freed with the object: a later write would be a
    // use-after-free, which the sanitizer build reports.
    GameObject& doomed = CreateObject("doomed");
    Painted& material = doomed.AddComponent<Painted>();
    // Copied now, because the object is gone when the id is used at the end.
    const ObjectId dead = doomed.Id();
    Transform& survivor = Object("survivor");
    const TweenHandle move = Tween::MoveX(doomed.transform(), 1.0f, 1.0f).OnComplete(Log("move"));
    const TweenHandle tint =
        Tween::ColorTo(material.tint, material.objectId(), Color{0.0f}, 1.0f).OnComplete(Log("tint"));
    // Only the joined fade belongs to the doomed object. Its death still ends the whole sequence,
    // the survivor's part included.
    const TweenHandle sequence = Tween::Sequence()
                                     .Append(Tween::MoveX(survivor, 1.0f, 1.0f))
                                     .Join(Tween::FadeTo(material.tint, material.objectId(), 0.0f, 1.0f))
                                     .OnComplete(Log("sequence"));
    const TweenHandle unrelated = Tween::MoveY(survivor, 1.0f, 1.0f).OnComplete(Log("unrelated"));
    Step(2);
    Destroy(doomed);
    EXPECT_TRUE(Tween::IsActive(move)) << "destruction takes effect at the end of the frame";
    // The object is freed at the end of this frame, and its tweens are dropped with it.
    Step(1);
    EXPECT_FALSE(Tween::IsActive(move));
    EXPECT_FALSE(Tween::IsActive(tint));
    EXPECT_FALSE(Tween::IsActive(sequence));
    // Far enough for the unrelated tween to finish its second and call back, and for a forgotten
    // one to write to freed memory.
    Step(10);
    EXPECT_THAT(log, ElementsAre("unrelated"));
    EXPECT_FALSE(Tween::IsActive(unrelated));

    // The float itself is alive. The refusal rests on the owner's id alone, so it must come before
    // a tween is made.
    float orphan = 0.0f;
    EXPECT_FALSE(Tween::FloatTo(orphan, dead, 1.0f, 1.0f).Handle()) << "nothing is made for a dead owner";
}

TEST_F(TweenTest, AnEngineThatNeverHearsOfADestructionStillNeverWritesToTheDeadTarget) {
    // A second engine, so the World's KillTarget does not reach it: only its own liveness checks stand
    // between it and the freed transform.
    TweenEngine own;
    GameObject& doomed = CreateObject("doomed");
    Transform& survivor = Object("survivor");
    bool called = false;
    // Already moving the doomed object when it dies, so the check must happen between two writes
    // of a running tween.
    const TweenHandle single = own.Make({.kind = TweenKind::MoveAxis,
                                         .target = &doomed.transform(),
                                         .owner = doomed.Id(),
                                         .to = Vec4(1.0f),
                                         .seconds = 1.0f});
    own.SetOnComplete(single, [&] { called = true; });
    // Here the doomed object comes second, from 0.5 s on. It is long gone by then, so the check
    // must also come before a member reads its start.
    const TweenHandle sequence = own.MakeSequence();
    own.Append(sequence, own.Make({.kind = TweenKind::MoveAxis,
                                   .target = &survivor,
                                   .owner = survivor.gameObject().Id(),
                                   .to = Vec4(1.0f),
                                   .seconds = 0.5f}));
    own.Append(sequence, own.Make({.kind = TweenKind::Scale,
                                   .target = &doomed.transform(),
                                   .owner = doomed.Id(),
                                   .to = Vec4(2.0f),
                                   .seconds = 0.5f}));
    own.SetOnComplete(sequence, [&] { called = true; });
    own.Update(kDt);
    Destroy(doomed);
    // Ends a frame of the world so that the destruction takes effect. The separate engine does not
    // advance with it.
    Step(1);
    // Twelve updates are 1.5 s, longer than the 1 s of either, so both would have finished and
    // called back had they lived.
    for (int i = 0; i < 12; ++i) own.Update(kDt);
    EXPECT_FALSE(own.IsActive(single));
    EXPECT_FALSE(own.IsActive(sequence));
    EXPECT_FALSE(called);
    EXPECT_EQ(own.RunningCount(), 0u);
}

TEST_F(TweenTest, TweensMadeInsideCompletionCallbacksStartInTheNextFrameFromWhereTheFirstEnded) {
    Transform& t = Object("t", {0.0f, 1.0f, 0.0f});
    std::vector<TweenHandle> many;
    Tween::MoveY(t, 2.0f, 0.25f).SetRelative().SetEase(Ease::Linear).OnComplete([&] {
        // Captures its start at the next advance, when y is already 3, and so ends at 3 + 1 = 4.
        Tween::MoveY(t, 1.0f, 0.25f).SetRelative().SetEase(Ease::Linear).OnComplete(Log("second"));
        // Enough new tweens to grow every pool while the advance is still walking them.
        for (int i = 0; i < 300; ++i) many.push_back(Tween::MoveX(t, 0.0f, 0.125f));
        Tween::Sequence().AppendCallback(Log("sequence callback"));
    });
    Step(2);
    // The first tween has just ended: 1 + 2 = 3. Had the second taken part in the same advance, y
    // would be higher.
    EXPECT_FLOAT_EQ(t.Position().y, 3.0f);
    EXPECT_TRUE(log.empty()) << "what the callback made waits for the next advance";
    Step(1);
    EXPECT_FLOAT_EQ(t.Position().y, 3.5f);
    // The callback stands at time 0 of its sequence, so the first advance reaches it.
    EXPECT_THAT(log, ElementsAre("sequence callback"));
    Step(1);
    EXPECT_FLOAT_EQ(t.Position().y, 4.0f);
    EXPECT_THAT(log, ElementsAre("sequence callback", "second"));
    for (const TweenHandle h : many) EXPECT_FALSE(Tween::IsActive(h));
    EXPECT_EQ(engine().RunningCount(), 0u);
}

TEST_F(TweenTest, ACallbackMayKillTheSequenceThatRunsIt) {
    Transform& t = Object("t");
    // Declared before the sequence is built, so that the callback can refer to it. The handle is
    // filled in before the first frame runs the callback.
    TweenHandle sequence;
    sequence = Tween::Sequence()
                   .AppendCallback([&] {
                       log.push_back("first");
                       // Ends the sequence while it is being advanced. The second callback stands
                       // at the same time and would be next, so the engine must look again after
                       // each call.
                       Tween::Kill(sequence);
                   })
                   .AppendCallback(Log("second"))
                   .Append(Tween::MoveX(t, 1.0f, 0.5f))
                   .OnComplete(Log("done"));
    Step(8);
    EXPECT_THAT(log, ElementsAre("first"));
    EXPECT_FLOAT_EQ(t.Position().x, 0.0f);
}

TEST_F(TweenTest, ZeroLengthTweensEndAtTheirFirstAdvanceAndEmptyEndlessSequencesDoNotHang) {
    Transform& t = Object("t");
    // A duration of zero would divide by zero if progress were worked out from it. The tween
    // instead goes straight to its end and still completes.
    Tween::MoveX(t, 4.0f, 0.0f).OnComplete(Log("instant"));
    // A negative duration is treated like zero.
    Tween::Scale(t, 2.0f, -1.0f);
    int loops = 0;
    // The loop takes no time, so an advance that kept looping until its time was used up would
    // never return.
    const TweenHandle empty = Tween::Sequence().AppendCallback([&] { ++loops; }).SetLoops(-1);
    Step(1);
    EXPECT_FLOAT_EQ(t.Position().x, 4.0f);
    EXPECT_FLOAT_EQ(t.LocalScale().x, 2.0f);
    EXPECT_THAT(log, ElementsAre("instant"));
    Step(3);
    // One loop in the first step and three in the next: 1 + 3 = 4.
    EXPECT_EQ(loops, 4) << "one loop per advance";
    Tween::Kill(empty);
}

// ---- punch and shake --------------------------------------------------------------------------------------

TEST_F(TweenTest, APunchReachesItsKeysAtTheirTimesAndSpringsBackToTheStart) {
    // 4 x 0.75 s gives 3 keys; the stretches grow 1 : 2 : 3, so the keys fall at 0.125, 0.375 and 0.75 s.
    // Strength 6: key 0 is the punch, key 1 is -ClampMagnitude(punch, 6 x (1 - 1/3) x 0.5) = -2 on y.
    Transform& t = Object("t");
    t.SetLocalScale({1.0f, 2.0f, 3.0f});
    Tween::PunchScale(t, {0.0f, 6.0f, 0.0f}, 0.75f, 4, 0.5f).SetEase(Ease::Linear).OnComplete(Log("punch"));
    // Values at each frame, linear between the keys: the punch at 2 + 6 = 8, the way down at 4,
    // the second key at 2 - 2 = 0, then thirds of the way back at 0.667 and 1.333, and the start
    // at 2.
    const float expectedY[] = {8.0f, 4.0f, 0.0f, 2.0f - 2.0f * 2.0f / 3.0f, 2.0f - 2.0f / 3.0f, 2.0f};
    for (const float y : expectedY) {
        Step();
        // The punch has no part on x or z, so both must keep their start values exactly on track.
        ExpectVec(t.LocalScale(), {1.0f, y, 3.0f});
    }
    EXPECT_THAT(log, ElementsAre("punch"));
}

TEST_F(TweenTest, AShakeFadesItsKeysAlternatesDirectionAndEndsAtTheStart) {
    Transform& t = Object("t");
    const Vec3 start{2.0f, 2.0f, 2.0f};
    t.SetLocalScale(start);
    // No randomness: every key lies in the x-y plane and each points opposite to the one before.
    Tween::ShakeScale(t, 0.75f, 1.5f, 4, 0.0f, true).SetEase(Ease::Linear);
    // The first key falls at 0.125 s with full strength. The fading shake has the same key times
    // as the punch above: 0.125, 0.375 and 0.75 s.
    Step(1);
    const Vec3 first = t.LocalScale() - start;
    EXPECT_NEAR(glm::length(first), 1.5f, 1e-4f);
    EXPECT_NEAR(first.z, 0.0f, 1e-5f);
    Step(2);
    const Vec3 second = t.LocalScale() - start;
    EXPECT_NEAR(glm::length(second), 1.0f, 1e-4f) << "faded to strength x (1 - 1/3)";
    // Only the directions are compared, as the lengths differ by the fading.
    ExpectVec(glm::normalize(second), -glm::normalize(first), "opposite");
    Step(3);
    ExpectVec(t.LocalScale(), start);

    // Equal stretches without fading: the second key comes at 0.5 s at full strength.
    Tween::ShakeScale(t, 0.75f, 1.5f, 4, 90.0f, false).SetEase(Ease::Linear);
    // Three equal stretches of 0.25 s put the keys at 0.25, 0.5 and 0.75 s, two frames apart. The
    // last one is the start again.
    Step(2);
    EXPECT_NEAR(glm::length(t.LocalScale() - start), 1.5f, 1e-4f);
    Step(2);
    EXPECT_NEAR(glm::length(t.LocalScale() - start), 1.5f, 1e-4f);
    Step(2);
    ExpectVec(t.LocalScale(), start);
}

TEST_F(TweenTest, ShakesDrawFromTheSeededRandomSourceSoSeededRunsShakeAlike) {
    auto run = [&](uint64_t seed) {
        // Each run needs the same beginning: an empty world and a fresh seed before the shake is
        // made. A tween left from the run before could draw from the source too.
        world().Reset();
        Random::Seed(seed);
        Transform& t = Object("t");
        Tween::ShakeScale(t, 0.5f, 1.0f, 10, 90.0f, true);
        std::vector<Vec3> scales;
        // The samples end at 0.4 s, inside the 0.5 s shake, so none of them is just the resting
        // scale.
        for (int i = 0; i < 4; ++i) {
            Frame(0.1f);
            scales.push_back(t.LocalScale());
        }
        return scales;
    };
    const auto a = run(7);
    const auto b = run(7);
    const auto c = run(8);
    for (std::size_t i = 0; i < a.size(); ++i) ExpectVec(a[i], b[i], "same seed, frame " + std::to_string(i));
    EXPECT_GT(glm::length(a[0] - c[0]), 1e-3f) << "another seed shakes another way";
}

}  // namespace
}  // namespace sf::test
