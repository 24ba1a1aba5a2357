#pragma once
#include "core/player_character.h"
#include "items/drop_count.h"
#include "platform/asset.h"
#include "platform/event.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/ref.h"

#include <span>
#include <string_view>
#include <vector>

namespace sf {

class Drop;
class DropInfo;
class Progression;

/// The game-state hub every level shares: whether the headquarters stands, the current player, the drop
/// catalogue, and the events through which the headquarters, the player and the win reach everyone else.
/// A shared asset: it outlives every level scene, so scene listeners remove themselves in teardown.
class GameVaultManager : public Asset {
public:
    static constexpr auto Fields() {
        return sf::Fields(Field{"allDrops", &GameVaultManager::allDrops},
                          Field{"progression", &GameVaultManager::progression});
    }

    bool IsPlayerBaseAlive() const { return isPlayerBaseAlive_; }
    /// From the win, or from leaving the level for another, until the next level's player starts. The
    /// level's progress is reset by then, and its scene runs on behind the win panel until it is unloaded:
    /// what still happens there (waves, strikes, items landing, points settling, pause, teardown) must
    /// neither hurt the headquarters nor write the progress again.
    bool IsLevelOver() const { return isLevelOver_; }

    /// Kills every active walking enemy without loot.
    void HideAllWalkableEnemies();
    /// The headquarters fell: enemies vanish, the loss is reported, listeners hear false.
    void LosePlayerBase();
    void AttackPlayerBase(bool isAttack) { OnPlayerBaseAttack.Invoke(isAttack); }
    void PlayerMove() { OnPlayerMove.Invoke(); }
    /// The level is won: listeners hear it, enemies vanish, the finish is reported, the saved level moves on
    /// and the level progress is reset.
    void PlayerWin(int time, int deathCount);
    /// Writes the level progress empty (carried items, deposits, towers, destroyed bases) and full health.
    void ResetPlayerSave();
    /// Ends the level in play without a win, for the next one to load: its progress is reset and is not
    /// written again by its scene.
    void LeaveLevel();
    /// The headquarters stands again (also at every player start); listeners hear true.
    void RecoveryPlayerBase();
    /// The player of a level starts: the level is in play, not won.
    void StartLevel() {
        isLevelOver_ = false;
        enemiesDefeated_ = 0;
    }
    /// An enemy fell to damage in the level in play (the win panel counts them).
    void CountDefeat() { ++enemiesDefeated_; }
    int EnemiesDefeated() const { return enemiesDefeated_; }

    /// The first catalogue template carrying exactly this kind, or null.
    Drop* GetDropByInfo(const DropInfo* info) const;
    /// The first catalogue template whose kind has this name (exact comparison), or null.
    Drop* GetDropByName(std::string_view dropName) const;
    /// Count copies per entry, all at `position`, each with its own random rotation, at the top level.
    /// Kinds missing from the catalogue are skipped.
    void SpawnLoot(std::span<const DropCount> loot, Vec3 position) const;

    std::vector<Ref<Drop>> allDrops;
    /// Coins, stars and upgrades that carry between levels; none in content that has no campaign.
    Progression* progression = nullptr;
    Ref<PlayerCharacter> Player;

    Event<bool> OnPlayerBaseChangeState;
    Event<bool> OnPlayerBaseAttack;
    Event<> OnPlayerWin;
    Event<> OnPlayerMove;

private:
    bool isPlayerBaseAlive_ = true;
    bool isLevelOver_ = false;
    int enemiesDefeated_ = 0;
};

}  // namespace sf
