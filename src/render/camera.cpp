/*
 * Lists a camera with its world from Awake until OnTeardown, and projects points through its
 * current pose.
 */
#include "platform/camera.h"

#include "engine/world.h"
#include "platform/object.h"

#include <algorithm>

namespace sf {

void Camera::Awake() { World::Of(*this).cameras().push_back(this); }
void Camera::OnTeardown() { std::erase(World::Of(*this).cameras(), this); }

CameraView Camera::View() const {
    return {transform().Position(), transform().Rotation(), verticalFovDegrees, nearPlane, farPlane};
}

std::optional<Vec2> Camera::WorldToScreen(Vec3 world, Vec2 screenPx) const {
    // Unqualified, the name would find this member and not the free function.
    return sf::WorldToScreen(View(), screenPx, world);
}

}  // namespace sf
