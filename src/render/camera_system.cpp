#include "render/camera_system.h"

#include "engine/world.h"
#include "platform/camera.h"
#include "platform/object.h"
#include "platform/render.h"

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
    // The phase is computed in double so that a large running time keeps its fraction. The weights
    // 0.6 and 0.4 sum to 1, which bounds the result to [-1, 1].
    const double w = glm::two_pi<double>() * static_cast<double>(frequency);
    const double p = static_cast<double>(phase);
    return static_cast<float>(0.6 * std::sin(w * t + p) + 0.4 * std::sin(w * 2.37 * t + p * 1.7));
}

// The middle of the screen in normalised device coordinates (y up): clear of the overlay's top band and of
// the thumb at the bottom.
constexpr float kFrameHalfWidth = 0.82f;
constexpr float kFrameTop = 0.45f;
constexpr float kFrameBottom = -0.62f;
// A figure is held by its feet and its head.
constexpr float kFigureHeight = 2.0f;

struct Pose {
    Vec3 position;
    Quat rotation;
};

Pose PoseFor(const VirtualCamera& rig, Vec3 subject, Vec3 lean, float widen) {
    const Vec3 centre = subject + lean;
    const Vec3 position = centre + rig.offset * widen;
    return {position, LookRotation(centre + rig.lookOffset - position)};
}

bool InMiddle(const Mat4& viewProjection, Vec3 point) {
    const glm::vec4 clip = viewProjection * glm::vec4(point, 1.0f);
    if (clip.w <= 0.0f) return false;
    const float x = clip.x / clip.w;
    const float y = clip.y / clip.w;
    return std::abs(x) <= kFrameHalfWidth && y <= kFrameTop && y >= kFrameBottom;
}

class FrameCheck {
public:
    FrameCheck(const VirtualCamera& rig, float fov, float aspect, Vec3 subject)
        : rig_(rig), fov_(fov), aspect_(aspect), subject_(subject) {}

    bool Holds(Vec3 lean, float widen, const VirtualCamera::Region* held) const {
        const Pose pose = PoseFor(rig_, subject_, lean, widen);
        const CameraView view{
            .position = pose.position, .rotation = pose.rotation, .verticalFovDegrees = fov_};
        const Mat4 viewProjection = ProjectionMatrix(view, aspect_) * ViewMatrix(view);
        if (!InMiddle(viewProjection, subject_) ||
            !InMiddle(viewProjection, subject_ + Vec3{0.0f, kFigureHeight, 0.0f}))
            return false;
        if (held == nullptr) return true;
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 point{(corner & 1) != 0 ? held->max.x : held->min.x,
                             (corner & 2) != 0 ? held->max.y : held->min.y,
                             (corner & 4) != 0 ? held->max.z : held->min.z};
            if (!InMiddle(viewProjection, point)) return false;
        }
        return true;
    }

private:
    const VirtualCamera& rig_;
    float fov_;
    float aspect_;
    Vec3 subject_;
};

}  // namespace

Framing FrameBeside(const VirtualCamera& rig, float verticalFovDegrees, float aspect, Vec3 subject,
                    const VirtualCamera::Region& held) {
    const FrameCheck check(rig, verticalFovDegrees, aspect, subject);
    Vec3 toward = (held.min + held.max) * 0.5f - subject;
    toward.y = 0.0f;
    constexpr int kLeanSteps = 10;  // leaning from halfway toward the region back to none
    constexpr float kWidenStep = 0.05f;
    // The least widening that holds both, with the most lean (the subject stays nearest the middle when the
    // view centres between the two).
    for (float widen = 1.0f; widen <= rig.maxWiden + 1e-4f; widen += kWidenStep)
        for (int step = kLeanSteps; step >= 0; --step) {
            const Vec3 lean = toward * (0.5f * static_cast<float>(step) / kLeanSteps);
            if (check.Holds(lean, widen, &held)) return {lean, widen, true};
        }
    // Too far to share the screen: as wide as allowed, leaning toward it as far as the subject stays held
    // (in finer steps: the lean that keeps the subject in the middle is small beside a far region).
    constexpr int kFineSteps = 100;
    for (int step = kFineSteps; step > 0; --step) {
        const Vec3 lean = toward * (0.5f * static_cast<float>(step) / kFineSteps);
        if (check.Holds(lean, rig.maxWiden, nullptr)) return {lean, rig.maxWiden, false};
    }
    return {Vec3{0.0f}, 1.0f, false};
}

NoiseOffset CameraNoiseAt(double timeSeconds, float amplitudeGain, float frequencyGain) {
    // Written as a negated comparison so that NaN also gives no offset.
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

CameraSystem::~CameraSystem() { world_.figureCulling().Withdraw(shown_); }

void CameraSystem::LateFrame(float deltaSeconds) {
    PlaceCamera(deltaSeconds);
    Camera* camera = world_.MainCamera();
    if (camera != nullptr) shown_.frustum = ViewFrustum(camera->View(), aspect_);
    world_.figureCulling().Place(camera != nullptr ? &shown_ : nullptr, world_.clock().frames);
}

void CameraSystem::PlaceCamera(float deltaSeconds) {
    Camera* camera = world_.MainCamera();
    VirtualCamera* rig = SteeringCamera(world_);
    if (camera == nullptr || rig == nullptr) return;
    Transform& view = camera->transform();
    if (!hasBase_) {
        basePosition_ = view.Position();
        baseRotation_ = view.Rotation();
        lean_ = Vec3{0.0f};
        widen_ = 1.0f;
        hasBase_ = true;
    }
    // A rig on the camera's own object with nothing to follow holds still (its pose is the shaken one).
    const bool ownObject = &rig->gameObject() == &camera->gameObject();
    Vec3 targetPosition = ownObject ? basePosition_ : rig->transform().Position();
    Quat targetRotation = ownObject ? baseRotation_ : rig->transform().Rotation();
    if (const GameObject* follow = rig->follow.Get()) {
        const Vec3 subject = follow->transform().Position();
        Framing framing;
        if (rig->Held())
            framing = FrameBeside(*rig, camera->verticalFovDegrees, aspect_, subject, *rig->Held());
        const float ease = rig->framingEase > 0.0f ? 1.0f - std::exp(-deltaSeconds / rig->framingEase) : 1.0f;
        lean_ += (framing.lean - lean_) * ease;
        widen_ += (framing.widen - widen_) * ease;
        const Pose pose = PoseFor(*rig, subject, lean_, widen_);
        targetPosition = pose.position;
        targetRotation = pose.rotation;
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
