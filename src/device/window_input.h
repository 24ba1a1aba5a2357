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
/// and the buttons, WASD and the arrow keys and a gamepad's left stick add to the movement; closing the
/// window asks to quit, Escape (Android's back key) is reported as a back press, and the app's trips to the
/// background and the window's focus are kept as states.
class WindowInput {
public:
    /// `joystickRadiusFraction` sizes the joystick against the screen (PlaceStick).
    explicit WindowInput(const Window& window, float joystickRadiusFraction = 0.14f, float deadZone = 0.12f);
    ~WindowInput();
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    /// Drains the pending events into `frame` (every field is rewritten). `hitRegions` are the buttons of
    /// the frame now on screen.
    void Poll(InputFrame& frame, std::span<const HitRegion> hitRegions);
    /// A floating stick (it appears where the press lands) or a fixed one low in the middle of the screen,
    /// its radius `radiusFraction` of the screen (PlaceStick).
    void SetJoystickLayout(bool floating, float radiusFraction);

private:
    void Handle(const SDL_Event& event, InputFrame& frame);
    Vec2 WindowToDrawable(int x, int y) const;
    void UpdateJoystickLayout();

    const Window& window_;
    float radiusFraction_;
    bool floating_ = true;
    bool inBackground_ = false;
    bool focusLost_ = false;
    PointerRouter router_;
    std::vector<void*> gamepads_;  // SDL_GameController*, opened as they are plugged in
};

}  // namespace sf
