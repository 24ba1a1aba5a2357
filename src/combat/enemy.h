#pragma once
#include "combat/shot_list.h"
#include "items/drop_count.h"
#include "items/tutorial_callback.h"
#include "platform/event.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/object_memory.h"
#include "platform/ref.h"
#include "player/strikeable.h"

#include <cstdint>
#include <span>
#include <vector>

namespace sf {

class Animator;
class Camera;
class Collider;
class DamageEffect;
class GameVaultManager;
class MeshRenderer;
class ParticleSystem;
class Slider;

/// A hostile unit: hit points with a bar, a floating number, a shake and a red flash on every hit, loot when
/// killed. While the player is within vision it turns toward the player and strikes once it faces the player
/// closely enough. While the headquarters is lost its collider and some of its parts are off and it does
/// nothing. The boss of an enemy base is a plain Enemy; WalkableEnemy adds the walk to the headquarters.
class Enemy : public TutorialCallback, public Strikeable {
public:
    static constexpr auto Fields() {
        using E = Enemy;
        return sf::Fields(
            TutorialCallback::Fields(), Field{"animator", &E::animator}, Field{"hpBar", &E::hpBar},
            Field{"hpBarCanvas", &E::hpBarCanvas}, Field{"hp", &E::hp},
            Field{"damageEffectPrefab", &E::damageEffectPrefab}, Field{"visionDistance", &E::visionDistance},
            Field{"attackDelay", &E::attackDelay, kIntervalRange},
            Field{"attackDistance", &E::attackDistance}, Field{"loots", &E::loots},
            Field{"damage", &E::damage}, Field{"rotationSpeed", &E::rotationSpeed},
            Field{"vaultManager", &E::vaultManager}, Field{"bounceTransform", &E::bounceTransform},
            Field{"bounceSize", &E::bounceSize}, Field{"renderer", &E::renderer},
            Field{"collider", &E::collider}, Field{"hideOnLosePlayerBase", &E::hideOnLosePlayerBase},
            Field{"particlesOnHidePrefab", &E::particlesOnHidePrefab},
            Field{"coins", &E::coins, Range{0, 1e6}});
    }

    /// One hit (bullets, splash, the player's swing). A hit of 0 shows "slow" and changes no hit points; at 0
    /// hit points or below the enemy is killed with loot. Hits after the death change nothing.
    void AddDamage(float damage) override;
    /// Death: OnDead is raised first (listeners still see the enemy), then the tutorial hears the step done.
    /// With loot the loot is scattered and the object removed at the end of the frame; without, it shrinks
    /// away over 0.3 s. An enemy dies once: later calls do nothing.
    void Kill(bool isDropLoot);

    /// True only once the enemy's object is gone (or on its way out): a tutorial step waits for the death.
    bool IsPreComplete() const override { return gameObject().IsDestroyRequested(); }

    /// Multiplies the full health before the enemy starts: waves grow tougher each time the levels cycle.
    void Toughen(float factor) { hp *= factor; }
    float CurrentHp() const { return currentHp; }
    float MaxHp() const { return hp; }
    /// True while the enemy stands and fights the player.
    bool IsPlayerTarget() const { return isPlayerTarget; }

    Event<Enemy&> OnDead;
    /// Shots in flight at this enemy; each vanishes on its death, right after the OnDead listeners ran.
    std::size_t ShotsInFlight() const { return incomingShots_.Count(); }

    /// The enemies that have started and not gone yet, in no set order (an enemy leaves by trading places
    /// with the last): what looks for enemies every frame reads this instead of searching every component.
    /// Includes enemies whose objects are switched off. Main thread only.
    static std::span<Enemy* const> Started();
    /// Raised as each enemy starts, before its first tick.
    static Event<Enemy&> OnStarted;

    /// Readies the room for `copies` of this enemy alive at once, with what each makes as it is hit and
    /// falls (damage numbers, the smoke of vanishing, its loot): see Prewarm in platform/scene.h.
    void PrewarmCopies(std::size_t copies) const;

    void Awake() override;
    void Start() override;
    void PhysicsTick(float stepSeconds) override;
    void OnTeardown() override;

protected:
    Ref<Animator> animator;
    float attackDelay = 1.0f;
    float damage = 10.0f;
    GameVaultManager* vaultManager = nullptr;
    bool isPlayerTarget = false;
    double lastAttackTime = 0.0;

private:
    friend class Bullet;  // a shot joins incomingShots_ when it is fired
    void OnPlayerBaseChangeState(bool isAlive);
    void FillHp();
    void ShowDamageNumber(float damage);
    void ShowHpBar();
    void TurnHpBarToCamera();

    Ref<Slider> hpBar;
    Ref<GameObject> hpBarCanvas;
    float hp = 30.0f;
    Ref<DamageEffect> damageEffectPrefab;
    float visionDistance = 4.0f;
    float attackDistance = 1.5f;
    PooledList<DropCount> loots;
    float rotationSpeed = 8.0f;
    Ref<GameObject> bounceTransform;
    float bounceSize = 0.2f;
    Ref<MeshRenderer> renderer;
    Ref<Collider> collider;
    PooledList<Ref<GameObject>> hideOnLosePlayerBase;
    Ref<ParticleSystem> particlesOnHidePrefab;
    int coins = 0;  // earned by defeating it; none when it merely vanishes

    float currentHp = 0.0f;
    bool isDead = false;
    bool hpBarShown_ = true;  // the bar stays hidden until the first hit
    Ref<Camera> camera;
    Vec3 startBounceSize{1.0f};
    Color startColor{1.0f};
    ShotList incomingShots_;
    // The place in Started(); a copy of an enemy has not started, whatever its original did.
    struct StartedPlace {
        static constexpr uint32_t kNone = ~0u;
        uint32_t index = kNone;
        StartedPlace() = default;
        StartedPlace(const StartedPlace&) {}
        StartedPlace& operator=(const StartedPlace&) { return *this; }
    };
    StartedPlace started_;
};

}  // namespace sf
