#pragma once
// Scenes with towers, bullets and the headquarters on top of the enemy scenes: turrets built as the bundled
// tower templates are (a Tower and a GunTower on the root, a turning head carrying the muzzle), bullet
// templates of the three kinds, and the headquarters with its guns, bar, effects and recovery point.
#include "../game_fixture/combat_scene.h"
#include "combat/bullet.h"
#include "combat/recovery_player_base.h"
#include "combat/tower.h"
#include "combat/turret.h"

namespace sf::test {

struct TurretRig {
    GunTower& turret;
    Tower& tower;
    GameObject& head;  // the one turning part; the muzzle sits in front of it
    Animator& animator;
};

/// The headquarters as the level builds it: guns, bar on a world canvas, intact model, ruin, the three
/// effects, and its recovery point (needing 2 wood) next to it.
struct ArmedHeadquartersRig {
    PlayerBase& base;
    TurretRig guns;
    Slider& hpBar;
    GameObject& alive;
    GameObject& ruin;
    RecoveryPlayerBase& recovery;
    GameObject& recoveryRows;
};

class TowerSceneTest : public CombatSceneTest {
protected:
    void SetUp() override;

    /// A bullet template of kind T: `moveSpeed` units a second, hitting closer than `distanceToDamage`, on a
    /// flat arc unless `flyCurve` says otherwise.
    template <class T = Bullet>
    T& MakeBulletTemplate(const std::string& name, float moveSpeed = 10.0f, float distanceToDamage = 0.3f,
                          AnimationCurve flyCurve = {}) {
        GameObject& object = world().CreateTemplate(name);
        T& bullet = object.template AddComponent<T>();
        SetField(bullet, "moveSpeed", moveSpeed);
        SetField(bullet, "distanceToDamage", distanceToDamage);
        SetField(bullet, "particlesOnDamagePrefab", hitTemplate);
        SetField(bullet, "flyCurve", std::move(flyCurve));
        return bullet;
    }

    /// A turret at `at` firing `bullet` (the plain template when null) every `attackRate` seconds within
    /// `radius`; `configure` runs before its start.
    TurretRig SpawnTurret(Vec3 at, float radius, float attackRate, Bullet* bullet = nullptr,
                          const std::function<void(GunTower&)>& configure = {});
    /// Fills the fields a turret of any kind needs (the headquarters is one) on `object`.
    TurretRig ArmTurret(GameObject& object, GunTower& turret, float radius, float attackRate, Bullet* bullet);
    /// The armed headquarters at `at`, made as content makes it (a copy of a set-up pattern, since it reads
    /// its saved hit points when it wakes).
    ArmedHeadquartersRig SpawnArmedHeadquarters(Vec3 at, float baseHp = 100.0f, Vec3 scale = Vec3{1.0f});
    /// A walking enemy at `at` sent to `target`, standing still when `moveSpeed` is 0.
    WalkableEnemy& SpawnWalker(Vec3 at, PlayerBase& target, float moveSpeed = 3.0f, float hp = 30.0f);

    /// Every bullet not on its way out.
    std::vector<Bullet*> LiveBullets() const;
    /// Copies of the hit effect made so far.
    int HitEffects() const;

    ParticleSystem* hitTemplate = nullptr;
    Bullet* plainBullet = nullptr;
};

}  // namespace sf::test
