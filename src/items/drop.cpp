/*
 * Moves an item copy from lying still to hovering, and then on to its receiver. Tick begins the
 * hover once the delay since Start is over; SetTarget stops that motion and plays a rise, whose
 * completion fills in targetPlayer. From then on Tick moves the object itself. Tweens and Tick
 * write the same transform, so KillMotion runs before one takes over from the other.
 */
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
    if (!targetPlayer && !isFlying && Clock::Now() > startTime + static_cast<double>(delayBetweenFly)) {
        isFlying = true;
        if (rigidbody) rigidbody->isKinematic = true;
        Tween::Rotate(transform(), Vec3{0.0f}, timeToUp);
        Tween::MoveY(transform(), startFlyY, timeToUp)
            .SetRelative()
            .SetEase(Ease::OutBack)
            .OnComplete([this] {
                // The two relative moves cancel out, so the repeated hover does not drift in
                // height.
                animationSequence = Tween::Sequence()
                                        .Append(Tween::MoveY(transform(), deltaFlyY, 2.0f).SetRelative())
                                        .Append(Tween::MoveY(transform(), -deltaFlyY, 2.0f).SetRelative())
                                        .SetLoops(-1);
                Tween::Rotate(transform(), Vec3{0.0f, 360.0f, 0.0f}, 4.0f).SetRelative().SetLoops(-1);
            });
    }

    Storable* receiver = targetPlayer.Get();
    if (receiver == nullptr) return;
    KillMotion();
    const Vec3 toReceiver = receiver->transform().Position() - transform().Position();
    const float distance = glm::length(toReceiver);
    if (distance <= removeDistance) {
        receiver->AddToStore(dropInfo);
        Destroy(gameObject());
        return;
    }
    // A step never passes the receiver: at a low frame rate one frame's flight can be longer than twice
    // removeDistance, and a copy stepping past would swing around the receiver without ever arriving.
    const Vec3 direction = distance > 1e-5f ? toReceiver / distance : Vec3{0.0f};
    // At speed 12, a frame of 0.1 allows 1.2 units; with 0.8 left the step is 0.8.
    const float step = std::min(deltaSeconds * moveSpeed, distance);
    transform().SetPosition(transform().Position() + direction * step);
}

void Drop::SetTarget(Storable& newTarget, bool isBuild) {
    // The callback runs after this call has returned, so it captures a Ref by value rather than
    // the reference parameter.
    Ref<Storable> claimant = newTarget;
    RemovePhysics();
    KillMotion();
    Tween::MoveY(transform(), isBuild ? deltaYOnBuildTarget : deltaYOnPlayerTarget, timeToUp)
        .SetRelative()
        .OnComplete([this, claimant] { targetPlayer = claimant; });
}

void Drop::RemovePhysics() {
    if (rigidbody) rigidbody->isKinematic = true;
    if (collider) collider->SetEnabled(false);
}

}  // namespace sf
