#include "items/drop.h"

#include "items/storable.h"
#include "platform/clock.h"
#include "platform/physics.h"
#include "platform/scene.h"

#include <algorithm>

namespace sf {

void Drop::Start() {
    startTime = Clock::Now();
    isFlying = false;
}

void Drop::KillMotion() {
    Tween::KillTweens(transform());
    if (animationSequence) Tween::Kill(animationSequence);
}

void Drop::Tick(float deltaSeconds) {
    if (Fly(deltaSeconds) && arc_) PlaceModelOnArc();
}

bool Drop::Fly(float deltaSeconds) {
    if (!targetPlayer && !isFlying && Clock::Now() > startTime + static_cast<double>(delayBetweenFly)) {
        isFlying = true;
        if (rigidbody) rigidbody->isKinematic = true;
        Tween::Rotate(transform(), Vec3{0.0f}, timeToUp);
        Tween::MoveY(transform(), startFlyY, timeToUp)
            .SetRelative()
            .SetEase(Ease::OutBack)
            .OnComplete([this] {
                animationSequence = Tween::Sequence()
                                        .Append(Tween::MoveY(transform(), deltaFlyY, 2.0f).SetRelative())
                                        .Append(Tween::MoveY(transform(), -deltaFlyY, 2.0f).SetRelative())
                                        .SetLoops(-1);
                Tween::Rotate(transform(), Vec3{0.0f, 360.0f, 0.0f}, 4.0f).SetRelative().SetLoops(-1);
            });
    }

    Storable* receiver = targetPlayer.Get();
    if (receiver == nullptr) return true;
    KillMotion();
    const Vec3 toReceiver = receiver->transform().Position() - transform().Position();
    const float distance = glm::length(toReceiver);
    if (distance <= removeDistance) {
        receiver->AddToStore(dropInfo);
        Destroy(gameObject());
        return false;
    }
    // A step never passes the receiver: at a low frame rate one frame's flight can be longer than twice
    // removeDistance, and a copy stepping past would swing around the receiver without ever arriving.
    const Vec3 direction = distance > 1e-5f ? toReceiver / distance : Vec3{0.0f};
    const float step = std::min(deltaSeconds * moveSpeed, distance);
    transform().SetPosition(transform().Position() + direction * step);
    return true;
}

void Drop::SetTarget(Storable& newTarget, bool isBuild) {
    claimant_ = newTarget;
    RemovePhysics();
    KillMotion();
    // The rise reads the claimant back from the copy rather than keeping its own: a handler of this alone
    // fits the tween's callback without memory of its own, and a later claim kills this rise first.
    Tween::MoveY(transform(), isBuild ? deltaYOnBuildTarget : deltaYOnPlayerTarget, timeToUp)
        .SetRelative()
        .OnComplete([this] { targetPlayer = claimant_; });
}

void Drop::ShowFlightFrom(Vec3 from) {
    const Storable* receiver = claimant_.Get();
    if (!model || receiver == nullptr) return;
    // As long as the straight flight takes: the rise, then the way from its top to the receiver.
    const Vec3 top = transform().Position() + Vec3{0.0f, deltaYOnBuildTarget, 0.0f};
    const float way = glm::length(receiver->transform().Position() - top);
    arc_ = Arc{from, Clock::Now(), timeToUp + (moveSpeed > 0.0f ? way / moveSpeed : 0.0f)};
    PlaceModelOnArc();
}

void Drop::PlaceModelOnArc() {
    const Storable* receiver = claimant_.Get();
    if (!model || receiver == nullptr) return;
    const Vec3 from = arc_->from;
    const Vec3 to = receiver->transform().Position();
    const float elapsed = static_cast<float>(Clock::Now() - arc_->start);
    const float t = arc_->seconds > 0.0f ? std::clamp(elapsed / arc_->seconds, 0.0f, 1.0f) : 1.0f;
    // A quadratic curve peaks halfway at a quarter of each end plus half its middle control point: the
    // control point is set so that the peak lies arcHeight above the higher end.
    const float peak = std::max(from.y, to.y) + arcHeight;
    Vec3 control = (from + to) * 0.5f;
    control.y = 2.0f * peak - (from.y + to.y) * 0.5f;
    const float s = 1.0f - t;
    model->transform().SetPosition(s * s * from + 2.0f * s * t * control + t * t * to);
}

void Drop::RemovePhysics() {
    if (rigidbody) rigidbody->isKinematic = true;
    if (collider) collider->SetEnabled(false);
}

}  // namespace sf
