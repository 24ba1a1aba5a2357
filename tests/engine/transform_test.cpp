#include "platform/scene.h"
#include "world_fixture.h"

#include <functional>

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
    ExpectNear(child.LocalPosition(), {0, 2.5f, 0});
    ExpectNear(child.Position(), {1, 5, 0});
}

TEST_F(TransformTest, DescendantsFollowEveryMoveWhicheverOfThemWereReadInBetween) {
    // Moves mark only descendants whose world values were worked out since the last mark, so this reads
    // the chain at different depths between moves.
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
        const uint32_t before = grandchild.Version();
        (void)grandchild.Rotation();
        EXPECT_EQ(grandchild.Version(), before) << "reading changes nothing";
        c.change();
        EXPECT_NE(grandchild.Version(), before);
    }
    (void)grandchild.Position();
    const uint32_t still = grandchild.Version();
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
    ExpectNear(item.LocalPosition(), {-4, 1, 1});
    item.SetParent(&b, false);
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
    ExpectNear(ToEulerDegrees(EulerDegrees({30, 45, 10})), {30, 45, 10});
    EXPECT_NEAR(YawDegrees(EulerDegrees({0, 90, 0})), 90.0f, 1e-4f);
    EXPECT_NEAR(AngleDegrees(kIdentity, EulerDegrees({0, 120, 0})), 120.0f, 1e-3f);
}

}  // namespace
}  // namespace sf::test
