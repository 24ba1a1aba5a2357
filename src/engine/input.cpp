/*
 * Keeps the input frame on the current runtime; SetCurrent overwrites the object that Current
 * refers to.
 */
#include "engine/runtime.h"
#include "platform/joystick.h"

namespace sf::Input {

const InputFrame& Current() { return Runtime::Current().input(); }
void SetCurrent(const InputFrame& frame) { Runtime::Current().input() = frame; }

}  // namespace sf::Input
