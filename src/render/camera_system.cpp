#include "render/camera_system.h"

#include "engine/world.h"
#include "platform/camera.h"
#include "platform/object.h"
#include "render/main_camera.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace sf {

void VirtualCamera::Awake() { World::Of(*this).virtualCameras().push_back(this); }
void VirtualCamera::OnTeardown() { std::erase(World::Of(*this).virtualCameras(), this); }

namespace {

VirtualCamera* SteeringCamera(World& world) {
    for (VirtualCamera* rig : world.virtualCameras())
        if (rig->IsActiveAndEnabled()) return rig;
    return nullptr;
}

// Two incommensurate sines per channel: smooth and never visibly periodic over a shake.
float Wave(double t, float frequency, float phase) {
    const double w = glm::two_pi<double>() * static_cast<double>(frequency);
    const double p = static_cast<double>(phase);
    return static_cast<float>(0.6 * std::sin(w * t + p) + 0.4 * std::sin(w * 2.37 * t + p * 1.7));
}

}  // namespace

NoiseOffset CameraNoiseAt(double timeSeconds, float amplitudeGain, float frequencyGain) {
    if (!(amplitudeGain > 0.0f)) return {};
    const float f = 2.0f * frequencyGain;
    const Vec3 position = Vec3{Wave(timeSeconds, f, 0.0f), Wave(timeSeconds, f * 1.13f, 1.9f),
                               Wave(timeSeconds, f * 0.91f, 4.1f)} *
                          (0.1f * amplitudeGain);
    const Vec3 degrees = Vec3{Wave(timeSeconds, f * 1.07f, 2.6f), Wave(timeSeconds, f * 0.83f, 5.3f),
                              Wave(timeSeconds, f * 1.21f, 0.7f) * 0.5f} *
                         amplitudeGain;
    return {position, EulerDegrees(degrees)};
}

void CameraSystem::LateFrame(float deltaSeconds) {
    Camera* camera = MainCamera(world_);
    VirtualCamera* rig = SteeringCamera(world_);
    if (camera == nullptr || rig == nullptr) return;
    Transform& view = camera->transform();
    if (!hasBase_) {
        basePosition_ = view.Position();
        baseRotation_ = view.Rotation();
        hasBase_ = true;
    }
    // A rig on the camera's own object with nothing to follow holds still (its pose is the shaken one).
    const bool ownObject = &rig->gameObject() == &camera->gameObject();
    Vec3 targetPosition = ownObject ? basePosition_ : rig->transform().Position();
    Quat targetRotation = ownObject ? baseRotation_ : rig->transform().Rotation();
    if (const GameObject* follow = rig->follow.Get()) {
        const Vec3 subject = follow->transform().Position();
        targetPosition = subject + rig->offset;
        targetRotation = LookRotation(subject + rig->lookOffset - targetPosition);
    }
    const float blend = rig->damping > 0.0f ? 1.0f - std::exp(-deltaSeconds / rig->damping) : 1.0f;
    basePosition_ += (targetPosition - basePosition_) * blend;
    baseRotation_ = Nlerp(baseRotation_, targetRotation, blend);

    const float amplitude = shakeEnabled_ ? rig->noise.amplitudeGain : 0.0f;
    const NoiseOffset shake = CameraNoiseAt(world_.clock().now, amplitude, rig->noise.frequencyGain);
    view.SetPositionAndRotation(basePosition_ + baseRotation_ * shake.position,
                                baseRotation_ * shake.rotation);
}

}  // namespace sf
