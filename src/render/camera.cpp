#include "platform/camera.h"

#include "platform/object.h"
#include "platform/scene.h"

namespace sf {

Camera* Camera::Main() {
    Camera* found = nullptr;
    detail::ForEachSceneComponent(
        [](Component& c, void* out) {
            auto* camera = dynamic_cast<Camera*>(&c);
            if (camera == nullptr || !camera->IsActiveAndEnabled()) return true;
            *static_cast<Camera**>(out) = camera;
            return false;
        },
        &found);
    return found;
}

CameraView Camera::View() const {
    return {transform().Position(), transform().Rotation(), verticalFovDegrees, nearPlane, farPlane};
}

std::optional<Vec2> Camera::WorldToScreen(Vec3 world, Vec2 screenPx) const {
    return sf::WorldToScreen(View(), screenPx, world);
}

}  // namespace sf
