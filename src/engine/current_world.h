#pragma once
// Which world the free functions of platform/ act on. Those functions are given no object to find their world
// through; their definitions, in current_world.cpp and physics/physics_queries.cpp, are the only code that
// reads it. Everything else is handed its world (docs/architecture.md, "The runtime").
#include "platform/layers.h"

#include <array>
#include <cstdint>
#include <string>

namespace sf {
class TweenEngine;
class World;
struct RandomState;
}  // namespace sf

namespace sf::detail {

/// The current world. Calling a free function of platform/ without one is a programming error.
World& CurrentWorld();
/// The current world, or null when there is none.
World* CurrentWorldOrNull();

/// The parts of the current world that the engine's longer free functions (random numbers, layer names, the
/// tween builders) work on.
RandomState& CurrentRandom();
std::array<std::string, Layers::kCount>& CurrentLayerNames();
TweenEngine& CurrentTweens();

}  // namespace sf::detail
