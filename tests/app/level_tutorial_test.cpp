// The bundled tutorial levels run their steps: the hint line follows them and the arrow hovers over what to
// do next. Level 1 teaches the loop, Level 2 the fight, with the detour to the keep's ruins while it is lost.
#include "bundled_content_test.h"
#include "combat/build_tower.h"
#include "combat/enemy.h"
#include "combat/player_base.h"
#include "combat/recovery_player_base.h"
#include "content/content_loader.h"
#include "economy/resource.h"
#include "economy/take_drop.h"
#include "items/drop.h"
#include "items/drop_info.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "player/player_move_controller.h"
#include "tutorial/tutorial_controller.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace sf {
namespace {

float FlatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2{a.x - b.x, a.z - b.z}); }

class LevelTutorialTest : public BundledContentTest {
protected:
    void Load(const char* scene) {
        ASSERT_TRUE(runtime.world().LoadSceneNow(scene));
        Frames(2);
        tutorial = FindObjectOfType<TutorialController>();
        player = FindObjectOfType<PlayerMoveController>();
        ASSERT_NE(tutorial, nullptr);
        ASSERT_NE(player, nullptr);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) runtime.world().RunFrame(1.0f / 60.0f);
    }
    const DropInfo* Kind(std::string_view name) { return runtime.world().FindAsset<DropInfo>(name); }
    /// The active object of type T called `name`, or null.
    template <class T>
    static T* Named(std::string_view name) {
        for (T* found : FindObjectsOfType<T>())
            if (found->gameObject().Name() == name) return found;
        return nullptr;
    }
    /// The player walks up and hands over all the point needs from what it carries.
    void Deliver(TakeDrop& point) {
        const std::vector<DropCount> needs = point.NeedDrops();
        for (const DropCount& need : needs) {
            const int missing = point.NeedDropCount(need.Drop);
            player->RemoveFromStore(need.Drop, missing);
            for (int i = 0; i < missing; ++i) point.AddToStore(need.Drop);
        }
    }
    void Gather(std::string_view kind, int count) {
        for (int i = 0; i < count; ++i) player->AddToStore(Kind(kind));
    }
    /// How far (flat) the tutorial arrow hovers from `object`.
    float ArrowFrom(const GameObject& object) const {
        return FlatDistance(tutorial->tutorialArrowTransform->transform().Position(),
                            object.transform().Position());
    }
    /// The kind of the harvestable node the arrow hovers over, or null.
    const DropInfo* KindUnderArrow() const {
        for (const Resource* node : FindObjectsOfType<Resource>())
            if (node->IsCanCollect() && ArrowFrom(node->gameObject()) < 0.05f && node->GetDrop() != nullptr)
                return node->GetDrop()->GetDropInfo();
        return nullptr;
    }

    TutorialController* tutorial = nullptr;
    PlayerMoveController* player = nullptr;
};

TEST_F(LevelTutorialTest, TheHintFollowsTheStepsAndTheArrowPointsAtTheNextThingToDo) {
    Load("Level 1");
    const Text& hint = *tutorial->tutorialText;
    GameObject& arrow = *tutorial->tutorialArrowTransform;
    GameObject& navigation = *tutorial->navigationArrowTransform;
    EXPECT_EQ(hint.text, "Drag anywhere to walk");
    EXPECT_FALSE(arrow.ActiveSelf());

    InputFrame walk;
    walk.move = {0.0f, 1.0f};
    Input::SetCurrent(walk);
    Frames(5);
    Input::SetCurrent({});
    EXPECT_EQ(hint.text, "Walk up to a tree to chop 4 wood");
    EXPECT_TRUE(arrow.ActiveSelf());
    EXPECT_TRUE(navigation.ActiveSelf());
    EXPECT_GT(arrow.transform().Position().y, 3.9f);

    const DropInfo* wood = Kind("Wood");
    const DropInfo* stone = Kind("Stone");
    ASSERT_NE(wood, nullptr);
    ASSERT_NE(stone, nullptr);
    for (int i = 0; i < 4; ++i) player->AddToStore(wood);
    EXPECT_EQ(hint.text, "Walk up to a rock to mine 3 stone");
    for (int i = 0; i < 3; ++i) player->AddToStore(stone);
    EXPECT_EQ(hint.text, "Bring the wood and stone to the gate");
    EXPECT_EQ(tutorial->CurrentStepIndex(), 3);
}

TEST_F(LevelTutorialTest, LevelTwoTeachesTheFightWithAnArrowAtEveryStep) {
    Load("Level 2");
    const Text& hint = *tutorial->tutorialText;
    GameObject& arrow = *tutorial->tutorialArrowTransform;
    Enemy* scout = Named<Enemy>("Goblin Scout");
    Enemy* chief = Named<Enemy>("Goblin Chief");
    BuildTower* crossbow = Named<BuildTower>("Crossbow");
    TakeDrop* gate = Named<TakeDrop>("Camp Gate");
    TakeDrop* portal = Named<TakeDrop>("Portal");
    PlayerBase* keep = Named<PlayerBase>("Headquarters");
    for (const void* found : {static_cast<const void*>(scout), static_cast<const void*>(chief),
                              static_cast<const void*>(crossbow), static_cast<const void*>(gate),
                              static_cast<const void*>(portal), static_cast<const void*>(keep)})
        ASSERT_NE(found, nullptr);

    // The scout waits for the player: it stands out of the keep's reach.
    Frames(60 * 20);
    ASSERT_EQ(Named<Enemy>("Goblin Scout"), scout);
    EXPECT_EQ(tutorial->CurrentStepIndex(), 0);

    // The line shown, where the arrow hovers (over an object, or else over the nearest node of a kind), and
    // what the player then does.
    struct Step {
        std::string hint;
        const Component* over;
        std::string kind;
        std::function<void()> act;
    };
    const std::vector<Step> steps = {
        {"A goblin! Walk up to it to strike", scout, "", [&] { scout->AddDamage(1000.0f); }},
        {"Chop 3 wood for a tower", nullptr, "Wood", [&] { Gather("Wood", 3); }},
        {"Mine 2 stone", nullptr, "Stone", [&] { Gather("Stone", 2); }},
        {"Build a crossbow tower on the pad", crossbow, "", [&] { Deliver(*crossbow); }},
        {"Chop 3 wood to upgrade it", nullptr, "Wood", [&] { Gather("Wood", 3); }},
        {"Mine 3 stone", nullptr, "Stone", [&] { Gather("Stone", 3); }},
        {"Upgrade the tower on its pad", crossbow, "", [&] { Deliver(*crossbow); }},
        {"Chop 4 wood for the gate", nullptr, "Wood", [&] { Gather("Wood", 4); }},
        {"Open the gate: goblins will attack the keep", gate, "", [&] { Deliver(*gate); }},
        {"Keep and tower shoot; beat the chief!", chief, "", [&] { chief->AddDamage(1000.0f); }},
        {"Mine 4 crystals for the portal", nullptr, "Crystal", [] {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.hint);
        Frames(3);
        ASSERT_EQ(hint.text, step.hint);
        EXPECT_TRUE(arrow.ActiveSelf());
        if (step.over != nullptr)
            EXPECT_LT(ArrowFrom(step.over->gameObject()), 0.05f);
        else
            EXPECT_EQ(KindUnderArrow(), Kind(step.kind));
        step.act();
    }
    EXPECT_EQ(crossbow->CurrentLevel(), 2) << "built and upgraded once";

    // The keep falls: the arrow leads to what its rebuild needs, then to its ruins, and the step waits;
    // rebuilt, the step comes back.
    keep->AddDamage(keep->BaseHp());
    Frames(3);
    EXPECT_EQ(hint.text, "");
    RecoveryPlayerBase* ruins = Named<RecoveryPlayerBase>("Recovery Point");
    ASSERT_NE(ruins, nullptr);
    EXPECT_TRUE(arrow.ActiveSelf());
    const DropInfo* needed = KindUnderArrow();
    EXPECT_TRUE(needed == Kind("Wood") || needed == Kind("Stone")) << "over a node of what the rebuild needs";
    Gather("Wood", 3);
    Gather("Stone", 2);
    Frames(3);
    EXPECT_LT(ArrowFrom(ruins->gameObject()), 0.05f) << "all of it carried: to the ruins";
    Deliver(*ruins);
    Frames(30);
    EXPECT_GT(keep->CurrentHp(), 0.0f);
    EXPECT_EQ(hint.text, "Mine 4 crystals for the portal");
    EXPECT_EQ(KindUnderArrow(), Kind("Crystal"));

    Gather("Crystal", 4);
    Frames(3);
    EXPECT_EQ(hint.text, "Fill the portal, then walk in");
    EXPECT_LT(ArrowFrom(portal->gameObject()), 0.05f);
}

// A tutorial step waiting for items in a scene without the player could never end: content loading refuses
// it, naming the file, the tutorial and the step.
TEST(TutorialSceneCheckTest, AResourceStepInASceneWithoutThePlayerIsAContentFault) {
    Runtime runtime;
    TypeRegistry types;
    RegisterGameTypes(types);
    ContentErrors readErrors;
    std::vector<ContentSource> sources = ReadContentFolder(STACKFORT_CONTENT_DIR, readErrors);
    ASSERT_TRUE(readErrors.Empty());
    const std::string planted =
        R"({"name": "Tutorial", "components": [{"type": "TutorialController", "steps": [)"
        R"({"EndCondition": "Moved", "Text": "Walk"}, {"EndCondition": "Four Wood", "Text": "Chop"}]}]},)";
    for (ContentSource& source : sources)
        if (source.name == "scenes/start.json")
            source.text.insert(source.text.find("{\"name\": \"Init\""), planted);
    const LoadedContent content = LoadContent(runtime.world(), sources, types);
    std::vector<std::string> faults;
    for (const ContentError& e : content.errors) faults.push_back(e.ToString());
    EXPECT_THAT(faults,
                testing::ElementsAre("scenes/start.json: Tutorial: TutorialController.steps[1].EndCondition: "
                                     "\"Four Wood\" waits for the player to hold items, but the scene has "
                                     "no PlayerMoveController"));
    runtime.world().Reset();
}

}  // namespace
}  // namespace sf
