#pragma once
// A game scene with what the tutorial shows: its two arrows, the text line, and the two kinds of condition.
#include "../game_fixture/game_scene.h"
#include "tutorial/move_end_condition.h"
#include "tutorial/resource_end_condition.h"
#include "tutorial/tutorial_controller.h"

#include <vector>

namespace sf::test {

struct TutorialRig {
    TutorialController& controller;
    GameObject& arrow;
    GameObject& navigation;
    Text& text;
};

class TutorialSceneTest : public GameSceneTest {
protected:
    void SetUp() override;

    /// The controller with its arrows (switched on, as authored) and text; it starts in the next frame.
    TutorialRig SpawnTutorial(const std::vector<TutorialStep>& steps, TutorialCallback* recovery = nullptr);
    /// A target that never completes by itself, with its tutorial place 1 unit above it.
    NodeRig SpawnTarget(Vec3 at);
    /// Height of `object` over the next second of frames: the lowest and highest, and where it ends.
    struct Bob {
        float low;
        float high;
        float end;
    };
    Bob SampleBob(const GameObject& object);

    MoveEndCondition* moved = nullptr;
    ResourceEndCondition* twoWood = nullptr;
};

}  // namespace sf::test
