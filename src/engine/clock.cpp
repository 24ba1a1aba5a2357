/*
 * Answers each clock query from the current world's clock state, so a world must exist before any
 * of them is called.
 */
#include "platform/clock.h"
#include "engine/current_world.h"
#include "engine/world.h"

namespace sf::Clock {

double Now() { return detail::CurrentWorld().clock().now; }
float DeltaTime() { return detail::CurrentWorld().clock().delta; }
float FixedDeltaTime() { return detail::CurrentWorld().clock().fixedDelta; }
uint64_t FrameCount() { return detail::CurrentWorld().clock().frames; }

}  // namespace sf::Clock
