/*
 * Walks an enemy to the headquarters and strikes it at intervals once close enough. SetTarget
 * starts the march, and each physics step then handles the strike, the slow, the destination and
 * finally the base class's step. Towers use RemainingDistance to rank targets and SetSlowTime's
 * timer to tell which are slowed.
 */
#include "combat/walkable_enemy.h"

#include "combat/path_distance.h"
#include "combat/player_base.h"
#include "core/game_vault_manager.h"
#include "platform/animator.h"
#include "platform/clock.h"
#include "platform/navigation.h"
#include "platform/particles.h"

#include <limits>

namespace sf {

void WalkableEnemy::Start() {
    if (agent) agent->speed = moveSpeed;
    slowTime = 0.0f;
    slowedParticlesStopped = false;
    Enemy::Start();
}

void WalkableEnemy::SetTarget(PlayerBase& target) {
    targetMove = &target;
    if (agent) agent->SetDestination(target.transform().Position());
    if (animator) animator->SetBool("IsRun", true);
    isPlayerTarget = false;
}

void WalkableEnemy::SetSlowTime(float time, float modifier) {
    slowTime = time;
    slowModifier = modifier;
    if (slowedParticles) slowedParticles->Play();
    slowedParticlesStopped = false;
}

// Without a path the distance is the largest float, which ranks this enemy behind those with a
// measured path.
float WalkableEnemy::RemainingDistance() const {
    if (agent && agent->HasPath()) return GetPathRemainingDistance(*agent);
    return std::numeric_limits<float>::max();
}

void WalkableEnemy::PhysicsTick(float stepSeconds) {
    // While the headquarters is lost the whole step is skipped, so slow timers freeze and the base
    // class's step does not run either.
    if (vaultManager == nullptr || !vaultManager->IsPlayerBaseAlive()) return;
    PlayerBase* headquarters = targetMove.Get();
    const Vec3 position = transform().Position();

    const double now = Clock::Now();
    if (headquarters != nullptr && !isPlayerTarget &&
        glm::distance(position, headquarters->transform().Position()) < distanceToAddDamage &&
        now > lastAttackTime + static_cast<double>(attackDelay)) {
        lastAttackTime = now;
        if (animator) animator->SetTrigger("Attack");
        headquarters->AddDamage(damage);
    }

    // The timer is tested before it is reduced: with 0.03 left and steps of 0.02, two steps run
    // slowed and the third restores moveSpeed.
    if (slowTime > 0.0f) {
        slowTime -= stepSeconds;
        if (agent) agent->speed = slowModifier * moveSpeed;
    } else {
        slowTime = 0.0f;
        if (agent) agent->speed = moveSpeed;
        // Stopping walks the effect's tree; once is enough until a slow plays it again.
        if (!slowedParticlesStopped && slowedParticles) {
            slowedParticles->Stop();
            slowedParticlesStopped = true;
        }
    }

    if (agent) {
        // Its own position as the destination leaves the agent nowhere to walk.
        if (isPlayerTarget)
            agent->SetDestination(position);
        else if (headquarters != nullptr)
            agent->SetDestination(headquarters->transform().Position());
    }

    Enemy::PhysicsTick(stepSeconds);
}

}  // namespace sf
