#pragma once
// The on-screen joystick as game code reads it, and the input of the current frame behind it.
#include "platform/component.h"
#include "platform/input.h"

namespace sf {

namespace Input {
/// The input of the frame being run. The app sets it before each frame from the window, the autoplay bot or
/// a script; a headless run without either leaves it at rest.
const InputFrame& Current();
void SetCurrent(const InputFrame& frame);
}  // namespace Input

/// The floating on-screen joystick: two axes, each in [-1, 1], exactly 0 at rest and inside the dead zone.
class Joystick : public Component {
public:
    float Horizontal() const { return Input::Current().move.x; }
    float Vertical() const { return Input::Current().move.y; }
};

}  // namespace sf
