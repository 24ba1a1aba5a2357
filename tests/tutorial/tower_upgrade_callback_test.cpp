// The upgrade lesson's target: a step that waits for a build point's upgrade, not for its first tower, and
// one restored as done when the level starts again from its save.
#include "tutorial_scene.h"

#include "combat/build_tower.h"
#include "combat/tower.h"
#include "tutorial/tower_upgrade_callback.h"

#include <gtest/gtest.h>

namespace sf::test {
namespace {

int g_raisedAfterTheLesson = 0;
void CountRaise() { ++g_raisedAfterTheLesson; }

/// "Level 1": a build point (1 wood builds, 1 stone upgrades, 1 crystal upgrades again), the lesson waiting
/// for its first upgrade, and a tutorial: build, upgrade, then a last step that never ends.
class TowerUpgradeCallbackTest : public TutorialSceneTest {
protected:
    void SetUp() override {
        TutorialSceneTest::SetUp();
        world().RegisterScene("Level 1", [this] {
            BuildTower& built =
                SpawnPoint<BuildTower>("arrow", {6.0f, 0.0f, 0.0f}, {{wood, 1}}, [this](BuildTower& b) {
                    SetField(b, "towerLevels",
                             std::vector<BuildTower::TowerLevels>{{{{stone, 1}}, nullptr},
                                                                  {{{crystal, 1}}, nullptr}});
                }).point;
            GameObject& holder = CreateObject("Upgrade Lesson");
            holder.transform().SetPosition({6.0f, 0.0f, 0.0f});
            lesson = &holder.AddComponent<TowerUpgradeCallback>();
            SetField(*lesson, "buildPoint", Ref<BuildTower>(&built));
            SetField(*lesson, "upgrades", 1);
            last = &SpawnTarget({-8.0f, 0.0f, 0.0f}).node;
            TutorialStep build, upgrade, done;
            build.Text = "Build";
            build.Callback = &built;
            upgrade.Text = "Upgrade";
            upgrade.Callback = lesson;
            done.Text = "Done";
            done.Callback = last;
            rig.emplace(SpawnTutorial({build, upgrade, done}));
            point = &built;
        });
        ASSERT_TRUE(world().LoadSceneNow("Level 1"));
        Frame();
    }

    BuildTower* point = nullptr;
    TowerUpgradeCallback* lesson = nullptr;
    Resource* last = nullptr;
    std::optional<TutorialRig> rig;
};

TEST_F(TowerUpgradeCallbackTest, TheUpgradeStepWaitsForTheUpgradeAndEndsOnceItLands) {
    EXPECT_EQ(rig->text.text, "Build");
    EXPECT_FALSE(lesson->IsPreComplete());

    point->AddToStore(wood);
    EXPECT_EQ(rig->text.text, "Upgrade") << "the build ends the build step only";
    EXPECT_FALSE(lesson->IsPreComplete());
    RunFor(0.5f);
    EXPECT_EQ(rig->text.text, "Upgrade");
    EXPECT_NEAR(rig->arrow.transform().Position().x, 6.0f, 1e-4f) << "the arrow hovers over the lesson";

    point->AddToStore(stone);
    Frame();
    EXPECT_TRUE(lesson->IsPreComplete());
    EXPECT_EQ(rig->text.text, "Done");
    EXPECT_EQ(lesson->OnCompleteAction.ListenerCount(), 0u);

    // The second upgrade raises nothing more; a listener added now would hear it otherwise.
    g_raisedAfterTheLesson = 0;
    lesson->OnCompleteAction.AddListener(&CountRaise);
    point->AddToStore(crystal);
    RunFor(0.2f);
    EXPECT_EQ(point->CurrentLevel(), 3);
    EXPECT_EQ(g_raisedAfterTheLesson, 0);
    lesson->OnCompleteAction.RemoveListener(&CountRaise);
}

TEST_F(TowerUpgradeCallbackTest, AnUpgradeRestoredFromTheSaveIsDoneFromTheStart) {
    point->AddToStore(wood);
    point->AddToStore(stone);
    Frame();
    ASSERT_EQ(rig->text.text, "Done");

    ASSERT_TRUE(world().LoadSceneNow("Level 1"));
    Frame();
    EXPECT_EQ(point->CurrentLevel(), 2);
    EXPECT_TRUE(lesson->IsPreComplete());
    EXPECT_EQ(rig->controller.CurrentStepIndex(), 2);
    EXPECT_EQ(rig->text.text, "Done");
}

}  // namespace
}  // namespace sf::test
