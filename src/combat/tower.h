#pragma once
#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/object_memory.h"
#include "platform/ref.h"

#include <vector>

namespace sf {

/// A tower's model as the turret sees it: the firing range and the heads that turn toward a target.
/// Sits on the tower's root next to the GunTower that fires.
class Tower : public Component {
public:
    static constexpr auto Fields() {
        return sf::Fields(Field{"radius", &Tower::radius}, Field{"speedRotateHead", &Tower::speedRotateHead},
                          Field{"towerHeads", &Tower::towerHeads},
                          Field{"maxKickbackAngle", &Tower::maxKickbackAngle});
    }

    /// Firing range, measured from the turret's root; used both to find a target and to hold it.
    float Radius() const { return radius; }
    /// Turns every head about the vertical axis toward `target` (height differences never tilt them): with
    /// `isNeedLerp` by the fraction speedRotateHead x step of the way, otherwise all the way at once.
    void RotateToTarget(Vec3 target, bool isNeedLerp);
    /// Raises the kickback level to 1; it falls back by maxKickbackAngle per second.
    void SetKickback() { fireKickback = 1.0f; }
    float FireKickback() const { return fireKickback; }

    void PhysicsTick(float stepSeconds) override;

private:
    float radius = 8.0f;
    float speedRotateHead = 6.0f;
    PooledList<Ref<GameObject>> towerHeads;
    float maxKickbackAngle = 4.0f;

    float fireKickback = 0.0f;
};

}  // namespace sf
