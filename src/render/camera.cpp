/*
 * Cameras add themselves to a runtime-held list on Awake and leave it on teardown. Main returns
 * the first active, enabled one in list order, or null, and View packs the pose and lens values
 * WorldToScreen projects with.
 */
#include "platform/camera.h"

#include "engine/runtime.h"
#include "platform/object.h"

#include <algorithm>

namespace sf {

void Camera::Awake() { Runtime::Current().cameras().push_back(this); }
void Camera::OnTeardown() { std::erase(Runtime::Current().cameras(), this); }

Camera* Camera::Main() {
    for (Camera* camera : Runtime::Current().cameras())
        if (camera->IsActiveAndEnabled()) return camera;
    return nullptr;
}

CameraView Camera::View() const {
    return {transform().Position(), transform().Rotation(), verticalFovDegrees, nearPlane, farPlane};
}

std::optional<Vec2> Camera::WorldToScreen(Vec3 world, Vec2 screenPx) const {
    return sf::WorldToScreen(View(), screenPx, world);
}

}  // namespace sf
