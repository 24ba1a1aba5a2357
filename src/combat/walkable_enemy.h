#pragma once
#include "combat/enemy.h"
#include "core/hideable_enemy.h"

namespace sf {

class NavMeshAgent;
class PlayerBase;

/// The enemy an enemy base spawns: it walks the navigation mesh to the headquarters and strikes it while in
/// reach, stands still to fight a player it sees, can be slowed, and tells the turrets how far it still has
/// to walk. Strikes on the player and on the headquarters share one timer.
class WalkableEnemy : public Enemy, public HideableEnemy {
public:
    static constexpr auto Fields() {
        using W = WalkableEnemy;
        return sf::Fields(Enemy::Fields(), Field{"agent", &W::agent}, Field{"moveSpeed", &W::moveSpeed},
                          Field{"distanceToAddDamage", &W::distanceToAddDamage},
                          Field{"slowedParticles", &W::slowedParticles});
    }

    /// Sends the enemy to the headquarters; called by the enemy base right after it creates the enemy.
    void SetTarget(PlayerBase& target);
    /// Slows to `modifier` x the walking speed for `time` seconds; a running slow is replaced, not extended.
    void SetSlowTime(float time, float modifier);

    /// The remaining path length: the largest float while the agent has no path, -1 while a new path is
    /// being computed (see GetPathRemainingDistance).
    float RemainingDistance() const;
    bool IsSlowed() const { return slowTime > 0.0f; }

    void Kill(bool isDropLoot) override { Enemy::Kill(isDropLoot); }

    void Start() override;
    void PhysicsTick(float stepSeconds) override;

private:
    Ref<NavMeshAgent> agent;
    float moveSpeed = 2.0f;
    float distanceToAddDamage = 2.0f;
    Ref<ParticleSystem> slowedParticles;

    float slowTime = 0.0f;
    bool slowedParticlesStopped = false;
    Ref<PlayerBase> targetMove;
    float slowModifier = 0.5f;
};

}  // namespace sf
