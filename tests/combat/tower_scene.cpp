/*
 * Builds the turrets, the armed headquarters and the walkers for the tower tests by adding
 * components to objects and writing their fields by name through SetField. SetUp has to run first,
 * because the hit effect and plain bullet it makes are shared by the later builders. SpawnTurret
 * and SpawnArmedHeadquarters both go through ArmTurret, one on a live object and the other on a
 * template that is then copied. LiveBullets and HitEffects search the world afresh at each call,
 * so there are no counters to keep in step.
 */
#include "tower_scene.h"

#include "platform/scene.h"

namespace sf::test {

void TowerSceneTest::SetUp() {
    CombatSceneTest::SetUp();
    GameObject& hit = world().CreateTemplate("Hit");
    hitTemplate = &hit.AddComponent<ParticleSystem>();
    hitTemplate->duration = 0.4f;
    // Has to follow hitTemplate: MakeBulletTemplate writes that pointer into the bullet's damage
    // effect, and made earlier the bullet would get null.
    plainBullet = &MakeBulletTemplate("Plain Bullet");
}

TurretRig TowerSceneTest::ArmTurret(GameObject& object, GunTower& turret, float radius, float attackRate,
                                    Bullet* bullet) {
    Tower& tower = object.AddComponent<Tower>();
    Animator& animator = object.AddComponent<Animator>();
    GameObject& head = CreateObject("Head", &object.transform());
    head.transform().SetLocalPosition({0.0f, 2.0f, 0.0f});
    // Hung under the head so that it swings round as the head turns. On an unrotated, unscaled
    // root at the origin it starts at (0, 2, 0.8).
    GameObject& muzzle = CreateObject("Muzzle", &head.transform());
    muzzle.transform().SetLocalPosition({0.0f, 0.0f, 0.8f});
    SetField(tower, "radius", radius);
    SetField(tower, "speedRotateHead", 5.0f);
    SetField(tower, "towerHeads", std::vector<Ref<GameObject>>{&head});
    SetField(tower, "maxKickbackAngle", 4.0f);
    SetField(turret, "damage", 10.0f);
    SetField(turret, "attackRate", attackRate);
    SetField(turret, "tower", &tower);
    SetField(turret, "bulletPrefab", bullet ? bullet : plainBullet);
    SetField(turret, "firePlace", &muzzle);
    SetField(turret, "enemyMask", LayerMask::FromNames({"Enemy"}));
    SetField(turret, "animators", std::vector<Ref<Animator>>{&animator});
    return {turret, tower, head, animator};
}

TurretRig TowerSceneTest::SpawnTurret(Vec3 at, float radius, float attackRate, Bullet* bullet,
                                      const std::function<void(GunTower&)>& configure) {
    GameObject& object = CreateObject("Turret");
    object.transform().SetPosition(at);
    GunTower& turret = object.AddComponent<GunTower>();
    TurretRig rig = ArmTurret(object, turret, radius, attackRate, bullet);
    // Runs after ArmTurret so that it can overwrite the defaults written there.
    if (configure) configure(turret);
    return rig;
}

ArmedHeadquartersRig TowerSceneTest::SpawnArmedHeadquarters(Vec3 at, float baseHp, Vec3 scale) {
    GameObject& pattern = world().CreateTemplate("Headquarters");
    pattern.transform().SetLocalScale(scale);
    PlayerBase& base = pattern.AddComponent<PlayerBase>();
    ArmTurret(pattern, base, 8.0f, 1.0f, plainBullet);
    GameObject& canvas = CreateObject("Hp Canvas", &pattern.transform());
    canvas.transform().SetLocalPosition({0.0f, 4.0f, 0.0f});
    canvas.AddComponent<Canvas>().space = Canvas::Space::World;
    Slider& bar = CreateObject("Bar", &canvas.transform()).AddComponent<Slider>();
    GameObject& alive = CreateObject("Intact", &pattern.transform());
    GameObject& ruin = CreateObject("Ruin", &pattern.transform());
    GameObject& effects = CreateObject("Effects Point", &pattern.transform());
    effects.transform().SetLocalPosition({0.0f, 1.5f, 0.0f});
    SetField(base, "hpBar", &bar);
    SetField(base, "baseHp", baseHp);
    SetField(base, "canvasTransform", &canvas);
    SetField(base, "aliveBaseObject", &alive);
    SetField(base, "deadBaseObject", &ruin);
    SetField(base, "vaultManager", vault);
    SetField(base, "delayBeforeEndAttack", 1.5f);
    SetField(base, "attackBounceForce", 0.2f);
    SetField(base, "shakeCameraAmplitude", 2.0f);
    SetField(base, "particlesPointTransform", &effects);
    SetField(base, "particlesOnDamagePrefab", hitTemplate);
    SetField(base, "particlesOnLosePrefab", puffTemplate);
    SetField(base, "particlesOnRecoveryPrefab", puffTemplate);
    GameObject& copy = Instantiate(pattern, at, kIdentity);
    PlayerBase& placed = *copy.GetComponent<PlayerBase>();

    // The headquarters and its recovery point refer to each other, so this link cannot be made on
    // the pattern: the point takes the placed copy here, and the copy takes the point once it
    // exists.
    PointRig<RecoveryPlayerBase> point = SpawnPoint<RecoveryPlayerBase>(
        "recovery", at + Vec3{3.0f, 0.0f, 0.0f}, {{wood, 2}}, [&](RecoveryPlayerBase& recovery) {
            SetField(recovery, "isLockedOnLosePlayerBase", false);
            SetField(recovery, "playerBase", &placed);
        });
    SetField(placed, "recoveryPlayerBase", &point.point);

    // Direct children are enough, as the four parts asked for below hang right under the root. A
    // missing name fails the test but still returns the copy, because the reference has to be
    // bound to something.
    auto child = [&](const char* name) -> GameObject& {
        for (Transform* c : copy.transform().Children())
            if (c->gameObject().Name() == name) return c->gameObject();
        ADD_FAILURE() << "no part " << name;
        return copy;
    };
    // Gathered again from the copy; the rig that ArmTurret returned refers to the pattern's parts
    // and is of no use to a test.
    TurretRig guns{placed, *copy.GetComponent<Tower>(), child("Head"), *copy.GetComponent<Animator>()};
    Slider& placedBar = *child("Hp Canvas").GetComponentInChildren<Slider>();
    return {placed, guns, placedBar, child("Intact"), child("Ruin"), point.point, point.rows};
}

WalkableEnemy& TowerSceneTest::SpawnWalker(Vec3 at, PlayerBase& target, float moveSpeed, float hp) {
    EnemyRig<WalkableEnemy> rig = SpawnEnemy<WalkableEnemy>(at, [&](WalkableEnemy& walker) {
        SetField(walker, "moveSpeed", moveSpeed);
        SetField(walker, "hp", hp);
        SetField(walker, "visionDistance", 0.0f);
    });
    rig.enemy.SetTarget(target);
    return rig.enemy;
}

std::vector<Bullet*> TowerSceneTest::LiveBullets() const {
    std::vector<Bullet*> live;
    // A bullet can still be found after its destruction was requested, so those are filtered out.
    for (Bullet* bullet : FindObjectsOfType<Bullet>())
        if (!bullet->gameObject().IsDestroyRequested()) live.push_back(bullet);
    return live;
}

int TowerSceneTest::HitEffects() const {
    int count = 0;
    // Told apart from other particle systems by name alone, so another effect named "Hit" would be
    // counted too.
    for (ParticleSystem* effect : FindObjectsOfType<ParticleSystem>())
        if (effect->gameObject().Name() == "Hit") ++count;
    return count;
}

}  // namespace sf::test
