#pragma once
#include "platform/input.h"
#include "platform/math.h"
#include "platform/ui.h"

#include <optional>

namespace sf {

struct JoystickSettings {
    float radiusPx = 110.0f;  // full deflection: knob this far from the origin
    float deadZone = 0.12f;   // fraction of the radius that reads as no movement
};

/// How big the stick is on a screen and where it sits when fixed.
struct StickPlacement {
    float radiusPx = 0.0f;
    Vec2 fixedOrigin{0.0f};
};
/// A radius of `radiusFraction` of the reference screen's width fitted into the safe area, so the stick
/// scales with the rest of the controls at every shape and density; a fixed stick low in the middle of the
/// safe area, where a thumb rests, its ring clear of the gesture bar.
StickPlacement PlaceStick(const ScreenArea& screen, float radiusFraction);

/// The on-screen joystick. Floating, it appears where the press lands and measures the drag from there;
/// fixed, it stays at its own origin and takes only presses within two radii of it, the knob jumping to the
/// press. Positions in drawable pixels, y down; axes with y up.
class FloatingJoystick {
public:
    explicit FloatingJoystick(JoystickSettings settings = {}) : settings_(settings) {}

    void SetRadius(float radiusPx) { settings_.radiusPx = radiusPx; }
    /// A fixed stick at `origin`, or a floating one (nullopt).
    void SetFixedOrigin(std::optional<Vec2> origin) { fixedOrigin_ = origin; }
    /// Whether a press at `position` grabs the stick.
    bool Accepts(Vec2 position) const;
    /// Starts a drag: the origin and the knob are placed at `position`.
    void Press(Vec2 position);
    /// Moves the knob toward `position`, no farther than the radius from the origin. Ignored when not held.
    void Drag(Vec2 position);
    void Release();

    bool Active() const { return active_; }
    /// Drag over radius with the dead zone applied (see ApplyDeadZone); zero while not held.
    Vec2 Axes() const;
    JoystickView View() const { return {active_, origin_, knob_, settings_.radiusPx}; }

private:
    JoystickSettings settings_;
    std::optional<Vec2> fixedOrigin_;
    bool active_ = false;
    Vec2 origin_{0.0f};
    Vec2 knob_{0.0f};
};

}  // namespace sf
