#include "device/floating_joystick.h"

#include "device/stick_axes.h"

namespace sf {

StickPlacement PlaceStick(const ScreenArea& screen, float radiusFraction) {
    const Vec2 safe = screen.safe.max - screen.safe.min;
    // The reference screen's width fitted into the safe area, as for every other control.
    const float radius = radiusFraction * ScreenArea::kReferenceWidth * screen.Scale();
    // Even the largest radius is under a ninth of the safe height, so the ring ends above the gesture bar.
    return {radius, {(screen.safe.min.x + screen.safe.max.x) * 0.5f, screen.safe.min.y + safe.y * 0.8f}};
}

bool FloatingJoystick::Accepts(Vec2 position) const {
    return !fixedOrigin_ || glm::length(position - *fixedOrigin_) <= 2.0f * settings_.radiusPx;
}

void FloatingJoystick::Press(Vec2 position) {
    active_ = true;
    origin_ = fixedOrigin_.value_or(position);
    knob_ = origin_;
    // Needs active_ already set, as Drag ignores an idle stick.
    Drag(position);
}

void FloatingJoystick::Drag(Vec2 position) {
    if (!active_) return;
    const Vec2 offset = position - origin_;
    const float length = glm::length(offset);
    // With radius 110, a drag of 220 is scaled by 0.5, keeping its direction.
    knob_ = length > settings_.radiusPx ? origin_ + offset * (settings_.radiusPx / length) : position;
}

void FloatingJoystick::Release() { active_ = false; }

Vec2 FloatingJoystick::Axes() const {
    if (!active_ || settings_.radiusPx <= 0.0f) return Vec2{0.0f};
    const Vec2 offset = (knob_ - origin_) / settings_.radiusPx;
    return ApplyDeadZone(Vec2{offset.x, -offset.y}, settings_.deadZone);
}

}  // namespace sf
