#include "platform/render.h"

#include <glm/gtc/matrix_transform.hpp>

namespace sf {

Mat4 ViewMatrix(const CameraView& camera) {
    // The world is left-handed and the camera looks along +z; OpenGL's eye space looks down -z, so the
    // camera's inverse pose is followed by a mirror in z.
    const Mat4 inversePose =
        glm::mat4_cast(glm::conjugate(camera.rotation)) * glm::translate(Mat4{1.0f}, -camera.position);
    return glm::scale(Mat4{1.0f}, Vec3{1.0f, 1.0f, -1.0f}) * inversePose;
}

Mat4 ProjectionMatrix(const CameraView& camera, float aspect) {
    return glm::perspective(glm::radians(camera.verticalFovDegrees), aspect, camera.nearPlane,
                            camera.farPlane);
}

std::optional<Vec2> WorldToScreen(const CameraView& camera, Vec2 viewportPx, Vec3 world) {
    if (viewportPx.x <= 0.0f || viewportPx.y <= 0.0f) return std::nullopt;
    const Vec4 clip =
        ProjectionMatrix(camera, viewportPx.x / viewportPx.y) * ViewMatrix(camera) * Vec4{world, 1.0f};
    // w is the distance in front of the camera; z outside [-w, w] is nearer than the near plane or beyond
    // the far one.
    if (clip.w <= 0.0f || clip.z < -clip.w || clip.z > clip.w) return std::nullopt;
    const Vec2 ndc = Vec2{clip.x, clip.y} / clip.w;
    return Vec2{(ndc.x + 1.0f) * 0.5f * viewportPx.x, (1.0f - ndc.y) * 0.5f * viewportPx.y};
}

}  // namespace sf
