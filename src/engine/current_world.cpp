// The one mutable global: the world platform/'s free functions act on.
#include "engine/current_world.h"

#include "platform/assert.h"

#include <utility>

namespace sf::detail {
namespace {
World* g_current = nullptr;
}  // namespace

World& CurrentWorld() {
    SF_ASSERT(g_current != nullptr, "a free function of platform/ was called while no world exists");
    return *g_current;
}

World* CurrentWorldOrNull() { return g_current; }

World* SwapCurrentWorld(World* world) { return std::exchange(g_current, world); }

}  // namespace sf::detail
