#pragma once
// Which world the free functions of platform/ act on. Only the definitions of those free functions, the ones
// that are given no object to find their world through, ask for it (docs/architecture.md, "The runtime").
namespace sf {
class World;
}

namespace sf::detail {

/// The current world. Calling a free function of platform/ without one is a programming error.
World& CurrentWorld();
/// The current world, or null when there is none.
World* CurrentWorldOrNull();
/// Makes `world` (or none) current and returns the world that was.
World* SwapCurrentWorld(World* world);

}  // namespace sf::detail
