#pragma once
#include "device/pointer_router.h"
#include "platform/input.h"
#include "platform/ui.h"

#include <span>
#include <vector>

union SDL_Event;

namespace sf {

class Window;

/// Reads the window's events once per frame: touch and the left mouse button drive the floating joystick
/// and the buttons, WASD and the arrow keys and a gamepad's left stick add to the movement, and closing the
/// window or Escape asks to quit.
class WindowInput {
public:
    /// `joystickRadiusFraction` sizes the joystick against the drawable's shorter side.
    explicit WindowInput(const Window& window, float joystickRadiusFraction = 0.14f, float deadZone = 0.12f);
    ~WindowInput();
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    /// Drains the pending events into `frame` (every field is rewritten). `hitRegions` are the buttons of
    /// the frame now on screen.
    void Poll(InputFrame& frame, std::span<const HitRegion> hitRegions);

private:
    void Handle(const SDL_Event& event, InputFrame& frame);
    Vec2 WindowToDrawable(int x, int y) const;
    void UpdateJoystickRadius();

    const Window& window_;
    float radiusFraction_;
    PointerRouter router_;
    std::vector<void*> gamepads_;  // SDL_GameController*, opened as they are plugged in
};

}  // namespace sf
