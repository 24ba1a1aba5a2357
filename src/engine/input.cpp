/*
 * Reads and replaces the input frame that the current world holds.
 */
#include "engine/current_world.h"
#include "engine/world.h"
#include "platform/joystick.h"

namespace sf::Input {

const InputFrame& Current() { return detail::CurrentWorld().input(); }
void SetCurrent(const InputFrame& frame) { detail::CurrentWorld().input() = frame; }

}  // namespace sf::Input
