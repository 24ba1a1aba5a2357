#include "core/save_data_manager.h"

#include "platform/services.h"

#include <algorithm>
#include <limits>

namespace sf {

namespace {
// The text of the list being read or written. The game saves at every pickup and hand-over, so the text and
// the lists read for a change keep their memory from one save to the next.
std::string& TextScratch() {
    static std::string text;
    return text;
}
}  // namespace

template <class T>
void SaveDataManager::ReadList(std::string_view key, std::vector<T>& out) {
    SettingsStore& store = Services::Settings();
    if (!store.HasKey(key)) {
        out.clear();
        return;
    }
    std::string& text = TextScratch();
    store.ReadString(key, text);
    ReadSaveList(text, out);
}

template <class T>
std::vector<T> SaveDataManager::GetListFromJson(std::string_view key) {
    std::vector<T> list;
    ReadList(key, list);
    return list;
}

template <class T>
void SaveDataManager::SaveListToJson(std::string_view key, const std::vector<T>& list) {
    SettingsStore& store = Services::Settings();
    std::string& text = TextScratch();
    WriteSaveListText(list, text);
    store.SetString(key, text);
    store.Flush();
}

float SaveDataManager::GetHpFraction(std::string_view key) {
    const float fraction = Services::Settings().GetFloat(key, kDefaultHp);
    // NaN fails both comparisons of the range check, so it falls back to full health as well.
    return IsValidHpFraction(fraction) ? fraction : kDefaultHp;
}

void SaveDataManager::SetFloat(std::string_view key, float value) {
    SettingsStore& store = Services::Settings();
    store.SetFloat(key, value);
    store.Flush();
}

int SaveDataManager::LastLevel() {
    const int level = Services::Settings().GetInt(LAST_LEVEL, kDefaultLevel);
    // A missing key and a bad value end alike: a stored 0 or -3 reads as level 1.
    return IsValidLevel(level) ? level : kDefaultLevel;
}

void SaveDataManager::SetLastLevel(int level) { SetInt(LAST_LEVEL, level); }

std::vector<std::string> SaveDataManager::DestroyedEnemyBases() {
    return GetListFromJson<std::string>(DESTROYED_ENEMY_BASES);
}
void SaveDataManager::SetDestroyedEnemyBases(const std::vector<std::string>& ids) {
    SaveListToJson(DESTROYED_ENEMY_BASES, ids);
}

std::vector<LevelDrops> SaveDataManager::LevelDropObjects() {
    return GetListFromJson<LevelDrops>(LEVEL_DROP_OBJECTS);
}
void SaveDataManager::ReadLevelDropObjects(std::vector<LevelDrops>& records) {
    ReadList(LEVEL_DROP_OBJECTS, records);
}
void SaveDataManager::SetLevelDropObjects(const std::vector<LevelDrops>& records) {
    SaveListToJson(LEVEL_DROP_OBJECTS, records);
}

std::vector<std::string> SaveDataManager::LevelBuyObjects() {
    return GetListFromJson<std::string>(LEVEL_BUY_OBJECTS);
}
void SaveDataManager::ReadLevelBuyObjects(std::vector<std::string>& ids) { ReadList(LEVEL_BUY_OBJECTS, ids); }
void SaveDataManager::SetLevelBuyObjects(const std::vector<std::string>& ids) {
    SaveListToJson(LEVEL_BUY_OBJECTS, ids);
}

std::vector<TowerLevel> SaveDataManager::TowerLevels() { return GetListFromJson<TowerLevel>(TOWER_LEVELS); }
void SaveDataManager::SetTowerLevels(const std::vector<TowerLevel>& records) {
    SaveListToJson(TOWER_LEVELS, records);
}

std::vector<StoreData> SaveDataManager::PlayerStore() { return GetListFromJson<StoreData>(PLAYER_STORE); }
void SaveDataManager::SetPlayerStore(const std::vector<StoreData>& records) {
    SaveListToJson(PLAYER_STORE, records);
}

void SaveDataManager::AddLevelCollected(std::string_view dropName, int count) {
    AddToCount(LEVEL_COLLECTED, dropName, count);
}

void SaveDataManager::AddLevelSpent(std::string_view dropName, int count) {
    AddToCount(LEVEL_SPENT, dropName, count);
}

void SaveDataManager::SetStoreDataList(std::string_view key, const std::vector<StoreData>& records) {
    SaveListToJson(key, records);
}

void SaveDataManager::AddToCount(std::string_view key, std::string_view dropName, int count) {
    if (count <= 0) return;
    static std::vector<StoreData> counts;
    ReadList(key, counts);
    auto it = std::find_if(counts.begin(), counts.end(),
                           [&](const StoreData& r) { return r.DropName == dropName; });
    if (it == counts.end()) {
        counts.emplace_back().Count = count;
        counts.back().DropName.assign(dropName);
    } else {
        constexpr int kMost = std::numeric_limits<int>::max();
        it->Count = it->Count > kMost - count ? kMost : it->Count + count;
    }
    SaveListToJson(key, counts);
}

int SaveDataManager::GetCount(std::string_view key) {
    const int count = Services::Settings().GetInt(key, 0);
    return IsValidCount(count) ? count : 0;
}

void SaveDataManager::SetInt(std::string_view key, int value) {
    SettingsStore& store = Services::Settings();
    store.SetInt(key, value);
    store.Flush();
}

int SaveDataManager::Coins() { return GetCount(COINS); }

void SaveDataManager::SetCoins(int coins) { SetInt(COINS, coins); }

bool SaveDataManager::LevelBaseLost() { return Services::Settings().GetInt(LEVEL_BASE_LOST, 0) > 0; }

void SaveDataManager::SetLevelBaseLost(bool lost) { SetInt(LEVEL_BASE_LOST, lost ? 1 : 0); }

int SaveDataManager::LevelPlaySeconds() { return GetCount(LEVEL_PLAY_SECONDS); }

void SaveDataManager::SetLevelPlaySeconds(int seconds) { SetInt(LEVEL_PLAY_SECONDS, seconds); }

std::vector<LevelStars> SaveDataManager::LevelStarsList() { return GetListFromJson<LevelStars>(LEVEL_STARS); }

void SaveDataManager::SetLevelStars(const std::vector<LevelStars>& records) {
    SaveListToJson(LEVEL_STARS, records);
}

int SaveDataManager::BestStars(int level) {
    for (const LevelStars& record : LevelStarsList())
        if (record.Level == level) return record.Stars;
    return 0;
}

void SaveDataManager::RecordStars(int level, int stars) {
    if (stars < 1 || stars > kMaxStars || !IsValidLevel(level)) return;
    std::vector<LevelStars> records = LevelStarsList();
    auto it =
        std::find_if(records.begin(), records.end(), [&](const LevelStars& r) { return r.Level == level; });
    if (it == records.end()) {
        records.push_back({level, stars});
    } else if (it->Stars < stars) {
        it->Stars = stars;
    } else {
        return;
    }
    SetLevelStars(records);
}

std::vector<UpgradeLevel> SaveDataManager::Upgrades() { return GetListFromJson<UpgradeLevel>(UPGRADES); }
void SaveDataManager::SetUpgrades(const std::vector<UpgradeLevel>& records) {
    SaveListToJson(UPGRADES, records);
}

int SaveDataManager::UpgradeLevelOf(std::string_view id) {
    for (const UpgradeLevel& record : Upgrades())
        if (record.Id == id) return record.Level;
    return 0;
}

void SaveDataManager::SetUpgradeLevel(std::string_view id, int level) {
    if (level < 1) return;
    std::vector<UpgradeLevel> records = Upgrades();
    auto it = std::find_if(records.begin(), records.end(), [&](const UpgradeLevel& r) { return r.Id == id; });
    if (it == records.end())
        records.push_back({std::string(id), level});
    else
        it->Level = level;
    SetUpgrades(records);
}

std::vector<std::string> SaveDataManager::HintsSeen() { return GetListFromJson<std::string>(HINTS_SEEN); }
void SaveDataManager::SetHintsSeen(const std::vector<std::string>& ids) { SaveListToJson(HINTS_SEEN, ids); }

bool SaveDataManager::HasSeenHint(std::string_view id) {
    const std::vector<std::string> seen = HintsSeen();
    return std::find(seen.begin(), seen.end(), id) != seen.end();
}

void SaveDataManager::MarkHintSeen(std::string_view id) {
    std::vector<std::string> seen = HintsSeen();
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) return;
    seen.emplace_back(id);
    SetHintsSeen(seen);
}

float SaveDataManager::PlayerHp() { return GetHpFraction(PLAYER_HP); }
void SaveDataManager::SetPlayerHp(float fraction) { SetFloat(PLAYER_HP, fraction); }

float SaveDataManager::PlayerBaseHp() { return GetHpFraction(PLAYER_BASE_HP); }
void SaveDataManager::SetPlayerBaseHp(float fraction) { SetFloat(PLAYER_BASE_HP, fraction); }

}  // namespace sf
