/*
 * Walks the scene's object trees once, noting whether there is a player and collecting the
 * tutorials, then reports the steps that could not end without one. Judging waits until the walk
 * is over, because the player may stand in a later root than the tutorial.
 */
#include "app/tutorial_scene_check.h"

#include "player/player_move_controller.h"
#include "tutorial/resource_end_condition.h"
#include "tutorial/tutorial_controller.h"

#include <string>

namespace sf {
namespace {

// Visits an object's own components before those of its children, to any depth, whether or not the
// objects are active.
template <class Visit>
void ForEachComponent(const GameObject& object, const Visit& visit) {
    for (const auto& component : object.Components()) visit(*component);
    for (const Transform* child : object.transform().Children()) ForEachComponent(child->gameObject(), visit);
}

}  // namespace

std::vector<SceneFault> CheckTutorialScene(std::span<const GameObject* const> roots) {
    bool hasPlayer = false;
    std::vector<const TutorialController*> tutorials;
    for (const GameObject* root : roots) {
        ForEachComponent(*root, [&](const Component& component) {
            hasPlayer = hasPlayer || dynamic_cast<const PlayerMoveController*>(&component) != nullptr;
            if (const auto* tutorial = dynamic_cast<const TutorialController*>(&component))
                tutorials.push_back(tutorial);
        });
    }
    std::vector<SceneFault> faults;
    if (hasPlayer) return faults;
    for (const TutorialController* tutorial : tutorials) {
        for (std::size_t i = 0; i < tutorial->steps.size(); ++i) {
            // The cast gives null for a step with no condition as well as for one of another kind,
            // and both are skipped.
            const auto* condition =
                dynamic_cast<const ResourceEndCondition*>(tutorial->steps[i].EndCondition);
            if (condition == nullptr) continue;
            // The path counts steps from zero: a fault in the third step reads
            // TutorialController.steps[2].EndCondition.
            faults.push_back(
                {&tutorial->gameObject(), "TutorialController.steps[" + std::to_string(i) + "].EndCondition",
                 "\"" + condition->Name() +
                     "\" waits for the player to hold items, but the scene has no PlayerMoveController"});
        }
    }
    return faults;
}

}  // namespace sf
