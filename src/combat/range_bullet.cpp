/*
 * Spreads a bullet's hit to its surroundings: the base attack runs first, then a sphere query
 * around the bullet finds the others.
 */
#include "combat/range_bullet.h"

#include "combat/enemy.h"
#include "platform/physics.h"

namespace sf {

void RangeBullet::Attack() {
    Bullet::Attack();
    const int count = Physics::OverlapSphere(transform().Position(), damageRange, attackCheck,
                                             LayerMask::FromNames({"Enemy"}));
    const GameObject* targetObject = target ? &target->gameObject() : nullptr;
    for (int i = 0; i < count; ++i) {
        GameObject& object = attackCheck[static_cast<std::size_t>(i)]->gameObject();
        // Bullet::Attack has already handled the target, so the splash passes over it.
        if (&object == targetObject) continue;
        if (auto* enemy = object.GetComponent<Enemy>()) enemy->AddDamage(damage);
    }
}

}  // namespace sf
