// A level scene written as content runs headless on the real physics and navigation: an agent walks around
// an obstacle to its destination and enters a trigger there.
#include "app/game_types.h"
#include "content/content_loader.h"
#include "engine/current_world.h"
#include "engine/world.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

namespace sf {
namespace {

/// Counts the walker's entries into the trigger on its object.
class EntryCounter : public Component {
public:
    int entries = 0;
    void OnTriggerEnter(Collider& other) override {
        entries += other.gameObject().Name() == "Walker" ? 1 : 0;
    }
};

const char* const kProject = R"({"layers": {"Default": 0, "Enemy": 11}, "startScene": "Walk"})";

// Ground 20 x 20, a wall across the straight line from start to goal, a trigger at the goal.
const char* const kScene = R"({"scene": "Walk", "objects": [
    {"name": "Navigation", "components": [{"type": "NavMeshSurface", "agentRadius": 0.4}]},
    {"name": "Ground", "position": [0, -0.5, 0],
     "components": [{"type": "NavMeshWalkableBox", "size": [20, 1, 20]}, {"type": "BoxCollider", "size": [20, 1, 20]}]},
    // A wall from x = -6 to x = 6 at z = 0: the way from z = -6 to z = 6 goes round one of its ends.
    {"name": "Wall", "position": [0, 1, 0],
     "components": [{"type": "NavMeshObstacle", "size": [12, 2, 1]}, {"type": "BoxCollider", "size": [12, 2, 1]}]},
    {"name": "Goal", "position": [0, 1, 6],
     "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}]},
    {"name": "Walker", "layer": "Enemy", "position": [0, 0, -6],
     "components": [{"type": "NavMeshAgent", "speed": 4, "radius": 0.4},
                    {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}]}]})";

TEST(SceneFileTest, AnAgentWalksAroundTheObstacleIntoTheTriggerAtItsDestination) {
    Runtime runtime;
    World& world = runtime.world();
    world.Reset();
    TypeRegistry types;
    RegisterGameTypes(types);
    const std::vector<ContentSource> files{{"project.json", kProject}, {"scenes/walk.json", kScene}};
    const LoadedContent content = LoadContent(sf::detail::CurrentWorld(), files, types);
    for (const ContentError& e : content.errors) ADD_FAILURE() << e.ToString();
    ASSERT_TRUE(world.LoadSceneNow("Walk"));

    NavMeshAgent* agent = FindObjectOfType<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    GameObject* goal = nullptr;
    for (BoxCollider* box : FindObjectsOfType<BoxCollider>())
        if (box->gameObject().Name() == "Goal") goal = &box->gameObject();
    ASSERT_NE(goal, nullptr);
    auto& counter = goal->AddComponent<EntryCounter>();

    world.SetFrameSettings({.fixedStepSeconds = 0.02f});
    world.RunFrame(0.02f);  // the mesh is built, the agent joins the crowd
    ASSERT_TRUE(agent->SetDestination({0, 0, 6}));
    float farthestFromTheLine = 0.0f;
    for (int frame = 0; frame < 600 && glm::distance(agent->transform().Position(), Vec3(0, 0, 6)) > 0.3f;
         ++frame) {
        world.RunFrame(0.02f);
        const Vec3 at = agent->transform().Position();
        farthestFromTheLine = std::max(farthestFromTheLine, std::abs(at.x));
        ASSERT_FALSE(std::abs(at.z) < 0.5f && std::abs(at.x) < 6.0f) << "walked through the wall at " << at.x;
    }
    EXPECT_LT(glm::distance(agent->transform().Position(), Vec3(0, 0, 6)), 0.3f) << "arrived";
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathComplete);
    EXPECT_GT(farthestFromTheLine, 6.0f) << "went round an end of the wall";
    EXPECT_EQ(counter.entries, 1) << "entered the goal's trigger once";
    world.Reset();
}

}  // namespace
}  // namespace sf
