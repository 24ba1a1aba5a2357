/*
 * Sends waves of enemies from a camp and takes the camp down when its boss dies. Start looks the
 * camp up in the saved list of destroyed ones, then either removes it or readies one spawn record
 * per part, in the same order as the parts. Tick hands each part that is unlocked and due to
 * SpawnWave, which also updates that part's record. The boss's death leads through OnBossDead to
 * Destroy, which drops the loot and shrinks the camp away; clearing isBaseAlive stops the waves at
 * once.
 */
#include "combat/enemy_base.h"

#include "combat/enemy.h"
#include "combat/player_base.h"
#include "combat/walkable_enemy.h"
#include "core/game_vault_manager.h"
#include "core/progression.h"
#include "core/save_data_manager.h"
#include "economy/open_location_trigger.h"
#include "items/one_shot_effect.h"
#include "platform/clock.h"
#include "platform/particles.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "platform/tween.h"

#include <algorithm>

namespace sf {
namespace {
// A part without a gate may send waves itself, but as a successor it does not count as opened
// here.
bool IsGateOpen(const Ref<OpenLocationTrigger>& gate) { return gate && gate->IsOpen(); }
}  // namespace

void EnemyBase::Start() {
    const std::vector<std::string> destroyed = SaveDataManager::DestroyedEnemyBases();
    if (std::find(destroyed.begin(), destroyed.end(), id) != destroyed.end()) {
        // Removal takes effect at the end of the frame; this frame's tick must not spawn meanwhile.
        isBaseAlive = false;
        sf::Destroy(gameObject());
        // The death listener is not attached yet, so this kill does not come back through
        // OnBossDead.
        if (boss) boss->Kill(false);
        return;
    }
    if (boss) boss->OnDead.AddListener<&EnemyBase::OnBossDead>(this);

    PrewarmWaves();
    isBaseAlive = true;
    currentSpawns.clear();
    // With a last time of 0 the first wave waits for the clock itself to pass SpawnDelay, not for
    // a delay counted from this start.
    for (const EnemyBasePart& part : parts)
        currentSpawns.push_back(
            {.LastSpawnTime = 0.0, .LastSpawnCount = part.MinSpawnCount, .CurrentStepCount = 0});
    lastPartIndex = 0;
}

int EnemyBase::WaveSize(int planned) const {
    // Past the last authored level the same camps send bigger waves of tougher enemies.
    const Progression* progression = vaultManager ? vaultManager->progression : nullptr;
    if (progression == nullptr) return planned;
    return std::min(progression->WaveSize(planned, SaveDataManager::LastLevel()),
                    static_cast<int>(EnemyBasePart::kMaxWave));
}

void EnemyBase::PrewarmWaves() const {
    // A wave's walkers are still on their way, or fighting, when the next waves leave.
    constexpr std::size_t kWavesAlive = 3;
    for (const EnemyBasePart& part : parts) {
        // Waves begin at MinSpawnCount even if it exceeds MaxSpawnCount, hence the larger of the
        // two. A wave of 5 readies 15 enemies but 5 spawn effects.
        const int wave = WaveSize(std::max(part.MinSpawnCount, part.MaxSpawnCount));
        if (wave <= 0) continue;
        if (part.EnemyPrefab) part.EnemyPrefab->PrewarmCopies(kWavesAlive * static_cast<std::size_t>(wave));
        if (particleOnSpawnPrefab)
            Prewarm(particleOnSpawnPrefab->gameObject(), static_cast<std::size_t>(wave));
    }
}

void EnemyBase::OnTeardown() {
    if (boss) boss->OnDead.RemoveListener<&EnemyBase::OnBossDead>(this);
}

void EnemyBase::OnBossDead(Enemy&) { Destroy(); }

void EnemyBase::Tick(float) {
    // No waves behind the win panel: the next level is to start with a whole headquarters.
    if (!isBaseAlive || (vaultManager && vaultManager->IsLevelOver())) return;
    const double now = Clock::Now();
    const int n = static_cast<int>(parts.size());
    for (int i = 0; i < n; ++i) {
        const EnemyBasePart& part = parts[static_cast<std::size_t>(i)];
        if (i < lastPartIndex) continue;
        if (part.OpenLocationTrigger && !part.OpenLocationTrigger->IsOpen()) continue;
        // With gates 0 and 1 open and gate 2 closed, part 0 gives way here and part 1 sends.
        if (i + 1 < n && IsGateOpen(parts[static_cast<std::size_t>(i) + 1].OpenLocationTrigger)) continue;
        lastPartIndex = i;
        EnemyBaseCurrentSpawn& spawn = currentSpawns[static_cast<std::size_t>(i)];
        const bool headquartersStands = vaultManager == nullptr || vaultManager->IsPlayerBaseAlive();
        // The delay keeps running while the headquarters is down, so an overdue wave leaves on the
        // first tick after it stands again.
        if (now > spawn.LastSpawnTime + static_cast<double>(part.SpawnDelay) && headquartersStands)
            SpawnWave(part, spawn);
    }
}

// Gives -1 when no wave is due to come. The part checks must match those in Tick, or the countdown
// would follow the wrong part.
double EnemyBase::SecondsToNextWave() const {
    if (!isBaseAlive || (vaultManager != nullptr && !vaultManager->IsPlayerBaseAlive())) return -1.0;
    const double now = Clock::Now();
    double soonest = -1.0;
    const std::size_t n = std::min(parts.size(), currentSpawns.size());
    for (std::size_t i = static_cast<std::size_t>(lastPartIndex); i < n; ++i) {
        if (parts[i].OpenLocationTrigger && !parts[i].OpenLocationTrigger->IsOpen()) continue;
        if (i + 1 < n && IsGateOpen(parts[i + 1].OpenLocationTrigger)) continue;
        // Last wave at 40 with a delay of 10: at 47 the wait is 3, at 55 it is 0.
        const double wait =
            std::max(0.0, currentSpawns[i].LastSpawnTime + static_cast<double>(parts[i].SpawnDelay) - now);
        if (soonest < 0.0 || wait < soonest) soonest = wait;
    }
    return soonest;
}

void EnemyBase::SpawnWave(const EnemyBasePart& part, EnemyBaseCurrentSpawn& spawn) {
    const Vec3 position = transform().Position();
    const Progression* progression = vaultManager ? vaultManager->progression : nullptr;
    // The record keeps the authored count, so the progression's growth does not compound from wave
    // to wave.
    const int count = WaveSize(spawn.LastSpawnCount);
    const float toughness = progression ? progression->EnemyHealthFactor(SaveDataManager::LastLevel()) : 1.0f;
    for (int k = 0; k < count; ++k) {
        if (part.EnemyPrefab) {
            WalkableEnemy& enemy = Instantiate(*part.EnemyPrefab, position, kIdentity);
            // This raises only the full health; Enemy::Start copies it into the current hit
            // points, so it must come first.
            enemy.Toughen(toughness);
            if (playerBase) enemy.SetTarget(*playerBase);
        }
        if (particleOnSpawnPrefab)
            SpawnOneShot(*particleOnSpawnPrefab, position, particleOnSpawnPrefab->transform().Rotation());
    }
    // From 2, with a step of 1, 3 steps and a maximum of 4, the planned waves run 2, 2, 2, 3, 3,
    // 3, 4.
    if (++spawn.CurrentStepCount >= part.StepsToIncreaseSpawnCount) {
        spawn.LastSpawnCount = std::min(spawn.LastSpawnCount + part.SpawnCountStep, part.MaxSpawnCount);
        spawn.CurrentStepCount = 0;
    }
    spawn.LastSpawnTime = Clock::Now();
}

void EnemyBase::Destroy() {
    // The boss dies once, but a base destroyed twice would be saved twice.
    if (!isBaseAlive) return;
    if (vaultManager == nullptr || !vaultManager->IsLevelOver()) {
        std::vector<std::string> destroyed = SaveDataManager::DestroyedEnemyBases();
        destroyed.push_back(id);
        SaveDataManager::SetDestroyedEnemyBases(destroyed);
    }
    isBaseAlive = false;
    if (vaultManager) vaultManager->SpawnLoot(loot, transform().Position());
    if (particlesOnDestroyPrefab)
        SpawnOneShot(*particlesOnDestroyPrefab, transform().Position(),
                     particlesOnDestroyPrefab->transform().Rotation());
    Services::Haptic().Pop();
    // The object may be gone before the shrink ends, so the callback holds a Ref and checks it.
    const Ref<GameObject> object(&gameObject());
    Tween::Scale(transform(), Vec3{0.0f}, 0.5f).SetEase(Ease::InBack).OnComplete([object] {
        if (object) sf::Destroy(*object);
    });
}

}  // namespace sf
