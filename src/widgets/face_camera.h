#pragma once

namespace sf {

class Camera;
class Transform;

/// Turns `target` to face the same way as `camera` (world-space bars, canvases and labels stay readable).
/// Without a camera it is left as it is.
void FaceCameraDirection(Transform& target, const Camera* camera);

}  // namespace sf
