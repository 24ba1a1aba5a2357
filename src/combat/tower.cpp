/*
 * Turns the heads in the horizontal plane and lets the kickback level decay with each physics
 * step.
 */
#include "combat/tower.h"

#include "platform/clock.h"
#include "platform/object.h"

#include <algorithm>

namespace sf {

void Tower::RotateToTarget(Vec3 target, bool isNeedLerp) {
    // The clamp stops a long step from turning past the target; 6 x 0.02 s gives 0.12 of the way.
    const float t = std::clamp(speedRotateHead * Clock::FixedDeltaTime(), 0.0f, 1.0f);
    for (const auto& head : towerHeads) {
        if (!head) continue;
        Transform& turning = head->transform();
        const Vec3 position = turning.Position();
        const Quat aim = LookRotation(Vec3{target.x - position.x, 0.0f, target.z - position.z}, kUp);
        turning.SetRotation(isNeedLerp ? Nlerp(turning.Rotation(), aim, t) : aim);
    }
}

void Tower::PhysicsTick(float stepSeconds) {
    if (fireKickback > 0.0f) fireKickback -= stepSeconds * maxKickbackAngle;
}

}  // namespace sf
