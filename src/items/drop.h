#pragma once
#include "platform/fields.h"
#include "platform/object.h"
#include "platform/ref.h"
#include "platform/tween.h"

#include <optional>

namespace sf {

class Collider;
class DropInfo;
class Rigidbody;
class Storable;

/// One physical copy of one item. It lies where it was made, hovers after a delay, and once a receiver
/// claims it, rises, flies to the receiver and hands over exactly one unit through AddToStore.
///
/// How a handed copy looks on its way can differ from where it flies: after ShowFlightFrom its `model` (the
/// drawn child) travels a high arc from the giver's stack into the receiver, timed to land as the copy
/// does, while the copy itself keeps its short straight flight, so what arrives, and when, stays the same.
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
                          Field{"deltaYOnPlayerTarget", &Drop::deltaYOnPlayerTarget},
                          Field{"model", &Drop::model}, Field{"arcHeight", &Drop::arcHeight});
    }

    const DropInfo* GetDropInfo() const { return dropInfo; }

    /// Claims the copy for `newTarget`; `isBuild` (a deposit point) only picks the rise height. The receiver
    /// is taken on when the rise ends.
    void SetTarget(Storable& newTarget, bool isBuild);
    /// The body stops falling and the copy can no longer be found by pickups.
    void RemovePhysics();
    /// Drawing only, after SetTarget: the model leaves from `from` (world) and arcs into the receiver.
    void ShowFlightFrom(Vec3 from);

    void Start() override;
    void Tick(float deltaSeconds) override;

private:
    void KillMotion();
    /// The rise and the straight flight; false once the copy has arrived.
    bool Fly(float deltaSeconds);
    void PlaceModelOnArc();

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
    Ref<GameObject> model;
    /// How far the drawn arc of a handed copy rises above the higher of its two ends.
    float arcHeight = 1.5f;

    Ref<Storable> targetPlayer;
    double startTime = 0.0;
    bool isFlying = false;
    TweenHandle animationSequence;

    struct Arc {
        Vec3 from{0.0f};
        double start = 0.0;
        float seconds = 0.0f;
    };
    Ref<Storable> claimant_;  // from SetTarget on; targetPlayer only once the rise ends
    std::optional<Arc> arc_;
};

}  // namespace sf
