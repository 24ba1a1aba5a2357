#include "platform/camera.h"

#include "engine/current_world.h"
#include "engine/world.h"
#include "platform/object.h"
#include "render/main_camera.h"

#include <algorithm>

namespace sf {

void Camera::Awake() { World::Of(*this).cameras().push_back(this); }
void Camera::OnTeardown() { std::erase(World::Of(*this).cameras(), this); }

// Game code asks with no world at hand: the current one's.
Camera* Camera::Main() { return MainCamera(detail::CurrentWorld()); }

Camera* MainCamera(World& world) {
    for (Camera* camera : world.cameras())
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
