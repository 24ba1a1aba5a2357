/*
 * Runs a turret from its physics step: a held target is checked for range, turned toward and fired
 * at, and a new one is searched for once the attack delay has passed. Both paths share
 * lastShotTime, so dropping a target does not shorten the wait. Firing hands the enemy and the
 * damage to a new bullet, which does the rest.
 */
#include "combat/turret.h"

#include "combat/bullet.h"
#include "combat/tower.h"
#include "combat/walkable_enemy.h"
#include "platform/animator.h"
#include "platform/clock.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/scene.h"

#include <limits>

namespace sf {

void GunTower::PhysicsTick(float /*stepSeconds*/) {
    if (!tower) return;
    const double now = Clock::Now();
    const Vec3 position = transform().Position();
    if (WalkableEnemy* held = target.Get()) {
        const Vec3 aim = held->transform().Position();
        if (glm::distance(position, aim) < tower->Radius()) {
            if (isIgnoreSlowed && held->IsSlowed()) {
                // Returning here puts the search off to a later step, even when the delay has
                // already passed.
                target = nullptr;
                return;
            }
            tower->RotateToTarget(aim, true);
            if (now > lastShotTime + static_cast<double>(attackRate)) Fire(*held);
        } else {
            target = nullptr;
        }
    }
    // With a shot at 5.0 and attackRate 1, searching resumes at 6.0, while a held target is fired
    // at only after 6.0.
    if (now < lastShotTime + static_cast<double>(attackRate)) return;
    SearchTarget();
}

void GunTower::Start() {
    // A shot flies for about a second and a tower fires about once a second: two in flight at most.
    constexpr std::size_t kShotsInFlight = 2;
    if (bulletPrefab) bulletPrefab->PrewarmCopies(kShotsInFlight);
}

// Uses tower unchecked, so call it only after PhysicsTick's test for one.
void GunTower::Fire(WalkableEnemy& enemy) {
    if (bulletPrefab) {
        const Vec3 muzzle = firePlace ? firePlace->transform().Position() : transform().Position();
        Instantiate(*bulletPrefab, muzzle, kIdentity).SetTarget(enemy, damage);
    }
    if (fireParticle) fireParticle->Play();
    lastShotTime = Clock::Now();
    tower->SetKickback();
    for (const auto& animator : animators)
        if (animator) animator->SetTrigger("Attack");
}

void GunTower::SearchTarget() {
    const int count = Physics::OverlapSphere(transform().Position(), tower->Radius(), attackCheck, enemyMask);
    if (count == 0 || target) return;
    WalkableEnemy* best = nullptr;
    // The comparison is strict, so an enemy without a path, which reports this same maximum, is
    // never picked.
    float bestDistance = std::numeric_limits<float>::max();
    for (int i = 0; i < count; ++i) {
        auto* enemy = attackCheck[static_cast<std::size_t>(i)]->gameObject().GetComponent<WalkableEnemy>();
        if (enemy == nullptr || (isIgnoreSlowed && enemy->IsSlowed())) continue;
        const float remaining = enemy->RemainingDistance();
        if (remaining < bestDistance) {
            best = enemy;
            bestDistance = remaining;
        }
    }
    if (best != nullptr) target = best;
}

}  // namespace sf
