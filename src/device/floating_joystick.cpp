#include "device/floating_joystick.h"

#include "device/stick_axes.h"

namespace sf {

void FloatingJoystick::Press(Vec2 position) {
    active_ = true;
    origin_ = position;
    knob_ = position;
}

void FloatingJoystick::Drag(Vec2 position) {
    if (!active_) return;
    const Vec2 offset = position - origin_;
    const float length = glm::length(offset);
    knob_ = length > settings_.radiusPx ? origin_ + offset * (settings_.radiusPx / length) : position;
}

void FloatingJoystick::Release() { active_ = false; }

Vec2 FloatingJoystick::Axes() const {
    if (!active_ || settings_.radiusPx <= 0.0f) return Vec2{0.0f};
    const Vec2 offset = (knob_ - origin_) / settings_.radiusPx;
    return ApplyDeadZone(Vec2{offset.x, -offset.y}, settings_.deadZone);
}

}  // namespace sf
