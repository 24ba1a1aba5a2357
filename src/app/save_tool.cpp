/*
 * Shows, resets and sets the values of a save from the command line. The folder form of
 * RunSaveTool opens the store and turns storage errors into exit code 1; the store form picks the
 * command and returns 0, or 2 for a bad command or value. Keys come from two tables:
 * SaveDataManager's, handled by Describe and Set, and the game settings, handled by
 * DescribeSetting and SetSetting. Set writes through SaveDataManager's static setters, so an
 * InstalledStore has to be alive around it.
 */
#include "app/save_tool.h"

#include "app/game_settings.h"
#include "core/save_data_manager.h"
#include "engine/world.h"
#include "platform/from_chars.h"
#include "platform/services.h"
#include "storage/settings_store_error.h"
#include "storage/sqlite_settings_store.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>

namespace sf {
namespace {

using Kind = SaveDataManager::Kind;
using KeyInfo = SaveDataManager::KeyInfo;

constexpr const char* kUsage =
    "usage: stackfort save show | reset [--all] | set KEY VALUE [--data-dir DIR]\n";

// The game's static classes reach the store through Services; the tool points them at its own for a while.
class InstalledStore {
public:
    // SetSettings hands back the store it replaces; the destructor puts that one back, on early
    // returns and exceptions too. The store passed in must outlive this object.
    InstalledStore(World& world, SettingsStore& store)
        : world_(world), previous_(world.services().SetSettings(&store)) {}
    ~InstalledStore() { world_.services().SetSettings(previous_); }
    // A copy's destructor would put the previous store back while the original is still in use.
    InstalledStore(const InstalledStore&) = delete;
    InstalledStore& operator=(const InstalledStore&) = delete;

private:
    World& world_;
    SettingsStore* previous_;
};

// The result points into the static key table and is null for an unknown key.
const KeyInfo* FindKey(std::string_view key) {
    for (const KeyInfo& info : SaveDataManager::kKeys)
        if (info.key == key) return &info;
    return nullptr;
}

bool IsSetting(std::string_view key) {
    for (const SettingKey& setting : SettingKeys())
        if (setting.key == key) return true;
    return false;
}

// The settings always get a leading comma, as the save keys have already started the list.
std::string KeyList() {
    std::string list;
    for (const KeyInfo& info : SaveDataManager::kKeys)
        list += (list.empty() ? "" : ", ") + std::string(info.key);
    for (const SettingKey& setting : SettingKeys()) list += ", " + std::string(setting.key);
    return list;
}

// to_chars writes the shortest text that reads back as the same float, so 0.1f shows as 0.1. It
// adds no terminating null, hence the string is built from result.ptr.
std::string FormatFloat(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

template <class T>
bool ParseWhole(std::string_view text, T& out) {
    // Refuses trailing characters as well as bad numbers: "5 " and "5x" both fail.
    const auto result = FromChars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc{} && result.ptr == text.data() + text.size();
}

// Parses the text as the record type its kind calls for and keeps only the complaint; empty means
// the list is fine, or that the kind is not a list.
std::string ListProblem(Kind kind, std::string_view text) {
    switch (kind) {
        case Kind::IdList: return ParseSaveList<std::string>(text).problem;
        case Kind::StoreDataList: return ParseSaveList<StoreData>(text).problem;
        case Kind::LevelDropsList: return ParseSaveList<LevelDrops>(text).problem;
        case Kind::TowerLevelList: return ParseSaveList<TowerLevel>(text).problem;
        case Kind::LevelStarsList: return ParseSaveList<LevelStars>(text).problem;
        case Kind::UpgradeLevelList: return ParseSaveList<UpgradeLevel>(text).problem;
        case Kind::Int:
        case Kind::Count:
        case Kind::Float: break;
    }
    return {};
}

// A key that exists but yields the default for two different defaults holds a value of another kind.
std::string Describe(const SettingsStore& store, const KeyInfo& info) {
    const std::string_view key = info.key;
    switch (info.kind) {
        case Kind::Int: {
            const std::string reads = "reads as " + std::to_string(SaveDataManager::kDefaultLevel);
            if (!store.HasKey(key)) return "(not set; " + reads + ")";
            // Asks twice to tell a stored 0 from a value that is no number. A stored 0 answers 0
            // both times; a value that cannot be read answers 0 for the default 0 and 1 for the
            // default 1.
            const int32_t value = store.GetInt(key, 0);
            if (value == 0 && store.GetInt(key, 1) == 1) return "(not a whole number; " + reads + ")";
            if (!SaveDataManager::IsValidLevel(value))
                return std::to_string(value) + " (below 1; " + reads + ")";
            return std::to_string(value);
        }
        case Kind::Count: {
            if (!store.HasKey(key)) return "(not set; reads as 0)";
            const int32_t value = store.GetInt(key, 0);
            if (value == 0 && store.GetInt(key, 1) == 1) return "(not a whole number; reads as 0)";
            if (!SaveDataManager::IsValidCount(value))
                return std::to_string(value) + " (below 0; reads as 0)";
            return std::to_string(value);
        }
        case Kind::Float: {
            const std::string reads = "reads as " + FormatFloat(SaveDataManager::kDefaultHp);
            if (!store.HasKey(key)) return "(not set; " + reads + ")";
            const float value = store.GetFloat(key, 0.0f);
            // The same two-default probe as for whole numbers; the range check after it then
            // judges only real numbers.
            if (value == 0.0f && store.GetFloat(key, 1.0f) == 1.0f) return "(not a number; " + reads + ")";
            if (!SaveDataManager::IsValidHpFraction(value))
                return FormatFloat(value) + " (outside 0..1; " + reads + ")";
            return FormatFloat(value);
        }
        // Every list kind lands here, and ListProblem tells them apart. A refused list is still
        // printed in full, followed by the reason.
        default: {
            const std::string reads = "reads as an empty list";
            if (!store.HasKey(key)) return "(not set; " + reads + ")";
            const std::string text = store.GetString(key, "");
            // An empty text is valid, so the second default has to be a non-empty one to tell it
            // from a value that is no text.
            if (text.empty() && store.GetString(key, "x") == "x") return "(not a text; " + reads + ")";
            const std::string problem = ListProblem(info.kind, text);
            return problem.empty() ? text : text + " (refused: " + problem + "; " + reads + ")";
        }
    }
}

int Show(const SettingsStore& store, std::ostream& out) {
    for (const KeyInfo& info : SaveDataManager::kKeys)
        out << info.key << " = " << Describe(store, info) << '\n';
    for (const SettingKey& setting : SettingKeys())
        out << setting.key << " = " << DescribeSetting(store, setting.key) << '\n';
    return 0;
}

int Reset(SettingsStore& store, bool all, std::ostream& out) {
    if (all) {
        // Clears the game settings too, while the plain form below deletes only save keys marked
        // levelProgress.
        store.DeleteAll();
        out << "cleared every key\n";
    } else {
        std::string kept;
        // The settings are neither deleted nor named as kept, because this walks the save keys
        // only.
        for (const KeyInfo& info : SaveDataManager::kKeys) {
            if (info.levelProgress)
                store.DeleteKey(info.key);
            else
                kept += (kept.empty() ? "" : ", ") + std::string(info.key);
        }
        out << "cleared the level progress (kept " << kept << ")\n";
    }
    store.Flush();
    return 0;
}

template <class T>
std::optional<std::vector<T>> ParseList(const KeyInfo& info, std::string_view text, std::ostream& err) {
    // An empty optional means the text was refused and reported; a valid empty list comes back as
    // an empty vector, so callers test the optional and not the size.
    ParsedSaveList<T> parsed = ParseSaveList<T>(text);
    if (parsed.problem.empty()) return std::move(parsed.container.Elements);
    err << "stackfort save: value for " << info.key << " refused: " << parsed.problem << '\n';
    return std::nullopt;
}

// Checks first, then writes through the game's own setters, so the stored text is exactly the game's.
int Set(const KeyInfo& info, std::string_view text, std::ostream& err) {
    // Takes no store, because the setters reach it through Services. A refused value returns 2
    // before any setter is called, so the save stays as it was.
    const std::string_view key = info.key;
    switch (info.kind) {
        case Kind::Int: {
            int32_t level = 0;
            if (!ParseWhole(text, level) || !SaveDataManager::IsValidLevel(level)) {
                err << "stackfort save: " << key << " wants a level number from 1 to 2147483647, not '"
                    << text << "'\n";
                return 2;
            }
            SaveDataManager::SetLastLevel(level);
            return 0;
        }
        case Kind::Count: {
            int32_t count = 0;
            if (!ParseWhole(text, count) || !SaveDataManager::IsValidCount(count)) {
                err << "stackfort save: " << key << " wants a whole number from 0 to 2147483647, not '"
                    << text << "'\n";
                return 2;
            }
            // The last branch takes every remaining Count key, so a new key of this kind needs its
            // own test here. It stores only yes or no: 3 counts as lost just like 1.
            if (key == SaveDataManager::COINS)
                SaveDataManager::SetCoins(count);
            else if (key == SaveDataManager::LEVEL_PLAY_SECONDS)
                SaveDataManager::SetLevelPlaySeconds(count);
            else
                SaveDataManager::SetLevelBaseLost(count > 0);
            return 0;
        }
        case Kind::Float: {
            float fraction = 0.0f;
            // The same range check as in Describe, so what is accepted here also shows as a plain
            // value there.
            if (!ParseWhole(text, fraction) || !SaveDataManager::IsValidHpFraction(fraction)) {
                err << "stackfort save: " << key << " wants a health fraction from 0 to 1, not '" << text
                    << "'\n";
                return 2;
            }
            (key == SaveDataManager::PLAYER_HP ? SaveDataManager::SetPlayerHp
                                               : SaveDataManager::SetPlayerBaseHp)(fraction);
            return 0;
        }
        case Kind::IdList: {
            auto ids = ParseList<std::string>(info, text, err);
            if (!ids) return 2;
            // As with the counts, the last branch takes whatever IdList key is left.
            if (key == SaveDataManager::LEVEL_BUY_OBJECTS)
                SaveDataManager::SetLevelBuyObjects(*ids);
            else if (key == SaveDataManager::HINTS_SEEN)
                SaveDataManager::SetHintsSeen(*ids);
            else
                SaveDataManager::SetDestroyedEnemyBases(*ids);
            return 0;
        }
        case Kind::StoreDataList: {
            auto records = ParseList<StoreData>(info, text, err);
            if (!records) return 2;
            // This setter is told the key because it serves all keys of the kind.
            SaveDataManager::SetStoreDataList(key, *records);
            return 0;
        }
        case Kind::LevelDropsList: {
            auto records = ParseList<LevelDrops>(info, text, err);
            if (!records) return 2;
            SaveDataManager::SetLevelDropObjects(*records);
            return 0;
        }
        case Kind::TowerLevelList: {
            auto records = ParseList<TowerLevel>(info, text, err);
            if (!records) return 2;
            SaveDataManager::SetTowerLevels(*records);
            return 0;
        }
        case Kind::LevelStarsList: {
            auto records = ParseList<LevelStars>(info, text, err);
            if (!records) return 2;
            SaveDataManager::SetLevelStars(*records);
            return 0;
        }
        case Kind::UpgradeLevelList: {
            auto records = ParseList<UpgradeLevel>(info, text, err);
            if (!records) return 2;
            SaveDataManager::SetUpgrades(*records);
            return 0;
        }
    }
    return 2;
}

}  // namespace

int RunSaveTool(World& world, const std::vector<std::string>& args, SettingsStore& store, std::ostream& out,
                std::ostream& err) {
    // Has to live until the command is done: the setters called below would otherwise write to the
    // game's previous store.
    InstalledStore installed(world, store);
    const std::string command = args.empty() ? std::string() : args[0];
    if (command == "show" && args.size() == 1) return Show(store, out);
    if (command == "reset" && args.size() == 1) return Reset(store, false, out);
    if (command == "reset" && args.size() == 2 && args[1] == "--all") return Reset(store, true, out);
    if (command == "set" && args.size() == 3) {
        const KeyInfo* info = FindKey(args[1]);
        // Save keys are looked up first, so a name found in both tables would be treated as a save
        // key.
        if (!info && IsSetting(args[1])) {
            // SetSetting answers with a problem text, and an empty one means the value was taken.
            const std::string problem = SetSetting(store, args[1], args[2]);
            if (!problem.empty()) {
                err << "stackfort save: " << problem << '\n';
                return 2;
            }
            out << args[1] << " = " << DescribeSetting(store, args[1]) << '\n';
            return 0;
        }
        if (!info) {
            err << "stackfort save: unknown key '" << args[1] << "'; the keys are " << KeyList() << '\n';
            return 2;
        }
        const int result = Set(*info, args[2], err);
        // Prints the value as read back from the store, in the same form as `show`, and not the
        // text that was typed.
        if (result == 0) out << info->key << " = " << Describe(store, *info) << '\n';
        return result;
    }
    // An empty first word counts as a missing command too, so past this test there is at least one
    // argument and size() - 1 cannot wrap around.
    if (command.empty())
        err << "stackfort save: missing command\n";
    else
        err << "stackfort save: cannot run '" << command << "' with " << args.size() - 1 << " argument(s)\n";
    err << kUsage;
    return 2;
}

int RunSaveTool(World& world, const std::vector<std::string>& args, const std::filesystem::path& dataFolder,
                std::ostream& out, std::ostream& err) {
    try {
        // `show` only reads, so it also works on a folder the game cannot write in.
        const bool readOnly = args.size() == 1 && args[0] == "show";
        SqliteSettingsStore store(dataFolder, {.readOnly = readOnly});
        const int result = RunSaveTool(world, args, store, out, err);
        // Set does not learn whether a write reached the disk, so a command can return 0 although
        // saving failed. The store is asked here, and an error in it turns any result, even a 2,
        // into 1.
        if (!store.RetryNow() || !store.LastError().empty()) {
            err << "stackfort save: " << store.LastError() << '\n';
            return 1;
        }
        return result;
    } catch (const SettingsStoreError& e) {
        err << "stackfort save: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace sf
