/*
 * Asks the camera rig each frame to hold a box around the headquarters and the enemies near it, or
 * to let go. A scan of the surroundings or a strike on the keep renews a timestamp, and the hold
 * lasts until that is older than the linger time.
 */
#include "ui/fight_camera.h"

#include "combat/player_base.h"
#include "combat/walkable_enemy.h"
#include "core/game_vault_manager.h"
#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/scene.h"

#include <algorithm>

namespace sf {

void FightCamera::Start() {
    if (!playerBase) playerBase = FindObjectOfType<PlayerBase>();
}

void FightCamera::Tick(float) {
    VirtualCamera* camera = rig.Get();
    if (camera == nullptr) return;
    const PlayerBase* keep = playerBase.Get();
    if (keep == nullptr || (vaultManager != nullptr && !vaultManager->IsPlayerBaseAlive())) {
        camera->ClearHold();
        return;
    }
    const Vec3 centre = keep->transform().Position();
    // The box starts as the keep alone and only grows: a keep at the origin gives x from -2.5 to
    // 2.5 by default, and an enemy at x = 10 stretches that to 10.
    VirtualCamera::Region region{centre - Vec3{keepExtent.x, 0.0f, keepExtent.z},
                                 centre + Vec3{keepExtent.x, keepExtent.y, keepExtent.z}};
    const auto near = threats_.Scan(centre, watchRadius, enemyMask);
    for (const WalkableEnemy* enemy : near) {
        const Vec3 at = enemy->transform().Position();
        region.min = glm::min(region.min, at);
        region.max = glm::max(region.max, at + Vec3{0.0f, 2.0f, 0.0f});
    }
    const double now = Clock::Now();
    if (!near.empty() || keep->IsAttack()) lastThreatTime_ = now;
    if (now - lastThreatTime_ <= static_cast<double>(lingerSeconds))
        camera->HoldInView(region);
    else
        camera->ClearHold();
}

}  // namespace sf
