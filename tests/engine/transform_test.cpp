#include "platform/scene.h"
#include "world_fixture.h"

#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace sf::test {
namespace {

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

using TransformTest = WorldTest;

TEST_F(TransformTest, WorldValuesFollowTheParentChain) {
    Transform& parent = CreateObject("p").transform();
    Transform& child = CreateObject("c", &parent).transform();
    parent.SetPosition({1, 0, 0});
    parent.SetRotation(EulerDegrees({0, 90, 0}));
    parent.SetLocalScale(Vec3{2});
    child.SetLocalPosition({0, 0, 1});
    ExpectNear(child.Position(), {3, 0, 0});  // +z turned to +x, doubled
    ExpectNear(child.Forward(), {1, 0, 0});

    child.SetPosition({1, 5, 0});
    // The setter undoes the parent's pose: (1, 5, 0) - (1, 0, 0) = (0, 5, 0), which the yaw leaves
    // alone and the scale of 2 halves.
    ExpectNear(child.LocalPosition(), {0, 2.5f, 0});
    ExpectNear(child.Position(), {1, 5, 0});
}

TEST_F(TransformTest, DescendantsFollowEveryMoveWhicheverOfThemWereReadInBetween) {
    // A read works out again only what changed since the transform's own last read, so this reads the
    // chain at different depths between moves.
    Transform& root = CreateObject("root").transform();
    Transform& child = CreateObject("child", &root).transform();
    Transform& grandchild = CreateObject("grandchild", &child).transform();
    child.SetLocalPosition({0, 0, 1});
    grandchild.SetLocalPosition({0, 0, 1});

    root.SetPosition({1, 0, 0});
    ExpectNear(grandchild.Position(), {1, 0, 2});
    root.SetPosition({2, 0, 0});
    ExpectNear(child.Position(), {2, 0, 1});  // the grandchild is left unread
    root.SetPosition({3, 0, 0});
    ExpectNear(child.Position(), {3, 0, 1});
    ExpectNear(grandchild.Position(), {3, 0, 2});
    child.SetLocalPosition({0, 1, 1});
    root.SetPosition({4, 0, 0});
    ExpectNear(grandchild.Position(), {4, 1, 2});

    Transform& other = CreateObject("other").transform();
    other.SetPosition({0, 5, 0});
    ExpectNear(other.Position(), {0, 5, 0});
    grandchild.SetParent(&other, false);  // a read transform joins a read parent that moves next
    other.SetPosition({0, 6, 0});
    ExpectNear(grandchild.Position(), {0, 6, 1});
}

// The world values a read gives are those the parent chain gives worked out afresh from the root, bit for
// bit, whatever was moved, read, re-parented or left unread in between; and a version read again unchanged
// means values unchanged.
TEST_F(TransformTest, EveryReadEqualsTheChainWorkedOutAfreshAfterAnyMovesReadsAndReparentings) {
    struct Pose {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    const auto afresh = [](const Transform& t) {
        std::vector<const Transform*> chain;
        for (const Transform* p = &t; p != nullptr; p = p->Parent()) chain.push_back(p);
        Pose pose{chain.back()->LocalPosition(), chain.back()->LocalRotation(), chain.back()->LocalScale()};
        for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
            pose = {pose.position + pose.rotation * (pose.scale * (*it)->LocalPosition()),
                    pose.rotation * (*it)->LocalRotation(), pose.scale * (*it)->LocalScale()};
        }
        return pose;
    };
    std::vector<Transform*> nodes;
    for (int i = 0; i < 10; ++i)
        nodes.push_back(
            &CreateObject("node", i > 0 ? nodes[static_cast<std::size_t>(i - 1) / 2] : nullptr).transform());
    std::mt19937 random(7);
    const auto below = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const auto value = [&random] { return std::uniform_real_distribution<float>(-2.0f, 2.0f)(random); };
    // What each node's last read gave, with its version then: an equal version must mean equal values.
    std::vector<std::pair<uint64_t, Pose>> seen(nodes.size(), {0, Pose{}});
    for (int step = 0; step < 4000; ++step) {
        const auto index = static_cast<std::size_t>(below(10));
        Transform& t = *nodes[index];
        switch (below(6)) {
            case 0: t.SetLocalPosition({value(), value(), value()}); break;
            case 1: t.SetLocalRotation(EulerDegrees({value() * 90, value() * 90, value() * 90})); break;
            case 2: t.SetLocalScale({1.5f + value() * 0.5f, 1.0f, 0.75f}); break;
            case 3: {
                Transform* parent = below(4) == 0 ? nullptr : nodes[static_cast<std::size_t>(below(10))];
                t.SetParent(parent, below(2) == 0);  // refused where it would make a cycle
                break;
            }
            default: {
                const Pose expected = afresh(t);
                ASSERT_EQ(t.Position(), expected.position) << "step " << step;
                ASSERT_EQ(t.Rotation(), expected.rotation) << "step " << step;
                ASSERT_EQ(t.LossyScale(), expected.scale) << "step " << step;
                if (t.Version() == seen[index].first) {
                    ASSERT_EQ(expected.position, seen[index].second.position) << "step " << step;
                    ASSERT_EQ(expected.rotation, seen[index].second.rotation) << "step " << step;
                    ASSERT_EQ(expected.scale, seen[index].second.scale) << "step " << step;
                }
                seen[index] = {t.Version(), expected};
                break;
            }
        }
    }
}

TEST_F(TransformTest, TheVersionChangesWithEveryChangeOfTheWorldValuesAndOnlyThen) {
    Transform& root = CreateObject("root").transform();
    Transform& child = CreateObject("child", &root).transform();
    Transform& grandchild = CreateObject("grandchild", &child).transform();
    Transform& other = CreateObject("other").transform();
    // Each step changes the grandchild's world values; whether anything was read before it varies.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"its own move",
         [&] {
             grandchild.SetLocalPosition({0, 0, 1});
         }},
        {"the root moved twice, nothing read between",
         [&] {
             root.SetPosition({1, 0, 0});
             root.SetPosition({2, 0, 0});
         }},
        {"the child read, then the root turned",
         [&] {
             (void)child.Position();
             root.SetRotation(EulerDegrees({0, 90, 0}));
         }},
        {"the child scaled", [&] { child.SetLocalScale(Vec3{2}); }},
        {"moved under another parent, local values kept", [&] { grandchild.SetParent(&other, false); }},
        {"its new parent moved",
         [&] {
             other.SetPosition({0, 3, 0});
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        (void)grandchild.Position();
        const uint64_t before = grandchild.Version();
        (void)grandchild.Rotation();
        EXPECT_EQ(grandchild.Version(), before) << "reading changes nothing";
        c.change();
        EXPECT_NE(grandchild.Version(), before);
    }
    (void)grandchild.Position();
    const uint64_t still = grandchild.Version();
    root.SetPosition({9, 9, 9});  // no longer an ancestor
    EXPECT_EQ(grandchild.Version(), still);
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
    Transform& a = CreateObject("a").transform();
    Transform& b = CreateObject("b").transform();
    Transform& item = CreateObject("item").transform();
    a.SetPosition({5, 0, 0});
    item.SetPosition({1, 1, 1});
    item.SetParent(&a);
    ExpectNear(item.Position(), {1, 1, 1});
    // Keeping the world pose means solving for the local one: 1 - 5 = -4 on x.
    ExpectNear(item.LocalPosition(), {-4, 1, 1});
    item.SetParent(&b, false);
    // With false the local value stays at (-4, 1, 1), and under b at the origin it becomes the
    // world position.
    ExpectNear(item.Position(), {-4, 1, 1});
    a.SetParent(&item);  // would make a cycle through b? no: item is under b, a is a root: allowed
    EXPECT_EQ(a.Parent(), &item);
    item.SetParent(&a);  // a is now item's child: refused
    EXPECT_EQ(item.Parent(), &b);
}

TEST_F(TransformTest, LookAtAndEulerRoundTrip) {
    Transform& t = CreateObject("t").transform();
    t.SetPosition({0, 0, 0});
    t.LookAt({0, 0, -3});
    ExpectNear(t.Forward(), {0, 0, -1});
    ExpectNear(t.Up(), {0, 1, 0});
    // The pitch stays below 90 degrees, where the three angles are unique and can be read back as
    // they were given.
    ExpectNear(ToEulerDegrees(EulerDegrees({30, 45, 10})), {30, 45, 10});
    EXPECT_NEAR(YawDegrees(EulerDegrees({0, 90, 0})), 90.0f, 1e-4f);
    EXPECT_NEAR(AngleDegrees(kIdentity, EulerDegrees({0, 120, 0})), 120.0f, 1e-3f);
}

}  // namespace
}  // namespace sf::test
