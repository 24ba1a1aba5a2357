/*
 * Looks along the camera's own forward axis rather than at its position, so targets turn alike
 * wherever they stand.
 */
#include "widgets/face_camera.h"

#include "platform/camera.h"
#include "platform/object.h"

namespace sf {

void FaceCameraDirection(Transform& target, const Camera* camera) {
    if (camera == nullptr) return;
    const Quat rotation = camera->transform().Rotation();
    target.LookAt(target.Position() + rotation * kForward, rotation * kUp);
}

}  // namespace sf
