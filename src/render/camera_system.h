#pragma once
#include "engine/figure_culling.h"
#include "engine/subsystem.h"
#include "platform/camera.h"
#include "platform/math.h"
#include "render/view_frustum.h"

namespace sf {

class World;

/// Moves the main camera to where the steering VirtualCamera puts it, after tweens and before rendering,
/// every frame (windowed or headless), and then gives the world's figure culling the main camera's view.
/// Register once with World::AddSubsystem of the world it is made for, and end before that world.
class CameraSystem : public Subsystem {
public:
    explicit CameraSystem(World& world) : world_(world) {}
    ~CameraSystem() override;
    CameraSystem(const CameraSystem&) = delete;
    CameraSystem& operator=(const CameraSystem&) = delete;
    void LateFrame(float deltaSeconds) override;
    void SceneLoaded() override { hasBase_ = false; }
    /// Off, the rigs' noise is left out (the player's camera-shake setting); the follow is unchanged.
    void SetShakeEnabled(bool enabled) { shakeEnabled_ = enabled; }
    /// Width over height of the screen the view is framed for (a tall phone, 9:16, until told).
    void SetViewAspect(float aspect) { aspect_ = aspect > 0.0f ? aspect : aspect_; }

private:
    /// The main camera's view framed for the screen, as the figures' animators test it.
    class ShownView final : public FigureCulling::View {
    public:
        bool MayShow(Vec3 centre, float radius) const override { return frustum.MayShow(centre, radius); }
        ViewFrustum frustum{CameraView{}, 1.0f};
    };

    void PlaceCamera(float deltaSeconds);

    World& world_;
    ShownView shown_;
    // Lean of the view's centre from the followed object, and the factor on the rig's offset.
    Vec3 lean_{0.0f};
    float widen_ = 1.0f;
    float aspect_ = 9.0f / 16.0f;
    // The pose before noise: damping eases from here, so the shake never feeds back into the follow.
    Vec3 basePosition_{0.0f};
    Quat baseRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool hasBase_ = false;
    bool shakeEnabled_ = true;
};

/// Offset of the view by a virtual camera's noise at `timeSeconds`: smooth, zero at amplitude 0, at most
/// about amplitude x 0.1 world units and amplitude degrees. Deterministic in time, so headless runs agree.
/// Where a rig looks to hold `held` beside `subject`: the view's centre moved by `lean` and the rig's offset
/// multiplied by `widen`. `fits` is false when the region is too far to share the screen with the subject.
struct Framing {
    Vec3 lean{0.0f};
    float widen = 1.0f;
    bool fits = false;
};
Framing FrameBeside(const VirtualCamera& rig, float verticalFovDegrees, float aspect, Vec3 subject,
                    const VirtualCamera::Region& held);

struct NoiseOffset {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};
NoiseOffset CameraNoiseAt(double timeSeconds, float amplitudeGain, float frequencyGain);

}  // namespace sf
