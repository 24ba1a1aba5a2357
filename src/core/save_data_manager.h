#pragma once
#include "core/save_records.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

/// The only door between the game's progress and the settings store (Services::Settings()).
///
/// Every getter reads the store anew and returns a fresh value the caller owns (the `Read...` forms fill
/// the caller's list, reusing its memory, for the moments of play that read and write back); every setter
/// writes its key and flushes at once. Nothing is cached. Bad saved values never reach the game: a list text
/// that is not the exact saved layout reads as an empty list, a level below 1 as 1, and a health fraction
/// that is NaN or outside [0, 1] as 1.
///
/// Main thread only.
class SaveDataManager {
public:
    using StoreData = sf::StoreData;
    using LevelDrops = sf::LevelDrops;
    using TowerLevel = sf::TowerLevel;
    template <class T>
    using SaveContainer = sf::SaveContainer<T>;

    // Each constant is its stored key in capitals, so that one is found from the other.
    // NOLINTBEGIN(readability-identifier-naming)
    static constexpr std::string_view LAST_LEVEL = "last_level";
    static constexpr std::string_view DESTROYED_ENEMY_BASES = "destroyed_enemy_bases";
    static constexpr std::string_view LEVEL_DROP_OBJECTS = "level_drop_objects";
    static constexpr std::string_view LEVEL_BUY_OBJECTS = "level_buy_objects";
    static constexpr std::string_view TOWER_LEVELS = "tower_levels";
    static constexpr std::string_view PLAYER_STORE = "player_store";
    static constexpr std::string_view PLAYER_HP = "player_hp";
    static constexpr std::string_view PLAYER_BASE_HP = "player_base_hp";
    static constexpr std::string_view LEVEL_COLLECTED = "level_collected";
    static constexpr std::string_view LEVEL_SPENT = "level_spent";
    static constexpr std::string_view COINS = "coins";
    static constexpr std::string_view LEVEL_STARS = "level_stars";
    static constexpr std::string_view UPGRADES = "upgrades";
    static constexpr std::string_view LEVEL_BASE_LOST = "level_base_lost";
    static constexpr std::string_view LEVEL_PLAY_SECONDS = "level_play_seconds";
    static constexpr std::string_view HINTS_SEEN = "hints_seen";
    // NOLINTEND(readability-identifier-naming)

    /// How a key's value is stored: a native int (a level number, or a count from 0) or float, or the JSON
    /// text of a list of ids or records.
    enum class Kind {
        Int,
        Count,
        Float,
        IdList,
        StoreDataList,
        LevelDropsList,
        TowerLevelList,
        LevelStarsList,
        UpgradeLevelList
    };
    struct KeyInfo {
        std::string_view key;
        Kind kind;
        bool levelProgress;  // one of the keys reset when a level is won
    };
    static constexpr std::array<KeyInfo, 16> kKeys = {{
        {LAST_LEVEL, Kind::Int, false},
        {DESTROYED_ENEMY_BASES, Kind::IdList, true},
        {LEVEL_DROP_OBJECTS, Kind::LevelDropsList, true},
        {LEVEL_BUY_OBJECTS, Kind::IdList, true},
        {TOWER_LEVELS, Kind::TowerLevelList, true},
        {PLAYER_STORE, Kind::StoreDataList, true},
        {PLAYER_HP, Kind::Float, true},
        {PLAYER_BASE_HP, Kind::Float, true},
        {LEVEL_COLLECTED, Kind::StoreDataList, true},
        {LEVEL_SPENT, Kind::StoreDataList, true},
        {LEVEL_BASE_LOST, Kind::Count, true},     // 1 once the headquarters fell on the level in play
        {LEVEL_PLAY_SECONDS, Kind::Count, true},  // whole seconds played on the level in play, over restarts
        // What carries from level to level: kept by a level's progress reset, cleared only by a full reset.
        {COINS, Kind::Count, false},
        {LEVEL_STARS, Kind::LevelStarsList, false},
        {UPGRADES, Kind::UpgradeLevelList, false},
        {HINTS_SEEN, Kind::IdList, false},
    }};

    static constexpr int kDefaultLevel = 1;
    static constexpr float kDefaultHp = 1.0f;
    /// The values the getters pass through; anything else reads as the default.
    static constexpr bool IsValidLevel(int level) { return level >= 1; }
    static constexpr bool IsValidHpFraction(float fraction) { return fraction >= 0.0f && fraction <= 1.0f; }
    static constexpr bool IsValidCount(int count) { return count >= 0; }

    /// The level in play, counting from 1 and not wrapped at the last authored level.
    static int LastLevel();
    static void SetLastLevel(int level);

    /// Ids of the enemy bases destroyed on the level in play.
    static std::vector<std::string> DestroyedEnemyBases();
    static void SetDestroyedEnemyBases(const std::vector<std::string>& ids);

    /// What each incomplete deposit point of the level in play has received.
    static std::vector<LevelDrops> LevelDropObjects();
    static void ReadLevelDropObjects(std::vector<LevelDrops>& records);
    static void SetLevelDropObjects(const std::vector<LevelDrops>& records);

    /// The bought list: ids of the deposit points completed on the level in play.
    static std::vector<std::string> LevelBuyObjects();
    static void ReadLevelBuyObjects(std::vector<std::string>& ids);
    static void SetLevelBuyObjects(const std::vector<std::string>& ids);

    /// One record per build point upgraded on the level in play.
    static std::vector<TowerLevel> TowerLevels();
    static void SetTowerLevels(const std::vector<TowerLevel>& records);

    /// The player's carried items, one record per kind.
    static std::vector<StoreData> PlayerStore();
    static void SetPlayerStore(const std::vector<StoreData>& records);

    /// The item ledger of the level in play (docs/storage.md, "The item ledger"): every unit that entered the
    /// player's store, and every unit that completed deposit points used up. Counts stop at 2^31-1. Written
    /// only: `save show` is where they are read.
    static void AddLevelCollected(std::string_view dropName, int count);
    static void AddLevelSpent(std::string_view dropName, int count);
    /// Writes any of the StoreData list keys: the player's store or a ledger list.
    static void SetStoreDataList(std::string_view key, const std::vector<StoreData>& records);

    /// Coins earned over every level and not yet spent; a negative saved value reads as 0.
    static int Coins();
    static void SetCoins(int coins);

    /// Whether the headquarters fell on the level in play, even if it was rebuilt since.
    static bool LevelBaseLost();
    static void SetLevelBaseLost(bool lost);

    /// Whole seconds played on the level in play before the scene now running, kept over restarts of the app
    /// so the par star counts the whole level; a negative saved value reads as 0.
    static int LevelPlaySeconds();
    static void SetLevelPlaySeconds(int seconds);

    /// The best stars won on each saved level number, in the order the levels were first won.
    static std::vector<LevelStars> LevelStarsList();
    static void SetLevelStars(const std::vector<LevelStars>& records);
    /// The best stars on `level`, 0 when it was never won.
    static int BestStars(int level);
    /// Keeps `stars` for `level` when they beat the best so far; the best never goes down.
    static void RecordStars(int level, int stars);

    /// The upgrades bought so far, one record per upgrade.
    static std::vector<UpgradeLevel> Upgrades();
    static void SetUpgrades(const std::vector<UpgradeLevel>& records);
    /// How many levels of the upgrade `id` are bought, 0 when none.
    static int UpgradeLevelOf(std::string_view id);
    static void SetUpgradeLevel(std::string_view id, int level);

    /// Ids of the one-time hints already shown (and of the first drag, once made): shown once per save.
    static std::vector<std::string> HintsSeen();
    static void SetHintsSeen(const std::vector<std::string>& ids);
    static bool HasSeenHint(std::string_view id);
    /// Adds `id` to the seen hints, once.
    static void MarkHintSeen(std::string_view id);

    /// Health as a fraction of full health, in [0, 1].
    static float PlayerHp();
    static void SetPlayerHp(float fraction);
    static float PlayerBaseHp();
    static void SetPlayerBaseHp(float fraction);

private:
    template <class T>
    static void ReadList(std::string_view key, std::vector<T>& out);
    template <class T>
    static std::vector<T> GetListFromJson(std::string_view key);
    template <class T>
    static void SaveListToJson(std::string_view key, const std::vector<T>& list);
    static void AddToCount(std::string_view key, std::string_view dropName, int count);
    static float GetHpFraction(std::string_view key);
    /// A count key's value; a negative one reads as 0.
    static int GetCount(std::string_view key);
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
};

}  // namespace sf
