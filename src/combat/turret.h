#pragma once
#include "platform/component.h"
#include "platform/fields.h"
#include "platform/layers.h"
#include "platform/object_memory.h"
#include "platform/ref.h"

#include <array>
#include <vector>

namespace sf {

class Animator;
class Bullet;
class Collider;
class ParticleSystem;
class Tower;
class WalkableEnemy;

/// The turret logic of a tower (GunTower): holds one walking enemy in range as its target, the one nearest
/// the end of its path when it was picked, turns the tower's heads toward it and fires a homing bullet at it
/// every attackRate seconds. Works only from its physics tick.
class GunTower : public Component {
public:
    static constexpr auto Fields() {
        using G = GunTower;
        return sf::Fields(Field{"damage", &G::damage}, Field{"attackRate", &G::attackRate, kIntervalRange},
                          Field{"tower", &G::tower}, Field{"bulletPrefab", &G::bulletPrefab},
                          Field{"firePlace", &G::firePlace}, Field{"enemyMask", &G::enemyMask},
                          Field{"fireParticle", &G::fireParticle}, Field{"animators", &G::animators},
                          Field{"isIgnoreSlowed", &G::isIgnoreSlowed});
    }

    /// The enemy held as target, or null.
    WalkableEnemy* Target() const { return target.Get(); }

    void Start() override;
    void PhysicsTick(float stepSeconds) override;

private:
    void Fire(WalkableEnemy& enemy);
    void SearchTarget();

    float damage = 10.0f;
    /// Seconds between two shots (a period); also gates the search for a new target.
    float attackRate = 1.0f;
    Ref<Tower> tower;
    Ref<Bullet> bulletPrefab;
    Ref<GameObject> firePlace;
    LayerMask enemyMask;
    Ref<ParticleSystem> fireParticle;
    PooledList<Ref<Animator>> animators;
    bool isIgnoreSlowed = false;

    std::array<Collider*, 10> attackCheck{};
    Ref<WalkableEnemy> target;
    double lastShotTime = 0.0;
};

}  // namespace sf
