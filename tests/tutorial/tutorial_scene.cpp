/*
 * Builds the stage for tutorial tests on top of the base game scene. SetUp makes two end
 * conditions that a test can put in its steps, and it needs the base SetUp first because they take
 * its vault and wood. SpawnTutorial wires a controller to fresh arrows and text, SpawnTarget gives
 * it something to point at, and SampleBob runs frames to measure how an object moves up and down.
 */
#include "tutorial_scene.h"

#include <algorithm>

namespace sf::test {

void TutorialSceneTest::SetUp() {
    GameSceneTest::SetUp();
    moved = &world().AddAsset<MoveEndCondition>("Moved");
    moved->vaultManager = vault;
    twoWood = &world().AddAsset<ResourceEndCondition>("Two Wood");
    twoWood->dropInfo = wood;
    twoWood->count = 2;
}

TutorialRig TutorialSceneTest::SpawnTutorial(const std::vector<TutorialStep>& steps,
                                             TutorialCallback* recovery) {
    GameObject& arrow = CreateObject("Tutorial Arrow");
    GameObject& navigation = CreateObject("Navigation Arrow");
    navigation.transform().SetPosition({0.0f, 0.5f, 0.0f});
    GameObject& line = CreateObject("Tutorial Text");
    line.AddComponent<Canvas>();
    Text& text = line.AddComponent<Text>();
    // A known starting text: any other value later shows that something has written to the line.
    text.text = "authored";
    TutorialController& controller = CreateObject("Tutorial").AddComponent<TutorialController>();
    SetField(controller, "steps", steps);
    SetField(controller, "tutorialText", Ref<Text>(&text));
    SetField(controller, "tutorialArrowTransform", Ref<GameObject>(&arrow));
    SetField(controller, "navigationArrowTransform", Ref<GameObject>(&navigation));
    SetField(controller, "vaultManager", vault);
    SetField(controller, "playerBaseCallback", Ref<TutorialCallback>(recovery));
    return {controller, arrow, navigation, text};
}

NodeRig TutorialSceneTest::SpawnTarget(Vec3 at) {
    NodeRig rig = SpawnNode(at, PlayerWeaponType::Axe, *woodDrop, 3);
    GameObject& place = CreateObject("Tutorial Place", &rig.node.transform());
    place.transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    SetField(rig.node, "tutorialPlace", Ref<GameObject>(&place));
    return rig;
}

TutorialSceneTest::Bob TutorialSceneTest::SampleBob(const GameObject& object) {
    // Both bounds start at the present height, so the range includes the position before the first
    // frame.
    Bob bob{object.transform().Position().y, object.transform().Position().y, 0.0f};
    for (int i = 0; i < 50; ++i) {
        Frame();
        bob.low = std::min(bob.low, object.transform().Position().y);
        bob.high = std::max(bob.high, object.transform().Position().y);
    }
    bob.end = object.transform().Position().y;
    return bob;
}

}  // namespace sf::test
