/*
 * Runs the base hit, then slows the target only if it can walk.
 */
#include "combat/slow_bullet.h"

#include "combat/walkable_enemy.h"

namespace sf {

void SlowBullet::Attack() {
    Bullet::Attack();
    if (auto* walker = dynamic_cast<WalkableEnemy*>(target.Get()))
        walker->SetSlowTime(slowTime, slowModifier);
}

}  // namespace sf
