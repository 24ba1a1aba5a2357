#pragma once
#include "core/player_character.h"
#include "core/save_records.h"
#include "items/drop_store.h"
#include "platform/event.h"
#include "platform/fields.h"
#include "platform/layers.h"
#include "platform/routine.h"
#include "player/player_collect_resources.h"
#include "player/player_weapon.h"

#include <array>
#include <utility>
#include <vector>

namespace sf {

class Animator;
class Camera;
class Collider;
class GameVaultManager;
class Joystick;
class LootEffect;
class ParticleSystem;
class Resource;
class Rigidbody;
class Slider;
class StoreUIElement;
class TakeDrop;
enum class UpgradeKind;

/// The player character: runs with the joystick, carries what it gathers (a store shown as panel rows and a
/// stack on its back), hands items to deposit points, swings on its own at whatever it can harvest in front
/// of it, picks up loose drops, takes damage, dies and respawns, and wins the level at an active portal.
class PlayerMoveController : public PlayerCharacter {
public:
    /// Before the headquarters, whose start may declare it lost again after the player revived it.
    static constexpr int kExecutionOrder = -100;

    static constexpr auto Fields() {
        using P = PlayerMoveController;
        return sf::Fields(
            TutorialCallback::Fields(), Field{"moveSpeed", &P::moveSpeed}, Field{"baseHp", &P::baseHp},
            Field{"damage", &P::damage}, Field{"collectDistance", &P::collectDistance},
            Field{"collectDelay", &P::collectDelay, kIntervalRange},
            Field{"delayBeforeAttack", &P::delayBeforeAttack, kIntervalRange},
            Field{"hpRecoverySpeed", &P::hpRecoverySpeed},
            Field{"hpRecoveryTime", &P::hpRecoveryTime, kIntervalRange},
            Field{"collectDropRadius", &P::collectDropRadius}, Field{"attackAngle", &P::attackAngle},
            Field{"isNeedStack", &P::isNeedStack}, Field{"gridSize", &P::gridSize, Range{1, 64}},
            Field{"yOffset", &P::yOffset}, Field{"xOffset", &P::xOffset}, Field{"zOffset", &P::zOffset},
            Field{"dropLimit", &P::dropLimit}, Field{"stackPerDrop", &P::stackPerDrop},
            Field{"stackPunch", &P::stackPunch}, Field{"joystick", &P::joystick},
            Field{"rigidbody", &P::rigidbody}, Field{"animator", &P::animator},
            Field{"collectableMask", &P::collectableMask},
            Field{"storeCanvasContainer", &P::storeCanvasContainer},
            Field{"storeElementPrefab", &P::storeElementPrefab},
            Field{"gameVaultManager", &P::gameVaultManager}, Field{"lootEffectPrefab", &P::lootEffectPrefab},
            Field{"hpBar", &P::hpBar}, Field{"canvasTransform", &P::canvasTransform},
            Field{"dropMask", &P::dropMask}, Field{"stackContainer", &P::stackContainer},
            Field{"playerRecoveryDelay", &P::playerRecoveryDelay, kIntervalRange},
            Field{"giveDropDelay", &P::giveDropDelay, kIntervalRange},
            Field{"giveDropDelayStep", &P::giveDropDelayStep}, Field{"deltaDropCreate", &P::deltaDropCreate},
            Field{"collectDropParticlePrefab", &P::collectDropParticlePrefab},
            Field{"enemyDamagePrefab", &P::enemyDamagePrefab}, Field{"weapons", &P::weapons},
            Field{"playerCollectResources", &P::playerCollectResources});
    }

    bool IsCanMove() const override { return isCanMove_; }
    float Damage() const { return damage; }
    const DropStore& Store() const override { return store_; }
    Event<> OnChangeStore;

    // ---- carried items -------------------------------------------------------------------------------
    /// One unit of `drop` arrived: counted, saved, shown as a label, a row and the stack.
    void AddToStore(const DropInfo* drop) override;
    /// Takes `count` units out, or the whole kind when `count` is at least what is carried.
    void RemoveFromStore(const DropInfo* drop, int count);

    // ---- combat ---------------------------------------------------------------------------------------
    /// An enemy's hit; at 0 hit points or below the character dies and respawns after a delay.
    void AddDamage(float newDamage) override;

    // ---- what the game's summary and tests read --------------------------------------------------------
    float LevelTime() const { return levelTime; }
    /// Whole seconds played on the level, over restarts of the app: what the par star is judged by.
    int LevelPlaySeconds() const;
    /// Items that reached the store since the level began (restored ones not counted).
    int ItemsGathered() const { return itemsGathered; }
    int DeathCount() const { return deathCount; }
    float CurrentHp() const { return currentHp; }
    bool IsHandingOverTo(const TakeDrop& point) const;

    void Start() override;
    void PhysicsTick(float stepSeconds) override;
    void Tick(float deltaSeconds) override;
    void OnTriggerEnter(Collider& other) override;
    void OnPauseChange(bool paused) override;
    void OnTeardown() override;

private:
    // store and stack
    /// False after a win, when nothing is written.
    bool SaveStore() const;
    void RefreshStoreCanvas();
    void RefreshStack();
    /// Readies the room for what carrying and handing over hold at once: see Prewarm in platform/scene.h.
    void PrewarmCarrying() const;
    void ShowLootLabel(const DropInfo* drop);
    // hand-over
    void StartHandOver(TakeDrop& point);
    /// Where the next item would go on the stack (world): handed items are seen leaving from there.
    Vec3 StackTop() const;
    Routine GiveDropFromStore(DropStore drops, Ref<TakeDrop> takeDrop);
    // combat and gathering
    void SwingScan();
    void ShowWeapons(PlayerWeaponType type);
    void HideWeapons();
    void RegenerateHp();
    void PickUpDrop();
    Routine ResourceDelay(Ref<Resource> resource);
    /// The enemy is looked up again after the wind-up: it may have died meanwhile.
    Routine EnemyDelay(Ref<GameObject> enemyObject);
    Routine RecoveryPlayer();
    void RefreshHpBar();
    void SaveCloseData();
    void SaveEarnedCoins() const;
    void SavePlaySeconds() const;
    /// The bought upgrades strengthen the authored speed, swing and hand-over.
    void ApplyUpgrades();
    void OnUpgradeBought(UpgradeKind kind);

    // designer-set
    float moveSpeed = 6.0f;
    float baseHp = 100.0f;
    float damage = 10.0f;
    float collectDistance = 2.0f;
    float collectDelay = 0.5f;
    float delayBeforeAttack = 0.25f;
    float hpRecoverySpeed = 5.0f;
    float hpRecoveryTime = 2.0f;
    float collectDropRadius = 1.5f;
    float attackAngle = 70.0f;
    bool isNeedStack = true;
    Int2 gridSize{2, 2};
    float yOffset = 0.3f;
    float xOffset = 0.4f;
    float zOffset = 0.4f;
    float dropLimit = 10.0f;
    int stackPerDrop = 1;
    /// How far each change bounces the stack's scale.
    Vec3 stackPunch{0.0f, 0.25f, 0.0f};
    Ref<Joystick> joystick;
    Ref<Rigidbody> rigidbody;
    Ref<Animator> animator;
    LayerMask collectableMask;
    Ref<GameObject> storeCanvasContainer;
    Ref<StoreUIElement> storeElementPrefab;
    GameVaultManager* gameVaultManager = nullptr;
    Ref<LootEffect> lootEffectPrefab;
    Ref<Slider> hpBar;
    Ref<GameObject> canvasTransform;
    LayerMask dropMask;
    Ref<GameObject> stackContainer;
    float playerRecoveryDelay = 3.0f;
    float giveDropDelay = 0.3f;
    float giveDropDelayStep = 0.05f;
    float deltaDropCreate = 0.5f;
    Ref<ParticleSystem> collectDropParticlePrefab;
    Ref<ParticleSystem> enemyDamagePrefab;
    std::vector<PlayerWeapon> weapons;
    /// The weapon's contact volume; linked to this player at start.
    Ref<PlayerCollectResources> playerCollectResources;

    // run-time
    struct Authored {
        float moveSpeed = 0.0f;
        float damage = 0.0f;
        float giveDropDelay = 0.0f;
        float giveDropDelayStep = 0.0f;
    };
    Authored authored_;  // the designer's values, before the upgrades
    double lastCollectTime = 0.0;
    double lastHpRecoveryTime = 0.0;
    Ref<Camera> camera;
    std::array<Collider*, 1> dropCheck{};
    std::array<Collider*, 10> attackCheck{};
    float currentHp = 0.0f;
    Vec3 startStackScale{0.0f};
    bool isCanMove_ = true;
    Vec3 startPosition{0.0f};
    std::vector<std::pair<Ref<TakeDrop>, RoutineHandle>> currentGiveDrop;
    RoutineHandle enemyDelayCoroutine;
    RoutineHandle resourceDelayCoroutine;
    float levelTime = 0.0f;
    int playedBefore_ = 0;  // whole seconds the save held from before this scene started
    int itemsGathered = 0;
    int deathCount = 0;
    DropStore store_;
    std::vector<StoreData> saveStore;
};

}  // namespace sf
