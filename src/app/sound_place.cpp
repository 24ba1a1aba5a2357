#include "app/sound_place.h"

#include "platform/render.h"

#include <algorithm>
#include <optional>

namespace sf {
namespace {
// A phone held upright; only the ratio matters.
constexpr Vec2 kPortrait{9.0f, 16.0f};
// Nearer than this to the focus a sound is as loud as at the focus; this far away it is as faint as it gets.
constexpr float kNear = 5.0f;
constexpr float kFar = 40.0f;
// The ground the camera looks down at.
constexpr float kGroundHeight = 0.0f;

Vec3 Focus(const CameraView& camera) {
    const Vec3 forward = camera.rotation * kForward;
    // A camera that does not look down listens where it stands.
    if (forward.y > -0.05f) return camera.position;
    return camera.position + forward * ((kGroundHeight - camera.position.y) / forward.y);
}
}  // namespace

SoundPlace PlaceOf(const CameraView& camera, Vec3 where) {
    SoundPlace place;
    if (const std::optional<Vec2> screen = WorldToScreen(camera, kPortrait, where))
        place.pan = std::clamp(screen->x / kPortrait.x * 2.0f - 1.0f, -1.0f, 1.0f);
    const float away = glm::length(where - Focus(camera));
    place.distance = std::clamp((away - kNear) / (kFar - kNear), 0.0f, 1.0f);
    return place;
}

}  // namespace sf
