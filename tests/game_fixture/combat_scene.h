#pragma once
// Game scenes with enemies: a floor with a navigation mesh, enemies and walking enemies built as the bundled
// enemy templates are (a trigger capsule on the "Enemy" layer, a model that flashes and shakes, a hit-point
// bar, a part hidden while the headquarters is lost), the headquarters and enemy bases. Copies of templates
// re-point their references, so every type a copied component refers to is included complete here.
#include "combat/bullet.h"
#include "combat/enemy.h"
#include "combat/enemy_base.h"
#include "combat/player_base.h"
#include "combat/recovery_player_base.h"
#include "combat/tower.h"
#include "combat/walkable_enemy.h"
#include "economy/open_location_trigger.h"
#include "game_scene.h"
#include "platform/mesh_renderer.h"
#include "platform/navigation.h"
#include "widgets/damage_effect.h"

namespace sf::test {

/// An enemy (Enemy or WalkableEnemy) with handles on the parts tests look at.
template <class T>
struct EnemyRig {
    T& enemy;
    CapsuleCollider& collider;
    Animator& animator;
    GameObject& model;  // bounceTransform, carrying the renderer
    MeshRenderer& renderer;
    Slider& hpBar;
    GameObject& banner;  // the one object of hideOnLosePlayerBase
};

/// The headquarters without guns: hit points, bar, intact model and ruin.
struct HeadquartersRig {
    PlayerBase& base;
    GameObject& alive;
    GameObject& ruin;
};

class CombatSceneTest : public GameSceneTest {
protected:
    void SetUp() override;

    /// A walkable floor of `size` metres (top at y = 0) centred on the origin, with the scene's mesh
    /// settings; the mesh is built at the next physics step.
    GameObject& SpawnFloor(Vec2 size = {40.0f, 40.0f});
    /// A wall agents walk around: `size` metres, standing on the floor at `at`.
    GameObject& SpawnWall(Vec3 at, Vec3 size);

    /// An enemy of type T at `at` (an object of the scene), or, with `asTemplate`, a template for enemy
    /// bases. Content-like values (hp 30, damage 10, vision 4, reach 1.5, strike every 1 s, no loot), changed
    /// by `configure` before the start runs.
    template <class T>
    EnemyRig<T> SpawnEnemy(Vec3 at, const std::type_identity_t<std::function<void(T&)>>& configure = {},
                           bool asTemplate = false);
    HeadquartersRig SpawnHeadquarters(Vec3 at, float baseHp = 100.0f);
    /// An enemy base with `parts` at `at`, guarded by a plain enemy boss next to it.
    EnemyBase& SpawnEnemyBase(const std::string& id, Vec3 at,
                              const std::vector<EnemyBase::EnemyBasePart>& parts, PlayerBase* target,
                              Enemy* boss, const std::vector<DropCount>& loot = {});

    /// Every walking enemy not on its way out.
    std::vector<WalkableEnemy*> LiveWalkers() const;

    DamageEffect* numberTemplate = nullptr;
    ParticleSystem* puffTemplate = nullptr;  // every one-shot effect of the enemies and bases

private:
    template <class T>
    void ConfigureEnemy(T& enemy, EnemyRig<T>& rig);
};

template <class T>
EnemyRig<T> CombatSceneTest::SpawnEnemy(Vec3 at,
                                        const std::type_identity_t<std::function<void(T&)>>& configure,
                                        bool asTemplate) {
    GameObject& object = asTemplate ? world().CreateTemplate("Walker") : CreateObject("Enemy");
    object.transform().SetPosition(at);
    if (auto layer = Layers::IndexOf("Enemy")) object.SetLayer(*layer);
    T& enemy = object.template AddComponent<T>();
    CapsuleCollider& capsule = object.AddComponent<CapsuleCollider>();
    capsule.isTrigger = true;
    capsule.radius = 0.4f;
    capsule.height = 1.6f;
    capsule.center = {0.0f, 0.8f, 0.0f};
    Animator& animator = object.AddComponent<Animator>();
    GameObject& model = CreateObject("Model", &object.transform());
    MeshRenderer& renderer = model.AddComponent<MeshRenderer>();
    renderer.color = Color{0.4f, 0.7f, 0.3f, 1.0f};
    GameObject& canvas = CreateObject("Hp Canvas", &object.transform());
    canvas.transform().SetLocalPosition({0.0f, 2.0f, 0.0f});
    canvas.AddComponent<Canvas>().space = Canvas::Space::World;
    Slider& bar = CreateObject("Bar", &canvas.transform()).AddComponent<Slider>();
    GameObject& banner = CreateObject("Banner", &object.transform());

    SetField(enemy, "animator", &animator);
    SetField(enemy, "hpBar", &bar);
    SetField(enemy, "hpBarCanvas", &canvas);
    SetField(enemy, "hp", 30.0f);
    SetField(enemy, "damageEffectPrefab", numberTemplate);
    SetField(enemy, "visionDistance", 4.0f);
    SetField(enemy, "attackDelay", 1.0f);
    SetField(enemy, "attackDistance", 1.5f);
    SetField(enemy, "damage", 10.0f);
    SetField(enemy, "rotationSpeed", 8.0f);
    SetField(enemy, "vaultManager", vault);
    SetField(enemy, "bounceTransform", &model);
    SetField(enemy, "bounceSize", 0.2f);
    SetField(enemy, "renderer", &renderer);
    SetField(enemy, "collider", static_cast<Collider*>(&capsule));
    SetField(enemy, "hideOnLosePlayerBase", std::vector<Ref<GameObject>>{&banner});
    SetField(enemy, "particlesOnHidePrefab", puffTemplate);
    if constexpr (std::is_same_v<T, WalkableEnemy>) {
        NavMeshAgent& agent = object.AddComponent<NavMeshAgent>();
        agent.radius = 0.4f;
        agent.acceleration = 40.0f;
        ParticleSystem& slowed = CreateObject("Slowed", &object.transform()).AddComponent<ParticleSystem>();
        slowed.playOnAwake = false;
        slowed.looping = true;
        SetField(enemy, "agent", &agent);
        SetField(enemy, "moveSpeed", 3.0f);
        SetField(enemy, "distanceToAddDamage", 2.5f);
        SetField(enemy, "slowedParticles", &slowed);
    }
    if (configure) configure(enemy);
    return {enemy, capsule, animator, model, renderer, bar, banner};
}

}  // namespace sf::test
