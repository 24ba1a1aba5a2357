#pragma once
#include "platform/fields.h"
#include "platform/object.h"
#include "platform/ref.h"
#include "platform/tween.h"

namespace sf {

class Collider;
class DropInfo;
class Rigidbody;
class Storable;

/// One physical copy of one item. It lies where it was made, hovers after a delay, and once a receiver
/// claims it, rises, flies to the receiver and hands over exactly one unit through AddToStore.
class Drop : public Component {
public:
    static constexpr auto Fields() {
        return sf::Fields(Field{"removeDistance", &Drop::removeDistance},
                          Field{"moveSpeed", &Drop::moveSpeed}, Field{"dropInfo", &Drop::dropInfo},
                          Field{"collider", &Drop::collider}, Field{"rigidbody", &Drop::rigidbody},
                          Field{"delayBetweenFly", &Drop::delayBetweenFly, kIntervalRange},
                          Field{"startFlyY", &Drop::startFlyY}, Field{"deltaFlyY", &Drop::deltaFlyY},
                          Field{"timeToUp", &Drop::timeToUp},
                          Field{"deltaYOnBuildTarget", &Drop::deltaYOnBuildTarget},
                          Field{"deltaYOnPlayerTarget", &Drop::deltaYOnPlayerTarget});
    }

    const DropInfo* GetDropInfo() const { return dropInfo; }

    /// Claims the copy for `newTarget`; `isBuild` (a deposit point) only picks the rise height. The receiver
    /// is taken on when the rise ends.
    void SetTarget(Storable& newTarget, bool isBuild);
    /// The body stops falling and the copy can no longer be found by pickups.
    void RemovePhysics();

    void Start() override;
    void Tick(float deltaSeconds) override;

private:
    void KillMotion();

    float removeDistance = 0.3f;
    float moveSpeed = 12.0f;
    const DropInfo* dropInfo = nullptr;
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;
    float delayBetweenFly = 1.0f;
    float startFlyY = 0.5f;
    float deltaFlyY = 0.2f;
    float timeToUp = 0.3f;
    float deltaYOnBuildTarget = 1.0f;
    float deltaYOnPlayerTarget = 1.0f;

    Ref<Storable> targetPlayer;
    double startTime = 0.0;
    bool isFlying = false;
    TweenHandle animationSequence;
};

}  // namespace sf
