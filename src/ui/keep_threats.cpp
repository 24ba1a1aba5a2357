/*
 * Lists the walking enemies around a point, one entry for each collider hit.
 */
#include "ui/keep_threats.h"

#include "combat/walkable_enemy.h"
#include "platform/physics.h"

namespace sf {

std::span<WalkableEnemy* const> KeepThreats::Scan(Vec3 centre, float radius, LayerMask enemyLayers) {
    const int count = Physics::OverlapSphere(centre, radius, hits_, enemyLayers);
    std::size_t found = 0;
    for (int i = 0; i < count; ++i)
        if (auto* enemy = hits_[static_cast<std::size_t>(i)]->gameObject().GetComponent<WalkableEnemy>())
            found_[found++] = enemy;
    // The span views found_, so the next Scan on this object overwrites its entries.
    return {found_.data(), found};
}

}  // namespace sf
