#pragma once
#include "device/floating_joystick.h"
#include "platform/ui.h"

#include <cstdint>
#include <span>
#include <vector>

namespace sf {

/// Sends each press either to a button or to the floating joystick. A press that lands on a hit region
/// belongs to that region and clicks it if released inside it; any other press grabs the joystick, unless
/// another pointer already holds it or the stick does not take presses there (a fixed stick). Pointer ids
/// are the caller's (a finger id, or one id for the mouse).
class PointerRouter {
public:
    explicit PointerRouter(JoystickSettings settings = {}) : joystick_(settings) {}

    /// The tappable regions of the frame on screen; copied. Presses already under way keep their target.
    void SetHitRegions(std::span<const HitRegion> regions);
    void Press(int64_t pointer, Vec2 position);
    void Move(int64_t pointer, Vec2 position);
    void Release(int64_t pointer, Vec2 position);
    /// Forgets every press without clicking (the window lost focus).
    void CancelAll();

    /// The region clicked since the last call, 0 for none; clears it.
    uint32_t TakeClick();
    FloatingJoystick& Joystick() { return joystick_; }
    const FloatingJoystick& Joystick() const { return joystick_; }

private:
    struct ButtonPress {
        int64_t pointer;
        uint32_t region;
    };
    const HitRegion* RegionAt(Vec2 position) const;

    FloatingJoystick joystick_;
    std::vector<HitRegion> regions_;
    std::vector<ButtonPress> buttonPresses_;
    int64_t joystickPointer_ = 0;
    uint32_t clicked_ = 0;
};

}  // namespace sf
