#pragma once
#include "items/drop_count.h"
#include "platform/fields.h"
#include "platform/object.h"
#include "platform/ref.h"

#include <string>
#include <vector>

namespace sf {

class Enemy;
class GameVaultManager;
class OpenLocationTrigger;
class ParticleSystem;
class PlayerBase;
class WalkableEnemy;

/// A hostile structure that sends growing waves of walking enemies to the headquarters on a schedule split
/// into parts, each gated by a location unlock, so the base turns harder as the level opens up. Killing its
/// boss destroys it for good: loot, a shrink, and its id saved among the destroyed bases.
class EnemyBase : public Component {
public:
    /// One stretch of the schedule.
    struct EnemyBasePart {
        /// Every enemy of a wave is made at once; no level needs a hundred.
        static constexpr double kMaxWave = 100;
        static constexpr Range kWaveRange{0, kMaxWave};
        /// Waves come at least a second apart: every wave is a crowd, and one a frame would never end.
        static constexpr Range kSpawnDelayRange{1, kIntervalRange.max};

        static constexpr auto Fields() {
            using P = EnemyBasePart;
            return sf::Fields(Field{"EnemyPrefab", &P::EnemyPrefab},
                              Field{"SpawnDelay", &P::SpawnDelay, kSpawnDelayRange},
                              Field{"MinSpawnCount", &P::MinSpawnCount, kWaveRange},
                              Field{"SpawnCountStep", &P::SpawnCountStep, Range{-kMaxWave, kMaxWave}},
                              Field{"MaxSpawnCount", &P::MaxSpawnCount, kWaveRange},
                              Field{"StepsToIncreaseSpawnCount", &P::StepsToIncreaseSpawnCount},
                              Field{"OpenLocationTrigger", &P::OpenLocationTrigger});
        }

        Ref<WalkableEnemy> EnemyPrefab;
        float SpawnDelay = 10.0f;           ///< seconds between two waves
        int MinSpawnCount = 1;              ///< size of the first wave
        int SpawnCountStep = 1;             ///< growth of the wave size per growth step
        int MaxSpawnCount = 1;              ///< cap on the wave size
        int StepsToIncreaseSpawnCount = 1;  ///< waves per growth step
        /// The unlock that gates this part; unset: no gate. A part is current while its own gate is open and
        /// the next part's is not.
        Ref<sf::OpenLocationTrigger> OpenLocationTrigger;
    };

    /// A part's wave counters.
    struct EnemyBaseCurrentSpawn {
        double LastSpawnTime = 0.0;
        int LastSpawnCount = 0;    ///< the size of the next wave
        int CurrentStepCount = 0;  ///< waves since the size last grew
    };

    static constexpr auto Fields() {
        using B = EnemyBase;
        return sf::Fields(Field{"id", &B::id, FieldRule::Unique}, Field{"boss", &B::boss},
                          Field{"parts", &B::parts}, Field{"playerBase", &B::playerBase},
                          Field{"loot", &B::loot}, Field{"vaultManager", &B::vaultManager},
                          Field{"particleOnSpawnPrefab", &B::particleOnSpawnPrefab},
                          Field{"particlesOnDestroyPrefab", &B::particlesOnDestroyPrefab});
    }

    /// Destroys the base for good; runs when the boss dies.
    void Destroy();

    bool IsBaseAlive() const { return isBaseAlive; }
    /// Index of the schedule part in use; it never goes back.
    int CurrentPartIndex() const { return lastPartIndex; }
    /// Seconds until the next wave leaves (0 when one is due), or -1 while none will: the base is gone, the
    /// headquarters is lost, or every part still waits for its gate. What the wave counter on screen shows.
    double SecondsToNextWave() const;

    void Start() override;
    void Tick(float deltaSeconds) override;
    void OnTeardown() override;

private:
    void OnBossDead(Enemy& dead);
    /// The size of a wave planned at `planned` enemies on the level in play.
    int WaveSize(int planned) const;
    /// Readies the room for what a fight against this camp holds at once.
    void PrewarmWaves() const;
    void SpawnWave(const EnemyBasePart& part, EnemyBaseCurrentSpawn& spawn);

    std::string id;
    Ref<Enemy> boss;
    std::vector<EnemyBasePart> parts;
    Ref<PlayerBase> playerBase;
    std::vector<DropCount> loot;
    GameVaultManager* vaultManager = nullptr;
    Ref<ParticleSystem> particleOnSpawnPrefab;
    Ref<ParticleSystem> particlesOnDestroyPrefab;

    std::vector<EnemyBaseCurrentSpawn> currentSpawns;
    bool isBaseAlive = true;
    int lastPartIndex = 0;
};

}  // namespace sf
