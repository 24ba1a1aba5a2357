// The one-time hints beside a tutorial: they wait while it guides (a step runs, or it leads to the ruins)
// and show once it has let go; the arrow they share is theirs only then.
#include "tutorial/one_time_hints.h"

#include "core/save_data_manager.h"
#include "platform/ui_widgets.h"
#include "tutorial_scene.h"

#include <gtest/gtest.h>

namespace sf::test {
namespace {

class OneTimeHintsTest : public TutorialSceneTest {
protected:
    static TutorialStep Step(std::string text, TutorialEndCondition* condition) {
        TutorialStep step;
        step.Text = std::move(text);
        step.EndCondition = condition;
        return step;
    }
    static void Fill(TakeDrop& point) {
        for (const DropCount& need : point.NeedDrops())
            for (int i = 0; i < need.Count; ++i) point.AddToStore(need.Drop);
    }
    /// Hints over the tutorial's own arrow and line, as a level would place them, with one hint of each
    /// moment.
    OneTimeHints& SpawnHints(const TutorialRig& rig, TakeDrop& pad, TakeDrop& ruins) {
        auto& hints = CreateObject("Hints").AddComponent<OneTimeHints>();
        SetField(hints, "vaultManager", vault);
        SetField(hints, "hintLine", Ref<Text>(&rig.text));
        SetField(hints, "arrow", Ref<GameObject>(&rig.arrow));
        SetField(hints, "frostPads", std::vector<Ref<TakeDrop>>{&pad});
        SetField(hints, "ruins", Ref<TakeDrop>(&ruins));
        SetField(hints, "hints",
                 std::vector<OneTimeHint>{{"ruins", "To the ruins", HintMoment::Ruins, 5.0f},
                                          {"frost", "Frost here", HintMoment::FrostPad, 5.0f}});
        return hints;
    }
};

TEST_F(OneTimeHintsTest, AHintWaitsWhileTheTutorialGuidesAndShowsOnceItHasLetGo) {
    PlayerRig player = SpawnPlayer({0.0f, 0.0f, 0.0f});
    PointRig<TakeDrop> pad = SpawnPoint("pad", {4.0f, 0.0f, 0.0f}, {{wood, 2}});
    PointRig<TakeDrop> ruins = SpawnPoint("ruins", {-6.0f, 0.0f, 0.0f}, {{stone, 1}}, [](TakeDrop& p) {
        SetField(p, "isLockedOnLosePlayerBase", false);
    });
    TutorialRig rig = SpawnTutorial({Step("Walk", moved)}, &ruins.point);
    OneTimeHints& hints = SpawnHints(rig, pad.point, ruins.point);
    Frame();
    player.controller.AddToStore(wood);
    RunFor(0.5f);
    EXPECT_EQ(hints.Shown(), nullptr) << "the frost pad matters, but the tutorial's step runs";
    EXPECT_EQ(rig.text.text, "Walk");
    EXPECT_FALSE(SaveDataManager::HasSeenHint("frost")) << "not shown, so not seen";

    // The keep falls: the tutorial leads to the ruins itself, and the ruins hint keeps out of its way.
    vault->LosePlayerBase();
    RunFor(0.5f);
    EXPECT_EQ(hints.Shown(), nullptr);
    EXPECT_FALSE(SaveDataManager::HasSeenHint("ruins"));
    Fill(ruins.point);
    vault->RecoveryPlayerBase();
    Frame();
    EXPECT_EQ(rig.text.text, "Walk") << "the step is back";

    // The last step done, the tutorial lets go: the frost pad's hint shows with the shared arrow.
    Stick({1.0f, 0.0f});
    Frame();
    Stick({0.0f, 0.0f});
    Frame();
    ASSERT_NE(hints.Shown(), nullptr);
    EXPECT_EQ(hints.Shown()->Id, "frost");
    EXPECT_EQ(rig.text.text, "Frost here");
    EXPECT_TRUE(rig.arrow.ActiveSelf());
    RunFor(5.5f);
    EXPECT_EQ(hints.Shown(), nullptr) << "after its seconds";
    EXPECT_EQ(rig.text.text, "");
    EXPECT_FALSE(rig.arrow.ActiveSelf());
}

}  // namespace
}  // namespace sf::test
