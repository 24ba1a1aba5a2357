// The bundled Level 1 runs its tutorial: the hint line follows the steps and the arrows point at the target.
#include "app/game_types.h"
#include "content/content_loader.h"
#include "engine/runtime.h"
#include "engine/world.h"
#include "items/drop_info.h"
#include "platform/joystick.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "player/player_move_controller.h"
#include "storage/memory_settings_store.h"
#include "tutorial/tutorial_controller.h"

#include <gtest/gtest.h>

namespace sf {
namespace {

// Starts Level 1 from the content folder in a fresh runtime for each test, with settings kept in
// memory.
class LevelTutorialTest : public testing::Test {
protected:
    void SetUp() override {
        runtime.services().SetSettings(&store);
        // The types are registered before the content is loaded, because the loader is given this
        // registry to work with.
        RegisterGameTypes(types);
        const LoadedContent content = LoadContentFolder(STACKFORT_CONTENT_DIR, types);
        for (const ContentError& e : content.errors) ADD_FAILURE() << e.ToString();
        ASSERT_TRUE(runtime.world().LoadSceneNow("Level 1"));
    }
    void TearDown() override {
        // The current input lives outside the fixture, so a stick left pushed would carry over
        // into the next test.
        Input::SetCurrent({});
        runtime.world().Reset();
        // Members are destroyed in reverse order, so store goes before runtime. Resetting here
        // keeps the services from holding a pointer to a dead store.
        runtime.services().Reset();
    }
    void Frames(int count) {
        // The step is fixed, so a run doesn't depend on the machine's speed: Frames(5) is about
        // 0.083 seconds of play.
        for (int i = 0; i < count; ++i) runtime.world().RunFrame(1.0f / 60.0f);
    }
    const DropInfo* Kind(std::string_view name) { return runtime.world().FindAsset<DropInfo>(name); }

    Runtime runtime;
    MemorySettingsStore store;
    TypeRegistry types;
};

TEST_F(LevelTutorialTest, TheHintFollowsTheStepsAndTheArrowPointsAtTheNextThingToDo) {
    Frames(2);
    TutorialController* tutorial = FindObjectOfType<TutorialController>();
    PlayerMoveController* player = FindObjectOfType<PlayerMoveController>();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_NE(player, nullptr);
    // These are references, so each later check sees what the tutorial has written since.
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
    // No frame runs between these calls and the check, so the hint has to change within AddToStore
    // itself.
    for (int i = 0; i < 4; ++i) player->AddToStore(wood);
    EXPECT_EQ(hint.text, "Walk up to a rock to mine 3 stone");
    for (int i = 0; i < 3; ++i) player->AddToStore(stone);
    EXPECT_EQ(hint.text, "Bring the wood and stone to the gate");
    // Steps count from 0: walking, wood and stone are done, which makes the gate step 3.
    EXPECT_EQ(tutorial->CurrentStepIndex(), 3);
}

}  // namespace
}  // namespace sf
