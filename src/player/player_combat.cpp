// Swinging at what is in reach and in front, picking up loose drops, taking damage, dying and respawning.
#include "economy/resource.h"
#include "items/drop.h"
#include "items/one_shot_effect.h"
#include "platform/animator.h"
#include "platform/clock.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "platform/ui_widgets.h"
#include "player/player_move_controller.h"
#include "player/strikeable.h"

#include <algorithm>
#include <cmath>

namespace sf {

// Switches each weapon object on or off by its type, so showing one type hides the others. A type
// with no entry leaves the hands empty.
void PlayerMoveController::ShowWeapons(PlayerWeaponType type) {
    for (const PlayerWeapon& weapon : weapons)
        if (weapon.WeaponObject) weapon.WeaponObject->SetActive(weapon.Type == type);
}

void PlayerMoveController::HideWeapons() {
    for (const PlayerWeapon& weapon : weapons)
        if (weapon.WeaponObject) weapon.WeaponObject->SetActive(false);
}

// Only starts swings. The harvest or damage lands later in ResourceDelay or EnemyDelay, and their
// handles count as a swing in progress until those routines clear them.
void PlayerMoveController::SwingScan() {
    const Vec3 position = transform().Position();
    const int n = Physics::OverlapSphere(position, collectDistance, attackCheck, collectableMask);
    const bool swinging = static_cast<bool>(resourceDelayCoroutine) || static_cast<bool>(enemyDelayCoroutine);
    // While something is in reach but the cooldown still runs, neither branch is taken, so the
    // weapon shown last stays in hand.
    if (n > 0 && Clock::Now() > lastCollectTime + static_cast<double>(collectDelay)) {
        if (swinging) return;
        for (int i = 0; i < n; ++i) {
            GameObject& target = attackCheck[static_cast<std::size_t>(i)]->gameObject();
            Resource* resource = target.GetComponent<Resource>();
            Strikeable* enemy = target.GetComponent<Strikeable>();
            // The weapon is chosen before the readiness and angle tests, so it is drawn even for a
            // target behind the player. With several targets in reach, the last one in the buffer
            // decides.
            if (resource != nullptr) ShowWeapons(resource->WeaponType());
            if (enemy != nullptr) ShowWeapons(PlayerWeaponType::Sword);
            if (enemy == nullptr && (resource == nullptr || !resource->IsCanCollect())) continue;

            Vec3 direction = target.transform().Position() - position;
            direction.y = 0.0f;
            // A target exactly at the player's position has no direction, and normalizing it would
            // give NaN. The zero vector yields a dot product of 0, read as 90 degrees, which is
            // outside the default 70.
            direction = glm::length(direction) > 1e-5f ? glm::normalize(direction) : Vec3{0.0f};
            // Rounding can push the dot product of two unit vectors just past 1, where acos
            // returns NaN and a target dead ahead would fail the angle test.
            const float cosine = std::clamp(glm::dot(direction, transform().Forward()), -1.0f, 1.0f);
            const float angle = std::acos(cosine) * 57.29578f;
            // The angle counts to either side of forward, so 70 covers an arc of 140 degrees.
            if (angle < attackAngle) {
                if (animator) animator->SetTrigger("Attack");
                lastCollectTime = Clock::Now();
                if (resource != nullptr)
                    resourceDelayCoroutine = StartRoutine(ResourceDelay(Ref<Resource>(resource)));
                if (enemy != nullptr)
                    enemyDelayCoroutine = StartRoutine(EnemyDelay(Ref<GameObject>(&target)));
            }
        }
    } else if (n == 0 && !swinging) {
        HideWeapons();
    }
}

Routine PlayerMoveController::ResourceDelay(Ref<Resource> resource) {
    co_await WaitForSeconds{delayBeforeAttack};
    if (resource) {
        resource->SetCollected();
        Services::Haptic().Vibrate(10);
        if (const Drop* pattern = resource->GetDrop())
            Instantiate(*pattern, resource->transform().Position(), Random::Rotation());
    }
    // The second wait keeps the handle set after the blow, which holds SwingScan back. With the
    // default 0.25 the harvest comes at 0.25 s and the next swing is possible from 0.5 s.
    co_await WaitForSeconds{delayBeforeAttack};
    resourceDelayCoroutine = {};
}

Routine PlayerMoveController::EnemyDelay(Ref<GameObject> enemyObject) {
    co_await WaitForSeconds{delayBeforeAttack};
    if (enemyObject) {
        if (Strikeable* enemy = enemyObject->GetComponent<Strikeable>()) {
            Services::Haptic().Vibrate(10);
            enemy->AddDamage(damage);
            if (enemyDamagePrefab)
                SpawnOneShot(*enemyDamagePrefab, enemyObject->transform().Position(), kIdentity);
        }
    }
    co_await WaitForSeconds{delayBeforeAttack};
    enemyDelayCoroutine = {};
}

void PlayerMoveController::RegenerateHp() {
    // Tick skips this while the player cannot move, so a dead character does not heal. With the
    // defaults it gains 5 points every 2 seconds, and 98 becomes 100, not 103.
    if (currentHp < baseHp && Clock::Now() > lastHpRecoveryTime + static_cast<double>(hpRecoveryTime)) {
        currentHp = std::clamp(currentHp + hpRecoverySpeed, 0.0f, baseHp);
        lastHpRecoveryTime = Clock::Now();
        RefreshHpBar();
    }
}

void PlayerMoveController::PickUpDrop() {
    // The buffer has one slot, so at most one loose drop is picked up per call.
    const int n = Physics::OverlapSphere(transform().Position(), collectDropRadius, dropCheck, dropMask);
    if (n < 1) return;
    if (Drop* drop = dropCheck[0]->gameObject().GetComponent<Drop>()) drop->SetTarget(*this, false);
}

void PlayerMoveController::AddDamage(float newDamage) {
    currentHp -= newDamage;
    RefreshHpBar();
    Services::Haptic().Vibrate(10);
    if (currentHp <= 0.0f) {
        if (animator) animator->SetBool("IsDeath", true);
        // Stops both Tick and PhysicsTick until RecoveryPlayer sets it again.
        isCanMove_ = false;
        ++deathCount;
        (void)StartRoutine(RecoveryPlayer());
    }
}

Routine PlayerMoveController::RecoveryPlayer() {
    co_await WaitForSeconds{playerRecoveryDelay};
    if (animator) {
        animator->SetBool("IsDeath", false);
        animator->SetTrigger("Recovery");
    }
    isCanMove_ = true;
    // Restored before RefreshHpBar, which then finds full health and hides the bar.
    currentHp = baseHp;
    RefreshHpBar();
    transform().SetPosition(startPosition);
}

void PlayerMoveController::RefreshHpBar() {
    if (!hpBar) return;
    // The bar gets a fraction, matching the slider's default ends of 0 and 1: 75 of 100 gives
    // 0.75. A last hit that leaves -10 gives -0.1, which the slider shows as empty.
    hpBar->value = currentHp / baseHp;
    hpBar->gameObject().SetActive(currentHp < baseHp);
}

}  // namespace sf
