#include "platform/animator.h"

#include "engine/figure_culling.h"
#include "engine/prefetch.h"
#include "engine/world.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace sf {

namespace {
constexpr std::string_view kIsRun = "IsRun";
constexpr std::string_view kIsDeath = "IsDeath";
constexpr std::string_view kAttack = "Attack";
constexpr std::string_view kRecovery = "Recovery";

constexpr float kTwoPi = glm::two_pi<float>();
// Where in the swing the arm is highest and the barrel furthest back: a quick strike, a slower return.
constexpr float kArmPeak = 0.3f;
constexpr float kBarrelPeak = 0.1f;

// Stops exactly at the target: from 0.95 towards 1 with a step of 0.1 it returns 1. The step must
// not be negative, or the value would move away.
float MoveTowards(float value, float target, float maxStep) {
    return value < target ? std::min(value + maxStep, target) : std::max(value - maxStep, target);
}

// The slope is 0 at both ends, so blends start and stop gently: 0.25 gives about 0.156, 0.5 gives
// 0.5.
float SmoothStep(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

// 0 at both ends of a swing, 1 at `peak` (a fraction of the swing), smooth on both sides.
float SwingShape(float fraction, float peak) {
    // With a peak of 0.3, the fractions 0.15 and 0.65 both lie halfway along their side and give
    // 0.5.
    if (fraction <= 0.0f || fraction >= 1.0f) return 0.0f;
    return fraction < peak ? SmoothStep(fraction / peak) : SmoothStep((1.0f - fraction) / (1.0f - peak));
}

Quat AboutX(float degrees) { return glm::angleAxis(glm::radians(degrees), kRight); }
}  // namespace

bool Animator::HasParameter(std::string_view name) {
    return name == kIsRun || name == kIsDeath || name == kAttack || name == kRecovery;
}

// A name that is not one of the two flags is ignored without notice, a trigger's name included.
void Animator::SetBool(std::string_view name, bool value) {
    if (name == kIsRun)
        isRun_ = value;
    else if (name == kIsDeath)
        isDeath_ = value;
}

bool Animator::GetBool(std::string_view name) const {
    if (name == kIsRun) return isRun_;
    if (name == kIsDeath) return isDeath_;
    return false;
}

void Animator::SetTrigger(std::string_view name) {
    if (name == kAttack)
        attackWaiting_ = true;
    else if (name == kRecovery)
        recoveryWaiting_ = true;
}

void Animator::ResetTrigger(std::string_view name) {
    if (name == kAttack)
        attackWaiting_ = false;
    else if (name == kRecovery)
        recoveryWaiting_ = false;
}

GameObject* Animator::PartObject(Part part) const {
    switch (part) {
        case kBody: return body.Get();
        case kHead: return head.Get();
        case kLeftArm: return leftArm.Get();
        case kRightArm: return rightArm.Get();
        case kLeftLeg: return leftLeg.Get();
        case kRightLeg: return rightLeg.Get();
        case kBarrel: return barrel.Get();
        case kPartCount: break;
    }
    return nullptr;
}

void Animator::Start() {
    // A copy of a figure that waits for the camera in this frame is not among those waiting.
    deferred_ = false;
    // A copy of a figure already under way keeps its rest pose: its parts hold a pose, or none if it was off
    // screen, not the rest.
    if (started_) return;
    started_ = true;
    for (int i = 0; i < kPartCount; ++i)
        if (GameObject* part = PartObject(static_cast<Part>(i)))
            rest_[i] = {part->transform().LocalPosition(), part->transform().LocalRotation()};
}

void Animator::Tick(float deltaSeconds) {
    UseParameters();
    Advance(deltaSeconds);
    if (MayShow())
        ApplyPose();
    else
        World::Of(*this).figureCulling().Defer(*this);
}

void Animator::OnTeardown() { World::Of(*this).figureCulling().Forget(*this); }

bool Animator::MayShow() const {
    if (!(offScreenRadius > 0.0f)) return true;
    const World& world = World::Of(*this);
    const FigureCulling& culling = world.figureCulling();
    if (!culling.HasView(world.clock().frames)) return true;
    const Vec3 scale = glm::abs(transform().LossyScale());
    return culling.MayShow(transform().Position(), offScreenRadius * std::max({scale.x, scale.y, scale.z}));
}

void Animator::PoseIfShown() const {
    if (MayShow()) ApplyPose();
}

// Clearing the death flag does not raise the figure: that takes a Recovery trigger while the flag
// is off. The trigger is used up either way, so one that comes while the flag is still on has no
// later effect. Attacks asked for while down are dropped, not saved for later.
void Animator::UseParameters() {
    if (isDeath_) down_ = true;
    if (recoveryWaiting_) {
        if (down_ && !isDeath_) down_ = false;
        recoveryWaiting_ = false;
    }
    if (down_) attackWaiting_ = false;
}

void Animator::Advance(float dt) {
    // blendSpeed is weight per second: at 5 and a frame of 0.02 s the step is 0.1, so a full blend
    // takes ten frames.
    const float blendStep = std::max(blendSpeed, 0.0f) * dt;
    runWeight_ = MoveTowards(runWeight_, isRun_ && !down_ ? 1.0f : 0.0f, blendStep);
    downWeight_ = MoveTowards(downWeight_, down_ ? 1.0f : 0.0f, blendStep);
    // A stride that fades out completely starts again from the same foot, so runs look alike.
    stridePhase_ = runWeight_ > 0.0f ? std::fmod(stridePhase_ + kTwoPi * strideRate * dt, kTwoPi) : 0.0f;

    // A negative value means no swing. The end is tested before the trigger, so an attack that
    // waited through one swing can start the next in the same frame.
    if (swingSeconds_ >= 0.0f) {
        swingSeconds_ += dt;
        if (swingSeconds_ >= attackDuration) swingSeconds_ = -1.0f;
    }
    if (attackWaiting_ && swingSeconds_ < 0.0f) {
        attackWaiting_ = false;
        swingSeconds_ = 0.0f;
    }
}

void Animator::TipForward(const PartTransforms& parts, Part part, float degrees) const {
    if (Transform* transform = parts[part])
        transform->SetLocalRotation(rest_[part].rotation * AboutX(degrees));
}

// Arms and legs hang below their pivots, so swinging them forward turns them the other way about x.
void Animator::SwingForward(const PartTransforms& parts, Part part, float degrees) const {
    TipForward(parts, part, -degrees);
}

void Animator::ApplyPose() const {
    PartTransforms parts{};
    for (int i = 0; i < kPartCount; ++i)
        if (GameObject* object = PartObject(static_cast<Part>(i))) parts[i] = &object->transform();
    // In a crowd the parts are rarely in the cache: ask for all of them at once rather than wait for each.
    for (const Transform* part : parts)
        if (part != nullptr) Prefetch(part);

    const float lying = SmoothStep(downWeight_);
    const float run = runWeight_ * (1.0f - lying);
    const float stride = std::sin(stridePhase_);
    const bool swinging = swingSeconds_ >= 0.0f && attackDuration > 0.0f;
    const float swing = swinging ? swingSeconds_ / attackDuration : 0.0f;
    const float arm = SwingShape(swing, kArmPeak);

    if (Transform* torso = parts[kBody]) {
        const float lift = bodyBob * run * stride * stride - deathDrop * lying;
        torso->SetLocalPosition(rest_[kBody].position + kUp * lift);
    }
    TipForward(parts, kBody, bodyLean * run + deathAngle * lying);
    TipForward(parts, kHead, headNod * run * std::sin(2.0f * stridePhase_));
    SwingForward(parts, kLeftLeg, legSwing * run * stride);
    SwingForward(parts, kRightLeg, -legSwing * run * stride);
    SwingForward(parts, kLeftArm, -armSwing * run * stride);
    SwingForward(parts, kRightArm, armSwing * run * stride * (1.0f - arm) + attackSwing * arm);

    if (Transform* muzzle = parts[kBarrel]) {
        const Vec3 back = rest_[kBarrel].rotation * -kForward;
        const float recoil = barrelRecoil * SwingShape(swing, kBarrelPeak);
        muzzle->SetLocalPosition(rest_[kBarrel].position + back * recoil);
    }
}

}  // namespace sf
