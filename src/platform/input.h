#pragma once
// The player's input for one frame, whatever produced it: the window's touch, mouse, keyboard and gamepad
// (src/render), or a scripted headless run.
#include "platform/math.h"

#include <cstdint>

namespace sf {

/// How the floating joystick looks right now, in drawable pixels (origin top-left, y down).
struct JoystickView {
    bool active = false;  // a finger or the mouse holds it; drawn only then
    Vec2 origin{0.0f};    // where the press landed
    Vec2 knob{0.0f};      // the held point, at most `radius` from the origin
    float radius = 0.0f;
};

struct InputFrame {
    /// Movement axes: x horizontal (right +), y vertical (up the screen, i.e. forward +). Each in [-1, 1] and
    /// the vector at most 1 long; exactly zero inside the dead zone.
    Vec2 move{0.0f};
    JoystickView joystick;
    /// Id of the hit region clicked since the last frame (see UiDrawList::Button), 0 for none.
    uint32_t clicked = 0;
    /// The window was closed.
    bool quitRequested = false;
    /// Escape or Android's back key was pressed since the last frame.
    bool backPressed = false;
    /// The app is in the background (hidden, minimised): nothing should be drawn.
    bool inBackground = false;
    /// The window does not have the keyboard focus (another window or a system dialog has it).
    bool focusLost = false;
};

}  // namespace sf
