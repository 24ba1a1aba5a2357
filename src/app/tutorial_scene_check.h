#pragma once
// What a tutorial needs of its scene, checked when content loads (TypeRegistry::AddSceneCheck).
#include "content/type_registry.h"

#include <span>
#include <vector>

namespace sf {

/// A tutorial step that waits for the player to hold items watches the scene's player: a scene with such a
/// step and no PlayerMoveController is a fault of that step's condition.
std::vector<SceneFault> CheckTutorialScene(std::span<const GameObject* const> roots);

}  // namespace sf
