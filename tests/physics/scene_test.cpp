#include "platform/scene.h"
#include "engine/current_world.h"
#include "engine/world.h"
#include "physics/physics_scene.h"
#include "platform/physics.h"
#include "runtime/runtime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace sf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

constexpr float kStep = 0.02f;

std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

/// Writes "<own object> <- <other collider's object>" for every trigger entry, then runs `react`.
class EntryLog : public Component {
public:
    std::function<void(Collider&)> react;
    void OnTriggerEnter(Collider& other) override {
        Heard().push_back(gameObject().Name() + " <- " + other.gameObject().Name());
        if (react) react(other);
    }
};

/// Frames of exactly one physics step each, in a fresh runtime.
class PhysicsSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        detail::CurrentWorld().Reset();
        detail::CurrentWorld().SetFrameSettings({.fixedStepSeconds = kStep});
        Heard().clear();
        Layers::Reset();
    }
    void TearDown() override {
        detail::CurrentWorld().Reset();
        EXPECT_EQ(detail::CurrentWorld().GetSubsystem<PhysicsScene>().ColliderCount(), 0u)
            << "every collider left with its object";
        EXPECT_EQ(detail::CurrentWorld().GetSubsystem<PhysicsScene>().Bodies().BodyCount(), 0u);
    }
    void Frame() { detail::CurrentWorld().RunFrame(kStep); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    template <class C>
    C& Make(const std::string& name, Vec3 position, Transform* parent = nullptr) {
        GameObject& object = CreateObject(name, parent);
        object.transform().SetPosition(position);
        return object.AddComponent<C>();
    }
    BoxCollider& Zone(const std::string& name, Vec3 position, Vec3 size = {2, 2, 2}) {
        auto& zone = Make<BoxCollider>(name, position);
        zone.size = size;
        zone.isTrigger = true;
        zone.gameObject().AddComponent<EntryLog>();
        return zone;
    }
    /// A kinematic walker with a capsule, as the player is built.
    Rigidbody& Walker(const std::string& name, Vec3 position) {
        auto& capsule = Make<CapsuleCollider>(name, position);
        capsule.radius = 0.4f;
        capsule.height = 1.8f;
        capsule.gameObject().AddComponent<EntryLog>();
        auto& body = capsule.gameObject().AddComponent<Rigidbody>();
        body.isKinematic = true;
        return body;
    }
    std::vector<std::string> Found(Vec3 position, float radius, LayerMask mask = LayerMask::All()) {
        std::array<Collider*, 16> results{};
        const int n = Physics::OverlapSphere(position, radius, results, mask);
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i)
            names.push_back(results[static_cast<std::size_t>(i)]->gameObject().Name());
        return names;
    }
    Runtime runtime;  // last, so it ends first, while what it points at still exists
};

TEST_F(PhysicsSceneTest, TriggerEntriesReachBothObjectsOncePerEntry) {
    Zone("point", {0, 0, 0});
    Rigidbody& player = Walker("player", {-4, 0, 0});
    Frame();
    EXPECT_THAT(Heard(), IsEmpty());

    // Steered each step the way the player's physics tick does it.
    for (float x = -3.5f; x <= 4.0f; x += 0.5f) {
        player.MovePosition(player.Position() + Vec3(0.5f, 0, 0));
        Frame();
        EXPECT_NEAR(player.transform().Position().x, x, 1e-4f) << "the step moved the object";
    }
    EXPECT_THAT(Heard(), ElementsAre("point <- player", "player <- point"));

    Heard().clear();
    player.MovePosition({0, 0, 0});
    Frame();
    EXPECT_THAT(Heard(), ElementsAre("point <- player", "player <- point"));
}

TEST_F(PhysicsSceneTest, OnlyObjectsWithAnEntryHookMakeTheirTriggerPairsCount) {
    // Two overlapping triggers that nobody listens to, as walking enemies crowd together.
    auto& first = Make<CapsuleCollider>("grunt a", {0, 0, 0});
    auto& second = Make<CapsuleCollider>("grunt b", {0.3f, 0, 0});
    first.isTrigger = second.isTrigger = true;
    Frames(2);
    EXPECT_TRUE(detail::CurrentWorld().GetSubsystem<PhysicsScene>().Bodies().TriggerEntries().empty());

    // An object that starts listening later hears the triggers it stands in, as if it had just entered them.
    first.gameObject().AddComponent<EntryLog>();
    Frame();
    EXPECT_THAT(Heard(), ElementsAre("grunt a <- grunt b"));
    Frame();
    EXPECT_THAT(Heard(), ElementsAre("grunt a <- grunt b")) << "one entry while they overlap";
}

TEST_F(PhysicsSceneTest, AMoveTakesEffectInTheNextStepAndAKinematicSweepPushes) {
    Rigidbody& pusher = Walker("pusher", {-2, 0.9f, 0});
    auto& ball = Make<SphereCollider>("ball", {0, 0.5f, 0});
    auto& ballBody = ball.gameObject().AddComponent<Rigidbody>();
    ballBody.useGravity = false;
    Frame();

    pusher.MovePosition({-1.9f, 0.9f, 0});
    pusher.MoveRotation(glm::angleAxis(glm::radians(90.0f), kUp));
    EXPECT_EQ(pusher.Position(), Vec3(-2, 0.9f, 0)) << "not before the step";
    Frame();
    EXPECT_EQ(pusher.Position(), Vec3(-1.9f, 0.9f, 0));
    EXPECT_NEAR(AngleDegrees(pusher.Rotation(), glm::angleAxis(glm::radians(90.0f), kUp)), 0.0f, 0.01f);

    for (int i = 0; i < 20; ++i) {
        pusher.MovePosition(pusher.Position() + Vec3(0.1f, 0, 0));
        Frame();
    }
    const float pushedTo = ball.transform().Position().x;
    EXPECT_GT(pushedTo, 0.9f) << "the ball was pushed and its object followed";
    // The pusher stops. Its sweep gave the ball its 5 m/s; a teleport would only have shoved it aside.
    Frames(10);
    EXPECT_NEAR(ball.transform().Position().x, pushedTo + 1.0f, 0.1f);
}

TEST_F(PhysicsSceneTest, DynamicBodiesFallOntoStaticCollidersAndWriteTheirObjectsBack) {
    auto& ground = Make<BoxCollider>("ground", {0, -0.5f, 0});
    ground.size = {20, 1, 20};
    // Scaled by 2, the ball's radius is 1 and its centre sits 1 above the object's origin.
    auto& ball = Make<SphereCollider>("ball", {0, 4, 0});
    ball.center = {0, 0.5f, 0};
    ball.transform().SetLocalScale(Vec3(2));
    ball.gameObject().AddComponent<Rigidbody>();
    auto& crate = Make<BoxCollider>("crate", {3, 4, 0});
    auto& crateBody = crate.gameObject().AddComponent<Rigidbody>();

    Frames(10);
    EXPECT_LT(ball.transform().Position().y, 3.9f);
    crateBody.isKinematic = true;  // as a drop does when its hover starts
    const float heldAt = crate.transform().Position().y;
    Frames(150);
    EXPECT_NEAR(ball.transform().Position().y, 0.0f, 0.05f) << "resting with its scaled sphere on the ground";
    EXPECT_EQ(crate.transform().Position().y, heldAt);

    // Put somewhere by hand, a dynamic body starts from there.
    ball.transform().SetPosition({5, 3, 5});
    Frame();
    EXPECT_NEAR(ball.transform().Position().x, 5.0f, 1e-3f);
    EXPECT_LT(ball.transform().Position().y, 3.0f);
    EXPECT_GT(ball.transform().Position().y, 2.9f);
}

TEST_F(PhysicsSceneTest, OverlapSphereFindsEnabledCollidersByTheirObjectsNamedLayers) {
    ASSERT_TRUE(Layers::Define(8, "Enemy"));
    ASSERT_TRUE(Layers::Define(9, "Drop"));
    auto& enemy = Make<SphereCollider>("enemy", {1, 0, 0});
    enemy.gameObject().SetLayer(8);
    auto& drop = Make<BoxCollider>("drop", {0, 0, 1});
    drop.gameObject().SetLayer(9);
    Zone("point", {-1, 0, 0});
    Make<SphereCollider>("far", {10, 0, 0}).gameObject().SetLayer(8);

    EXPECT_THAT(Found({0, 0, 0}, 1.0f, LayerMask::FromNames({"Enemy"})), ElementsAre("enemy"));
    EXPECT_THAT(Found({0, 0, 0}, 1.0f, LayerMask::FromNames({"Enemy", "Drop"})),
                UnorderedElementsAre("enemy", "drop"));
    EXPECT_THAT(Found({0, 0, 0}, 1.0f), UnorderedElementsAre("enemy", "drop", "point"));

    std::array<Collider*, 2> two{};
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f, two, LayerMask::All()), 2);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f, std::span(two).first(1), LayerMask::All()), 1);

    // Off is at once; on again and a new layer come with the next step.
    enemy.SetEnabled(false);
    drop.gameObject().SetActive(false);
    EXPECT_THAT(Found({0, 0, 0}, 1.0f), ElementsAre("point"));
    enemy.SetEnabled(true);
    drop.gameObject().SetActive(true);
    enemy.gameObject().SetLayer(9);
    EXPECT_THAT(Found({0, 0, 0}, 1.0f), ElementsAre("point"));
    Frame();
    EXPECT_THAT(Found({0, 0, 0}, 1.0f, LayerMask::FromNames({"Drop"})),
                UnorderedElementsAre("enemy", "drop"));

    // A destroyed object is found until its destruction takes effect at the end of the frame.
    Destroy(enemy.gameObject());
    EXPECT_THAT(Found({0, 0, 0}, 1.0f, LayerMask::FromNames({"Drop"})),
                UnorderedElementsAre("enemy", "drop"));
    Frame();
    EXPECT_THAT(Found({0, 0, 0}, 1.0f, LayerMask::FromNames({"Drop"})), ElementsAre("drop"));
}

TEST_F(PhysicsSceneTest, HooksMayDestroyObjectsAndSwitchCollidersOffWhileEntriesAreDelivered) {
    auto& point = Zone("point", {0, 0, 0}, {4, 4, 4});
    Rigidbody& a = Walker("a", {-10, 0, 0});
    Rigidbody& b = Walker("b", {10, 0, 0});
    Rigidbody& c = Walker("c", {0, 0, 10});
    GameObject& spawned = detail::CurrentWorld().CreateTemplate("spawned");
    spawned.AddComponent<SphereCollider>();
    Frame();

    // The point's first entry destroys `a`, switches `b`'s collider off and makes a new collider.
    bool reacted = false;
    point.gameObject().GetComponent<EntryLog>()->react = [&](Collider& other) {
        if (reacted) return;
        reacted = true;
        Destroy(other.gameObject());
        b.gameObject().GetComponent<Collider>()->SetEnabled(false);
        Instantiate(spawned, {0, 0, 0}, kIdentity);
    };
    for (Rigidbody* walker : {&a, &b, &c}) walker->MovePosition({0, 0, 0});
    Frame();
    // `a` is destroyed at the end of the frame, so it still hears its own entry; `b` is off, so neither side
    // of its entry is delivered; `c` goes on.
    EXPECT_THAT(Heard(), ElementsAre("point <- a", "a <- point", "point <- c", "c <- point"));

    Heard().clear();
    Frame();
    EXPECT_THAT(Heard(), ElementsAre("point <- spawned")) << "a is gone, b is off, c is still inside";
    EXPECT_EQ(detail::CurrentWorld().GetSubsystem<PhysicsScene>().ColliderCount(),
              4u);  // point, b, c and the spawned one
}

TEST_F(PhysicsSceneTest, CopiesOfATemplateGetTheirOwnBodiesWhereTheyAreMade) {
    GameObject& pattern = detail::CurrentWorld().CreateTemplate("drop");
    auto& shape = pattern.AddComponent<SphereCollider>();
    shape.radius = 0.25f;
    pattern.AddComponent<Rigidbody>().useGravity = false;
    EXPECT_EQ(detail::CurrentWorld().GetSubsystem<PhysicsScene>().ColliderCount(), 0u)
        << "a template is not in the world";
    EXPECT_EQ(shape.ClosestPoint({5, 0, 0}), Vec3(5, 0, 0));

    GameObject& first = Instantiate(pattern, {1, 0, 0}, kIdentity);
    GameObject& second = Instantiate(pattern, {-1, 0, 0}, kIdentity);
    EXPECT_THAT(Found({1, 0, 0}, 0.1f), ElementsAre("drop")) << "found in the frame it was made";
    auto* firstCollider = first.GetComponent<SphereCollider>();
    EXPECT_EQ(firstCollider->AttachedRigidbody(), first.GetComponent<Rigidbody>());
    EXPECT_NE(firstCollider, &shape);
    EXPECT_EQ(second.GetComponent<SphereCollider>()->ClosestPoint({-3, 0, 0}), Vec3(-1.25f, 0, 0));
}

// The sync skips a collider whose transform has not moved since the last step; every way a collider's world
// centre can move must still reach its body, also when something read the moved transform before the step.
TEST_F(PhysicsSceneTest, ACollidersBodyFollowsEveryWayItsWorldCentreMoves) {
    struct Chain {
        GameObject* grandparent;
        GameObject* parent;
        SphereCollider* ball;
    };
    const struct {
        const char* how;
        std::function<void(Chain&)> move;
    } cases[] = {
        {"its own object moved",
         [](Chain& c) {
             c.ball->transform().SetLocalPosition({3, 0, 0});
         }},
        {"moved, and its world pose read before the step",
         [](Chain& c) {
             c.ball->transform().SetLocalPosition({3, 0, 0});
             (void)c.ball->transform().Position();
         }},
        {"its parent moved",
         [](Chain& c) {
             c.parent->transform().SetLocalPosition({3, 0, 0});
         }},
        {"its grandparent moved twice, nothing read between",
         [](Chain& c) {
             c.grandparent->transform().SetLocalPosition({1, 0, 0});
             c.grandparent->transform().SetLocalPosition({3, 0, 0});
         }},
        {"its parent turned half round about the grandparent",
         [](Chain& c) {
             c.parent->transform().SetLocalPosition({-3, 0, 0});
             c.grandparent->transform().SetLocalRotation(glm::angleAxis(glm::radians(180.0f), kUp));
         }},
        {"its parent scaled with the centre off the origin",
         [](Chain& c) {
             c.ball->center = {1, 0, 0};
             c.parent->transform().SetLocalScale(Vec3(4));
         }},
        {"its centre changed and nothing moved",
         [](Chain& c) {
             c.ball->center = {3, 0, 0};
         }},
        {"re-parented where the local values put it elsewhere",
         [](Chain& c) {
             c.ball->transform().SetLocalPosition({3, 0, 0});
             c.ball->transform().SetParent(nullptr, false);
         }},
        {"moved while switched off, then switched on",
         [](Chain& c) {
             c.ball->SetEnabled(false);
             detail::CurrentWorld().RunFrame(kStep);
             c.ball->transform().SetLocalPosition({3, 0, 0});
             detail::CurrentWorld().RunFrame(kStep);
             c.ball->SetEnabled(true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Chain chain{};
        chain.grandparent = &CreateObject("grandparent");
        chain.parent = &CreateObject("parent", &chain.grandparent->transform());
        chain.ball = &Make<SphereCollider>("ball", {0, 0, 0}, &chain.parent->transform());
        chain.ball->radius = 0.5f;
        Frames(2);
        ASSERT_THAT(Found({0, 0, 0}, 0.1f), ElementsAre("ball"));

        c.move(chain);
        Frame();
        EXPECT_THAT(Found({3, 0, 0}, 0.1f), ElementsAre("ball")) << "the body is where the collider now is";
        EXPECT_THAT(Found({0, 0, 0}, 0.1f), IsEmpty());
        Destroy(*chain.grandparent);
        Destroy(chain.ball->gameObject());
        Frame();
    }
}

TEST_F(PhysicsSceneTest, ChildCollidersMoveWithTheirRigidbodyAndNeverMeetIt) {
    Rigidbody& player = Walker("player", {0, 0, 0});
    // The weapon's contact volume: a trigger on a child, as the player's tool carries it.
    auto& blade = Make<BoxCollider>("blade", {0, 0, 0.5f}, &player.transform());
    blade.isTrigger = true;
    blade.size = {0.2f, 0.2f, 1.0f};
    blade.gameObject().AddComponent<EntryLog>();
    Make<SphereCollider>("enemy", {4, 0, 1}).gameObject().AddComponent<EntryLog>();
    Frames(3);
    EXPECT_THAT(Heard(), IsEmpty()) << "the blade touches its own player all the time";
    EXPECT_EQ(blade.AttachedRigidbody(), &player);

    player.MovePosition({3.6f, 0, 0});
    Frame();
    EXPECT_THAT(Heard(), ElementsAre("blade <- enemy", "enemy <- blade")) << "the child's volume went along";
    // The point of the blade, a child offset along z, nearest to a point beside it.
    EXPECT_NEAR(blade.ClosestPoint({3.6f, 0, 5}).z, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace sf::test

namespace sf::test {
namespace {

TEST_F(PhysicsSceneTest, ADynamicCharacterMovedByMovePositionIsStoppedByAWallAndKeepsNoSpeed) {
    auto& wall = Make<BoxCollider>("wall", {2, 1, 0});
    wall.size = {0.5f, 2, 6};
    auto& capsule = Make<CapsuleCollider>("hero", {0, 1, 0});
    capsule.radius = 0.4f;
    capsule.height = 1.8f;
    auto& body = capsule.gameObject().AddComponent<Rigidbody>();
    body.useGravity = false;
    Frame();

    const Quat east = LookRotation({1, 0, 0});
    for (int i = 0; i < 40;
         ++i) {  // 4 m of steps at the wall, which stands 1.35 m ahead of the capsule's skin
        body.MovePosition(body.Position() + Vec3(0.1f, 0, 0));
        body.MoveRotation(east);
        Frame();
    }
    const Vec3 stopped = body.Position();
    EXPECT_LT(stopped.x, 2.0f - 0.25f - 0.3f) << "held back by the wall's face";
    EXPECT_GT(stopped.x, 1.0f) << "it did walk up to the wall";
    EXPECT_NEAR(stopped.y, 1.0f, 0.05f) << "never tipped or lifted";
    EXPECT_NEAR(AngleDegrees(body.Rotation(), east), 0.0f, 0.5f) << "turned where it was told";

    Frames(10);  // no more moves: it stays where it was left
    EXPECT_NEAR(glm::distance(body.Position(), stopped), 0.0f, 0.02f);
}

}  // namespace
}  // namespace sf::test
