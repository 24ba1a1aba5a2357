/*
 * Extends the base game scene with combat: templates for a damage number and a particle puff, plus
 * helpers that place floors, walls, a headquarters and enemy bases. SetUp stores the two templates
 * in the fixture, and the helpers write them, together with the vault made by the base scene, into
 * component fields through SetField. The spawn helpers therefore rely on SetUp having run. They
 * return references to live scene objects, which the world owns.
 */
#include "combat_scene.h"

#include "platform/layers.h"

namespace sf::test {

// The base set-up comes first because it resets the world and creates the vault; templates made
// ahead of that reset would not belong to the fresh scene.
void CombatSceneTest::SetUp() {
    GameSceneTest::SetUp();
    GameObject& number = world().CreateTemplate("Damage Number");
    numberTemplate = &number.AddComponent<DamageEffect>();
    Text& text = CreateObject("Text", &number.transform()).AddComponent<Text>();
    SetField(*numberTemplate, "text", &text);

    GameObject& puff = world().CreateTemplate("Puff");
    puff.transform().SetRotation(EulerDegrees({-90.0f, 0.0f, 0.0f}));
    puffTemplate = &puff.AddComponent<ParticleSystem>();
    puffTemplate->duration = 0.5f;
}

GameObject& CombatSceneTest::SpawnFloor(Vec2 size) {
    GameObject& floor = CreateObject("Floor");
    floor.AddComponent<NavMeshSurface>();
    // The box is 0.2 thick, so lowering its centre by 0.1 puts the walkable top at y = 0. The
    // second component of `size` runs along z.
    floor.transform().SetPosition({0.0f, -0.1f, 0.0f});
    floor.AddComponent<NavMeshWalkableBox>().size = {size.x, 0.2f, size.y};
    return floor;
}

GameObject& CombatSceneTest::SpawnWall(Vec3 at, Vec3 size) {
    GameObject& wall = CreateObject("Wall");
    // Lifts the centre by half the height so the wall stands on `at`: a wall 3 high placed at y =
    // 0 gets its centre at y = 1.5.
    wall.transform().SetPosition(at + Vec3{0.0f, size.y / 2.0f, 0.0f});
    wall.AddComponent<NavMeshObstacle>().size = size;
    return wall;
}

HeadquartersRig CombatSceneTest::SpawnHeadquarters(Vec3 at, float baseHp) {
    // The headquarters reads its saved hit points when it wakes, so it is made as content makes it: a copy of
    // a pattern whose fields are already set.
    GameObject& pattern = world().CreateTemplate("Headquarters");
    GameObject& alive = CreateObject("Intact", &pattern.transform());
    GameObject& ruin = CreateObject("Ruin", &pattern.transform());
    PlayerBase& base = pattern.AddComponent<PlayerBase>();
    SetField(base, "baseHp", baseHp);
    SetField(base, "aliveBaseObject", &alive);
    SetField(base, "deadBaseObject", &ruin);
    SetField(base, "vaultManager", vault);
    GameObject& copy = Instantiate(pattern, at, kIdentity);
    // Children come in creation order, so index 0 is the copy of Intact and index 1 the copy of
    // Ruin. Creating them the other way round would silently swap the handles in the rig.
    const auto parts = copy.transform().Children();
    return {*copy.GetComponent<PlayerBase>(), parts[0]->gameObject(), parts[1]->gameObject()};
}

EnemyBase& CombatSceneTest::SpawnEnemyBase(const std::string& id, Vec3 at,
                                           const std::vector<EnemyBase::EnemyBasePart>& parts,
                                           PlayerBase* target, Enemy* boss,
                                           const std::vector<DropCount>& loot) {
    GameObject& object = CreateObject("Enemy Base " + id);
    object.transform().SetPosition(at);
    EnemyBase& base = object.AddComponent<EnemyBase>();
    SetField(base, "id", id);
    SetField(base, "boss", boss);
    SetField(base, "parts", parts);
    SetField(base, "playerBase", target);
    SetField(base, "loot", loot);
    SetField(base, "vaultManager", vault);
    SetField(base, "particleOnSpawnPrefab", puffTemplate);
    SetField(base, "particlesOnDestroyPrefab", puffTemplate);
    return base;
}

std::vector<WalkableEnemy*> CombatSceneTest::LiveWalkers() const {
    std::vector<WalkableEnemy*> live;
    // An enemy whose destruction has been requested can still turn up in the search, so it is
    // filtered out here.
    for (WalkableEnemy* enemy : FindObjectsOfType<WalkableEnemy>())
        if (!enemy->gameObject().IsDestroyRequested()) live.push_back(enemy);
    return live;
}

}  // namespace sf::test
