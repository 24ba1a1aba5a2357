// The world's lists of what draws, against the scene itself: after any change of activity they hold exactly
// the components of their kind that are active and enabled, in creation order.
#include "engine/world.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace sf::test {
namespace {

struct Body : Component {
    static constexpr DrawRole kDrawRole = DrawRole::Mesh;
};
struct Label : Component {
    static constexpr DrawRole kDrawRole = DrawRole::Ui;
};
// Has no kDrawRole, so it must appear in none of the lists while still taking part in the random
// changes.
struct Plain : Component {};

class DrawnListTest : public WorldTest {
protected:
    // What the lists must hold: the scene's components of the kind, active and enabled, in creation order.
    std::vector<Component*> Expected(DrawRole role) {
        // The callback captures nothing, so the role and the results travel through its context
        // pointer.
        struct Walk {
            DrawRole role;
            std::vector<Component*> found;
        } walk{role, {}};
        world().ForEachSceneComponent(
            [](Component& c, void* context) {
                auto& w = *static_cast<Walk*>(context);
                if (c.type().drawRole == w.role && c.IsActiveAndEnabled()) w.found.push_back(&c);
                return true;
            },
            &walk);
        return walk.found;
    }
    std::vector<Component*> Listed(DrawRole role) {
        std::vector<Component*> listed;
        // A list may hold null entries between its components. They are skipped, and only the
        // order of the remaining ones is compared.
        for (Component* c : world().Drawn(role))
            if (c != nullptr) listed.push_back(c);
        return listed;
    }
};

TEST_F(DrawnListTest, ShowingHidingEnablingAndDestroyingKeepEachKindsListInCreationOrder) {
    // Each copy of this pattern brings drawn components on two levels at once: a Body on the root,
    // and a Label and a Body on its child.
    GameObject& pattern = world().CreateTemplate("figure");
    pattern.AddComponent<Body>();
    GameObject& bar = world().CreateTemplate("bar", &pattern.transform());
    bar.AddComponent<Label>();
    bar.AddComponent<Plain>();
    bar.AddComponent<Body>();

    // The fixed seed repeats the same steps on each run, so the step number in a failure can be
    // reached again.
    std::mt19937 random(23);
    // Gives 0 to n - 1. n must not be zero, as n - 1 would wrap around, so callers rule out empty
    // containers first.
    const auto below = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    std::vector<Ref<GameObject>> objects;
    for (int step = 0; step < 3000; ++step) {
        // Destroying an object also ends its children, which may be in this vector themselves, so
        // dead references go before one is picked.
        std::erase_if(objects, [](const Ref<GameObject>& o) { return !o; });
        GameObject* some = objects.empty() ? nullptr : objects[below(objects.size())].Get();
        // Below 8 objects only cases 0 and 1 can come up, and both make objects, so the scene
        // fills before anything is hidden or destroyed. From 8 on all seven values occur, and 6
        // falls to the default, which runs a frame.
        switch (objects.size() < 8 ? below(2) : below(7)) {
            case 0: {
                Transform* parent = some != nullptr && below(2) == 0 ? &some->transform() : nullptr;
                GameObject& made = CreateObject("made", parent);
                if (below(2) == 0) made.AddComponent<Body>();
                if (below(2) == 0) made.AddComponent<Label>();
                made.AddComponent<Plain>();
                objects.emplace_back(made);
                break;
            }
            case 1: {
                GameObject& copy =
                    Instantiate(pattern, Vec3{0.0f}, some != nullptr ? &some->transform() : nullptr);
                objects.emplace_back(copy);
                // The child is kept as well, so later steps can hide, reparent onto or destroy it
                // apart from its parent.
                objects.emplace_back(copy.transform().Children().front()->gameObject());
                break;
            }
            case 2:
            case 3:
                if (some != nullptr) some->SetActive(!some->ActiveSelf());
                break;
            case 4:
                if (some != nullptr && !some->Components().empty()) {
                    Component& c = *some->Components()[below(some->Components().size())];
                    c.SetEnabled(!c.Enabled());
                }
                break;
            case 5:
                if (some != nullptr) Destroy(*some);
                break;
            default: Frame(); break;
        }
        for (DrawRole role : {DrawRole::Mesh, DrawRole::Ui}) {
            // Compared after every single step, and an ASSERT, so the first change that breaks a
            // list is the one reported.
            ASSERT_EQ(Listed(role), Expected(role))
                << "after step " << step << ", kind " << static_cast<int>(role);
        }
        // No component in this test has the Shadow role.
        ASSERT_TRUE(Listed(DrawRole::Shadow).empty());
    }
}

}  // namespace
}  // namespace sf::test
