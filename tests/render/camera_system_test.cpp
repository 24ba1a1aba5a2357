/*
 * Runs whole world frames with the camera system attached and reads the result back from the main
 * camera's transform. The first tests cover the pose itself: following a target, the choice
 * between several cameras and rigs, damping, noise and a region held in view. The later ones cover
 * animated figures that are left unposed while off screen. They compare each such figure with a
 * twin that is posed in every frame, because both must look alike as soon as they can be seen. The
 * fixture resets the current world around each test, and some tests repeat that reset themselves
 * between cases.
 */
#include "render/camera_system.h"
#include "engine/current_world.h"
#include "render/frame_builder.h"
#include "runtime/runtime.h"

#include "engine/world.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/mesh_renderer.h"
#include "platform/scene.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace sf {
namespace {

constexpr float kDt = 1.0f / 60.0f;

/// A running figure: a body carrying an arm, and a leg, as content builds them.
struct Figure {
    GameObject* root = nullptr;
    // Kept in the order body, arm, leg by both At and Of; the pan test picks the arm by its index
    // 1.
    std::array<GameObject*, 3> parts{};

    // Builds the figure and sets it running. A radius of 0 has the animator pose it wherever it
    // stands, while a positive one lets it go unposed when out of view. The parts hang from the
    // root, so their local poses don't depend on where the figure is placed, and figures far apart
    // can be compared directly.
    static Figure At(Vec3 position, float offScreenRadius) {
        Figure f;
        f.root = &CreateObject("Figure");
        f.root->transform().SetPosition(position);
        GameObject& body = CreateObject("Body", &f.root->transform());
        body.transform().SetLocalPosition({0, 0.8f, 0});
        GameObject& arm = CreateObject("Arm", &body.transform());
        arm.transform().SetLocalPosition({0.4f, 0.4f, 0});
        GameObject& leg = CreateObject("Leg", &f.root->transform());
        leg.transform().SetLocalPosition({0.15f, 0.5f, 0});
        f.parts = {&body, &arm, &leg};
        Animator& animator = f.root->AddComponent<Animator>();
        animator.body = &body;
        animator.rightArm = &arm;
        animator.rightLeg = &leg;
        animator.offScreenRadius = offScreenRadius;
        animator.SetBool("IsRun", true);
        return f;
    }
    /// The figure a copy of one made by At is.
    static Figure Of(GameObject& root) {
        // Finds the parts by child index, which relies on the order in which At creates them: body
        // before leg under the root, and the arm as the body's first child. Reordering At would
        // make this pick the wrong parts.
        Transform& body = *root.transform().Children()[0];
        return {&root,
                {&body.gameObject(), &body.Children()[0]->gameObject(),
                 &root.transform().Children()[1]->gameObject()}};
    }
    // Needs a figure that has been built; a default one has a null root.
    Animator& animator() const { return *root->GetComponent<Animator>(); }
    /// The parts' local poses, which are all the animator writes.
    std::array<std::pair<Vec3, Quat>, 3> Pose() const {
        std::array<std::pair<Vec3, Quat>, 3> pose{};
        for (std::size_t i = 0; i < parts.size(); ++i)
            pose[i] = {parts[i]->transform().LocalPosition(), parts[i]->transform().LocalRotation()};
        return pose;
    }
};

class CameraSystemTest : public testing::Test {
protected:
    // Starts from an empty world with the system attached, one camera, and a rig that follows the
    // player. Tests that need several fresh worlds call this again after TearDown, so it must set
    // every pointer anew.
    void SetUp() override {
        detail::CurrentWorld().Reset();
        runtime.world().AddSubsystem(system);
        camera = &CreateObject("Main Camera").AddComponent<Camera>();
        player = &CreateObject("Player");
        player->transform().SetPosition({3.0f, 0.0f, 4.0f});
        rig = &CreateObject("Virtual Camera").AddComponent<VirtualCamera>();
        rig->follow = player;
        rig->offset = {0.0f, 10.0f, -6.0f};
        // With no look offset the camera aims at the followed position itself, so its direction is
        // the follow offset reversed.
        rig->lookOffset = {0.0f, 0.0f, 0.0f};
    }
    void TearDown() override {
        // Detached before the system member is destroyed, so that the world isn't left holding it.
        runtime.world().RemoveSubsystem(system);
        detail::CurrentWorld().Reset();
    }
    Vec3 CameraPosition() const { return camera->transform().Position(); }
    // Where the middle of the view meets the ground.
    Vec3 GroundInSight() const {
        // Goes along the view direction until y is 0. From a height of 10, looking down by 10 and
        // ahead by 6, that is the player's own position. The camera must not look level, or this
        // divides by zero.
        const Vec3 forward = camera->transform().Forward();
        return CameraPosition() + forward * (-CameraPosition().y / forward.y);
    }

    Camera* camera = nullptr;
    GameObject* player = nullptr;
    VirtualCamera* rig = nullptr;
    Runtime runtime;                       // last, so it ends first, while what it points at still exists
    CameraSystem system{runtime.world()};  // made for the runtime's world, and ends before it
};

TEST_F(CameraSystemTest, TheMainCameraSitsAtTheFollowOffsetLookingAtTheTarget) {
    detail::CurrentWorld().RunFrame(kDt);
    // The player at (3, 0, 4) plus the offset (0, 10, -6).
    EXPECT_EQ(CameraPosition(), Vec3(3.0f, 10.0f, -2.0f));
    const Vec3 forward = camera->transform().Forward();
    const Vec3 expected = glm::normalize(Vec3{0.0f, -10.0f, 6.0f});
    EXPECT_NEAR(glm::dot(forward, expected), 1.0f, 1e-5f);

    player->transform().SetPosition({-1.0f, 0.0f, 0.0f});
    detail::CurrentWorld().RunFrame(kDt);
    EXPECT_EQ(CameraPosition(), Vec3(-1.0f, 10.0f, -6.0f)) << "follows the same frame";

    // Without a target the offset has no effect, and the camera takes the rig's own position.
    rig->follow = nullptr;
    detail::CurrentWorld().RunFrame(kDt);
    EXPECT_EQ(CameraPosition(), rig->transform().Position()) << "nothing to follow: the rig's own pose";
}

TEST_F(CameraSystemTest, TheFirstLiveCameraAndRigInCreationOrderAreTheOnesUsed) {
    // A template with a camera must not take part in the search, though copies made from it do, as
    // the end of this test shows.
    GameObject& pattern = detail::CurrentWorld().CreateTemplate("Spare Camera");
    pattern.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), camera) << "a template's camera never renders";
    Camera& second = CreateObject("Second Camera").AddComponent<Camera>();
    VirtualCamera& secondRig = CreateObject("Second Rig").AddComponent<VirtualCamera>();
    secondRig.offset = {0.0f, 20.0f, 0.0f};
    detail::CurrentWorld().RunFrame(kDt);
    EXPECT_EQ(Camera::Main(), camera);
    EXPECT_EQ(CameraPosition(), Vec3(3.0f, 10.0f, -2.0f)) << "the first rig steers";

    // Both firsts are switched off, so the search for the camera and the search for the rig each
    // move on to the second.
    camera->gameObject().SetActive(false);
    rig->gameObject().SetActive(false);
    detail::CurrentWorld().RunFrame(kDt);
    EXPECT_EQ(Camera::Main(), &second);
    // The second rig's offset of 20 up isn't applied, because it follows nothing.
    EXPECT_EQ(second.transform().Position(), secondRig.transform().Position())
        << "the second rig, with nothing to follow, holds the second camera at its own pose";

    camera->gameObject().SetActive(true);
    EXPECT_EQ(Camera::Main(), camera) << "switched back on, the first is first again";
    Destroy(camera->gameObject());
    detail::CurrentWorld().RunFrame(kDt);
    EXPECT_EQ(Camera::Main(), &second) << "a destroyed camera is gone from the search";
    Destroy(second.gameObject());
    detail::CurrentWorld().RunFrame(kDt);
    Camera& copy = *Instantiate(pattern, {}, kIdentity).GetComponent<Camera>();
    EXPECT_EQ(Camera::Main(), &copy) << "a template's copy joins";
    // The fixture's camera was destroyed above, so its pointer is dropped.
    camera = nullptr;
}

TEST_F(CameraSystemTest, DampingEasesTowardTheTargetWithoutOvershoot) {
    // Still undamped, so the camera is exactly at z = -2 before the easing starts.
    detail::CurrentWorld().RunFrame(kDt);
    rig->damping = 0.5f;
    player->transform().SetPosition({3.0f, 0.0f, 14.0f});  // 10 units ahead
    detail::CurrentWorld().RunFrame(0.5f);
    // The target is z = 14 - 6 = 8, which is 10 away. A step of 0.5 s with a damping of 0.5 covers
    // 1 - e^-1, about 0.632 of it, and lands near z = 4.32.
    EXPECT_NEAR(CameraPosition().z, -2.0f + 10.0f * (1.0f - std::exp(-1.0f)), 1e-3f);
    // 400 frames are about 6.7 s, more than 13 times the damping, so what remains is far below the
    // tolerance.
    for (int i = 0; i < 400; ++i) {
        detail::CurrentWorld().RunFrame(kDt);
        ASSERT_LE(CameraPosition().z, 8.0f + 1e-4f) << "frame " << i;
    }
    EXPECT_NEAR(CameraPosition().z, 8.0f, 1e-3f);
}

TEST_F(CameraSystemTest, NoiseShakesTheViewAroundItsPoseOnlyWhileTheAmplitudeIsAboveZero) {
    detail::CurrentWorld().RunFrame(kDt);
    const Vec3 rest = CameraPosition();
    rig->noise.amplitudeGain = 2.0f;
    float largest = 0.0f;
    bool moved = false;
    for (int i = 0; i < 60; ++i) {
        detail::CurrentWorld().RunFrame(kDt);
        const float away = glm::length(CameraPosition() - rest);
        largest = std::max(largest, away);
        moved = moved || away > 0.01f;
    }
    EXPECT_TRUE(moved);
    // Each axis strays by at most 0.1 per unit of gain. With a gain of 2 that is 0.2 on each of
    // three axes, about 0.346 along the diagonal.
    EXPECT_LE(largest, 2.0f * 0.1f * std::sqrt(3.0f) + 1e-4f);

    rig->noise.amplitudeGain = 0.0f;
    detail::CurrentWorld().RunFrame(kDt);
    // Exact equality holds because the shake is added on top of the follow pose and isn't carried
    // into the next frame.
    EXPECT_EQ(CameraPosition(), rest) << "the shake never drifts the follow";

    const NoiseOffset a = CameraNoiseAt(12.5, 1.0f, 1.0f), b = CameraNoiseAt(12.5, 1.0f, 1.0f);
    EXPECT_EQ(a.position, b.position) << "the same time shakes the same way";
    EXPECT_EQ(CameraNoiseAt(12.5, 0.0f, 1.0f).position, Vec3(0.0f));
}

// Whether a world point shows on a 9:16 screen through the main camera.
bool OnScreen(const Camera& camera, Vec3 point) {
    const Vec2 screen{540.0f, 960.0f};
    const auto at = camera.WorldToScreen(point, screen);
    // A point without a screen position counts as not shown.
    return at && at->x >= 0.0f && at->x <= screen.x && at->y >= 0.0f && at->y <= screen.y;
}

// Checks each region in three phases: settle on the plain follow, hold the region, let it go. The
// region too far to fit must still draw the view toward it, but never at the cost of losing the
// subject.
TEST_F(CameraSystemTest, AHeldRegionSharesTheScreenWithTheSubjectAndTheViewEasesBackWhenLetGo) {
    struct Case {
        const char* what;
        VirtualCamera::Region region;
        bool regionShows;
    };
    const Vec3 at = player->transform().Position();
    const Case cases[] = {
        {"just off the top of the screen",
         {at + Vec3{-2.0f, 0.0f, 11.0f}, at + Vec3{2.0f, 3.0f, 14.0f}},
         true},
        {"beside, off the left edge", {at + Vec3{-6.0f, 0.0f, -1.0f}, at + Vec3{-5.0f, 2.0f, 1.0f}}, true},
        {"too far to fit", {at + Vec3{-2.0f, 0.0f, 60.0f}, at + Vec3{2.0f, 3.0f, 64.0f}}, false},
    };
    rig->damping = 0.12f;
    rig->maxWiden = 1.6f;
    rig->framingEase = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig->ClearHold();
        // 600 frames are 10 s, enough for the previous case's hold to fade before the resting pose
        // is taken.
        for (int i = 0; i < 600; ++i) runtime.world().RunFrame(kDt);
        const Vec3 rest = CameraPosition();
        const Vec3 restSight = GroundInSight();
        ASSERT_FALSE(OnScreen(*camera, c.region.max)) << "the case starts with the region off screen";

        rig->HoldInView(c.region);
        Vec3 last = rest;
        for (int i = 0; i < 300; ++i) {
            runtime.world().RunFrame(kDt);
            // The pose is compared with the previous frame's, so a sudden cut fails even if the
            // final pose is right.
            ASSERT_LT(glm::distance(CameraPosition(), last), 0.5f) << "no jump, frame " << i;
            // Checks both the subject's feet and a point 2 above them, so the whole figure has to
            // stay in view.
            ASSERT_TRUE(OnScreen(*camera, at) && OnScreen(*camera, at + Vec3{0.0f, 2.0f, 0.0f}))
                << "the subject stays on screen, frame " << i;
            last = CameraPosition();
        }
        EXPECT_EQ(OnScreen(*camera, c.region.min) && OnScreen(*camera, c.region.max), c.regionShows);
        const Vec3 toward = (c.region.min + c.region.max) * 0.5f - at;
        // Projects the shift of the sight point onto the level direction to the region's centre.
        // For the region off the left edge that direction is (-1, 0, 0), so the view must have
        // moved more than 1 unit that way.
        EXPECT_GT(glm::dot(GroundInSight() - restSight, glm::normalize(Vec3{toward.x, 0.0f, toward.z})), 1.0f)
            << "the view leans toward the region";

        rig->ClearHold();
        for (int i = 0; i < 300; ++i) {
            // The last position carries over from the hold, so the very first frame after letting
            // go is checked as well.
            runtime.world().RunFrame(kDt);
            ASSERT_LT(glm::distance(CameraPosition(), last), 0.5f) << "no jump back, frame " << i;
            last = CameraPosition();
        }
        EXPECT_LT(glm::distance(CameraPosition(), rest), 0.01f) << "back to the plain follow";
    }
}

// The rig places the camera after the frame's ticks, so a figure judged unseen in its tick may come into
// view before the frame is drawn.
TEST_F(CameraSystemTest, AnUnseenFigureIsLeftUnposedAndShowsItsTruePoseTheFirstFrameItMayShow) {
    // Declared outside the loop because the actions below capture both figures by reference before
    // either is built.
    Figure culled;
    Figure always;
    const struct {
        const char* how;
        std::function<void()> bringIntoView;
    } ways[] = {
        {"the camera follows the player to it",
         [&] {
             player->transform().SetPosition({60, 0, 0});
         }},
        {"it is moved in front of the camera",
         [&] { culled.root->transform().SetPosition(player->transform().Position()); }},
        {"the main camera is switched off", [&] { camera->SetEnabled(false); }},
        {"an attack starts as it comes into view",
         [&] {
             // Both figures get the trigger, otherwise the twin would go on running and no longer
             // show what the culled one must look like.
             culled.animator().SetTrigger("Attack");
             always.animator().SetTrigger("Attack");
             player->transform().SetPosition({60, 0, 0});
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // Far to the side of the view, which is a few metres wide where the player stands.
        culled = Figure::At({60, 0, 0}, 3.0f);
        // Posed every frame wherever it is: what the culled figure must show once it can be seen.
        always = Figure::At({-60, 0, 0}, 0.0f);
        detail::CurrentWorld().RunFrame(kDt);
        detail::CurrentWorld().RunFrame(kDt);  // the first frame posed both: no view was known yet
        // Both figures have the same pose here, so this one also serves to show below that the
        // twin has moved on.
        const auto unseen = culled.Pose();
        for (int i = 0; i < 20; ++i) detail::CurrentWorld().RunFrame(kDt);
        EXPECT_EQ(culled.Pose(), unseen) << "nothing posed while unseen";
        EXPECT_NE(always.Pose(), unseen) << "the stride went on";

        way.bringIntoView();
        detail::CurrentWorld().RunFrame(kDt);
        // The view only reaches the figure after its tick, so it must get its pose after the
        // camera is placed but still within this frame.
        EXPECT_EQ(culled.Pose(), always.Pose()) << "the first frame in view";
        for (int i = 0; i < 10; ++i) {
            detail::CurrentWorld().RunFrame(kDt);
            EXPECT_EQ(culled.Pose(), always.Pose());
        }
        // Puts the player and the camera back and clears the attack for the next way. Both figures
        // point into the old world until the loop builds them again, and ending on SetUp leaves
        // the framework's own TearDown something to undo.
        TearDown();
        SetUp();
    }
}

/// Copies figures in its tick, which comes after the animators' and before the camera is placed: a figure
/// left unposed there is waiting for the camera as it is copied.
class LateCopier : public Component {
public:
    // One above the animator's order, so the copy is made after the animator has decided to leave
    // the source unposed.
    static constexpr int kExecutionOrder = Animator::kExecutionOrder + 1;
    void Tick(float /*deltaSeconds*/) override {
        for (const auto& [source, at] : orders) copies.push_back(&Instantiate(*source, at, kIdentity));
        // Emptied so that an order is carried out once and not again in the next frame.
        orders.clear();
    }
    std::vector<std::pair<const GameObject*, Vec3>> orders;
    std::vector<GameObject*> copies;
};

TEST_F(CameraSystemTest, ACopyOfAFigureWaitingForTheCameraIsPosedTheFirstFrameItMayShow) {
    const Figure culled = Figure::At({60, 0, 0}, 3.0f);
    const Figure always = Figure::At({-60, 0, 0}, 0.0f);
    auto& copier = CreateObject("Copier").AddComponent<LateCopier>();
    for (int i = 0; i < 5; ++i) detail::CurrentWorld().RunFrame(kDt);
    // The copies come out in this order, so index 0 is the culled figure's and index 1 its twin's.
    copier.orders = {{culled.root, {80, 0, 0}}, {always.root, {-80, 0, 0}}};
    detail::CurrentWorld().RunFrame(kDt);
    ASSERT_EQ(copier.copies.size(), 2u);
    const Figure copy = Figure::Of(*copier.copies[0]);
    const Figure alwaysCopy = Figure::Of(*copier.copies[1]);
    for (int i = 0; i < 20; ++i) detail::CurrentWorld().RunFrame(kDt);
    // Shows that the copy really was culled; without that, the equality below would prove nothing.
    ASSERT_NE(copy.Pose(), alwaysCopy.Pose()) << "the copy was left unposed while unseen";

    player->transform().SetPosition({80, 0, 0});
    detail::CurrentWorld().RunFrame(kDt);
    EXPECT_EQ(copy.Pose(), alwaysCopy.Pose()) << "the first frame in view";
}

/// Resources of a frame that is built and never drawn.
class NoResources : public FrameResources {
public:
    // Default ids are enough, as the test compares only the mesh and the model of the draws.
    SpriteId SpriteFor(const Sprite& /*sprite*/) override { return SpriteId{}; }
    ScreenEffectId EffectFor(const ScreenMaterial& /*material*/) override { return ScreenEffectId{}; }
};

// The whole path: the rig pans fast along a line of running figures, and every frame the real frame builder
// makes is the same draw for draw whether the unseen figures are posed or not.
TEST_F(CameraSystemTest, FramesBuiltOfAPanAlongRunningFiguresAreTheSameWithUnseenFiguresUnposed) {
    struct Run {
        std::vector<std::vector<DrawItem>> frames;
        Quat farArm{1.0f, 0.0f, 0.0f, 0.0f};  // the last figure's arm while the camera is far from it
    };
    // Plays the same pan in a fresh world for a given radius. The 17 figures stand 5 apart from x
    // = -40 to 40, and the player covers those 80 units in 160 frames of 0.5, taking the camera
    // along.
    const auto pan = [&](float offScreenRadius) {
        TearDown();
        SetUp();
        std::vector<Figure> figures;
        for (int i = 0; i < 17; ++i) {
            figures.push_back(Figure::At({-40.0f + 5.0f * static_cast<float>(i), 0, 0}, offScreenRadius));
            for (GameObject* part : figures.back().parts) part->AddComponent<MeshRenderer>();
        }
        player->transform().SetPosition({-40, 0, 0});
        FrameBuilder builder{runtime.world()};
        NoResources resources;
        Run run;
        for (int frame = 0; frame < 160; ++frame) {
            player->transform().SetPosition(player->transform().Position() + Vec3{0.5f, 0, 0});
            runtime.world().RunFrame(kDt);
            const RenderFrame& built = builder.Build(ScreenArea::Whole({540.0f, 960.0f}), resources);
            // Copied out, so that the draws outlast the builder, which ends with this call.
            run.frames.emplace_back(built.draws.begin(), built.draws.end());
            // The player is at x = -34.5 by now and the last figure at x = 40, so a culled figure
            // there has not been posed for some frames.
            if (frame == 10) run.farArm = figures.back().parts[1]->transform().LocalRotation();
        }
        return run;
    };
    const Run posed = pan(0.0f);
    const Run culled = pan(3.0f);
    // Makes sure the two runs really differ in what was posed, so that equal frames mean
    // something.
    ASSERT_NE(posed.farArm, culled.farArm) << "the far figure was left unposed";
    ASSERT_EQ(culled.frames.size(), posed.frames.size());
    std::size_t shown = 0;
    for (std::size_t f = 0; f < posed.frames.size(); ++f) {
        SCOPED_TRACE(f);
        shown += posed.frames[f].size();
        // Stops here on a mismatch, because the loop below indexes both lists by the same number.
        ASSERT_EQ(culled.frames[f].size(), posed.frames[f].size());
        for (std::size_t d = 0; d < posed.frames[f].size(); ++d) {
            EXPECT_EQ(culled.frames[f][d].mesh, posed.frames[f][d].mesh);
            EXPECT_EQ(culled.frames[f][d].model, posed.frames[f][d].model) << "draw " << d;
        }
    }
    // A figure has three renderers, so this asks for more than one figure's worth of draws per
    // frame on average; two runs of empty frames would also be equal.
    EXPECT_GT(shown, 3 * posed.frames.size()) << "figures were in view all along the pan";
}

}  // namespace
}  // namespace sf
