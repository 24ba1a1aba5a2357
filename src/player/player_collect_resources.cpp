/*
 * Deals the owning player's current damage to a Strikeable as its collider enters the weapon's
 * trigger. Contacts count only while IsCollecting is on and after SetPlayer has linked the owner,
 * which PlayerMoveController::Start does.
 */
#include "player/player_collect_resources.h"

#include "items/one_shot_effect.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "player/player_move_controller.h"
#include "player/strikeable.h"

namespace sf {

void PlayerCollectResources::OnTriggerEnter(Collider& other) {
    if (!IsCollecting || !player) return;
    Strikeable* enemy = other.gameObject().GetComponent<Strikeable>();
    if (enemy == nullptr) return;
    Services::Haptic().Vibrate(10);
    enemy->AddDamage(player->Damage());
    if (enemyDamagePrefab)
        SpawnOneShot(*enemyDamagePrefab, other.ClosestPoint(player->transform().Position()), kIdentity);
}

}  // namespace sf
