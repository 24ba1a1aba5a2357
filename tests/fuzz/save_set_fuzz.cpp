// `stackfort save set KEY VALUE`, the save tool's checks of a value before it writes it. An input is
//     player_store
//     {"Elements":[{"Count":3,"DropName":"Wood"}]}
// the key on the first line, the value after it. A refused value leaves the store untouched; an accepted one
// reads back through the game's own getters as what was stored, and `save show` shows it as a value that
// `save set` takes again unchanged.
#include "app/game_settings.h"
#include "app/save_tool.h"
#include "core/save_data_manager.h"
#include "core/save_records.h"
#include "engine/current_world.h"
#include "json_mutator.h"
#include "platform/services.h"
#include "runtime/runtime.h"
#include "storage/memory_settings_store.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using sf::SaveDataManager;

sf::Runtime* g_runtime = nullptr;

int Set(sf::SettingsStore& store, const std::string& key, const std::string& value) {
    std::ostringstream out, err;
    const int result = sf::RunSaveTool(sf::detail::CurrentWorld(), {"set", key, value}, store, out, err);
    if (result != 0 && result != 2) std::abort();
    if ((result == 0) != err.str().empty()) std::abort();  // a refusal says why; a success says nothing
    return result;
}

/// What `save show` prints after "KEY = ".
std::string Shown(sf::SettingsStore& store, const std::string& key) {
    std::ostringstream out, err;
    if (sf::RunSaveTool(sf::detail::CurrentWorld(), {"show"}, store, out, err) != 0) std::abort();
    std::istringstream lines(out.str());
    const std::string prefix = key + " = ";
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(prefix)) return line.substr(prefix.size());
    std::abort();
}

bool Untouched(const sf::SettingsStore& store) {
    for (const SaveDataManager::KeyInfo& info : SaveDataManager::kKeys)
        if (store.HasKey(info.key)) return false;
    for (const sf::SettingKey& setting : sf::SettingKeys())
        if (store.HasKey(setting.key)) return false;
    return true;
}

bool IsSetting(const std::string& key) {
    for (const sf::SettingKey& setting : sf::SettingKeys())
        if (setting.key == key) return true;
    return false;
}

/// The game's own reading of `key`, written as the store would hold it; none for an unknown key.
std::optional<std::string> GameReads(const sf::SettingsStore& store, const std::string& key) {
    if (IsSetting(key)) {
        sf::MemorySettingsStore written;
        sf::SaveGameSettings(sf::LoadGameSettings(store), written);
        return written.GetString(key);
    }
    if (key == SaveDataManager::LAST_LEVEL) return std::to_string(SaveDataManager::LastLevel());
    if (key == SaveDataManager::PLAYER_HP) return std::to_string(SaveDataManager::PlayerHp());
    if (key == SaveDataManager::PLAYER_BASE_HP) return std::to_string(SaveDataManager::PlayerBaseHp());
    if (key == SaveDataManager::PLAYER_STORE) return sf::SaveListText(SaveDataManager::PlayerStore());
    if (key == SaveDataManager::TOWER_LEVELS) return sf::SaveListText(SaveDataManager::TowerLevels());
    if (key == SaveDataManager::LEVEL_DROP_OBJECTS)
        return sf::SaveListText(SaveDataManager::LevelDropObjects());
    if (key == SaveDataManager::LEVEL_BUY_OBJECTS)
        return sf::SaveListText(SaveDataManager::LevelBuyObjects());
    if (key == SaveDataManager::DESTROYED_ENEMY_BASES)
        return sf::SaveListText(SaveDataManager::DestroyedEnemyBases());
    if (key == SaveDataManager::COINS) return std::to_string(SaveDataManager::Coins());
    if (key == SaveDataManager::LEVEL_BASE_LOST)
        return std::to_string(SaveDataManager::LevelBaseLost() ? 1 : 0);
    if (key == SaveDataManager::LEVEL_PLAY_SECONDS)
        return std::to_string(SaveDataManager::LevelPlaySeconds());
    return std::nullopt;
}

/// What the store holds under `key`, in the form GameReads gives.
std::string Stored(const sf::SettingsStore& store, const std::string& key) {
    if (key == SaveDataManager::LAST_LEVEL || key == SaveDataManager::COINS ||
        key == SaveDataManager::LEVEL_BASE_LOST || key == SaveDataManager::LEVEL_PLAY_SECONDS)
        return std::to_string(store.GetInt(key));
    if (key == SaveDataManager::PLAYER_HP || key == SaveDataManager::PLAYER_BASE_HP)
        return std::to_string(store.GetFloat(key));
    return store.GetString(key);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_runtime = new sf::Runtime;
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    return sf::fuzz::MutateInput(data, size, maxSize, seed, 1);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Command-line words hold no NUL.
    const auto newline = input.find('\n');
    if (newline == std::string::npos || input.find('\0') != std::string::npos) return -1;
    const std::string key = input.substr(0, newline);
    const std::string value = input.substr(newline + 1);

    sf::MemorySettingsStore store;
    g_runtime->services().SetSettings(&store);
    if (Set(store, key, value) != 0) {
        if (!Untouched(store)) std::abort();
    } else {
        const std::optional<std::string> read = GameReads(store, key);
        if (!read || *read != Stored(store, key)) std::abort();
        const std::string shown = Shown(store, key);
        if (Set(store, key, shown) != 0 || Shown(store, key) != shown) std::abort();
    }
    g_runtime->services().SetSettings(nullptr);
    return 0;
}
