#pragma once
#include "engine/subsystem.h"
#include "platform/math.h"

namespace sf {

class World;

/// Moves the main camera to where the steering VirtualCamera puts it, after tweens and before rendering,
/// every frame (windowed or headless). Register once with World::AddSubsystem of the world it is made for.
class CameraSystem : public Subsystem {
public:
    explicit CameraSystem(World& world) : world_(world) {}
    void LateFrame(float deltaSeconds) override;
    void SceneLoaded() override { hasBase_ = false; }
    /// Off, the rigs' noise is left out (the player's camera-shake setting); the follow is unchanged.
    void SetShakeEnabled(bool enabled) { shakeEnabled_ = enabled; }

private:
    World& world_;
    // The pose before noise: damping eases from here, so the shake never feeds back into the follow.
    Vec3 basePosition_{0.0f};
    Quat baseRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool hasBase_ = false;
    bool shakeEnabled_ = true;
};

/// Offset of the view by a virtual camera's noise at `timeSeconds`: smooth, zero at amplitude 0, at most
/// about amplitude x 0.1 world units and amplitude degrees. Deterministic in time, so headless runs agree.
struct NoiseOffset {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};
NoiseOffset CameraNoiseAt(double timeSeconds, float amplitudeGain, float frequencyGain);

}  // namespace sf
