#include "platform/joystick.h"

namespace sf::Input {
namespace {
InputFrame g_current;
}

const InputFrame& Current() { return g_current; }
void SetCurrent(const InputFrame& frame) { g_current = frame; }

}  // namespace sf::Input
