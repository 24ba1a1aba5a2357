#include "core/progression.h"

#include "core/load_level_manager.h"
#include "core/save_data_manager.h"
#include "platform/services.h"
#include "platform/settings_store.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sf {
namespace {
int AddClamped(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, 0, std::numeric_limits<int>::max()));
}
}  // namespace

std::string_view UpgradeId(UpgradeKind kind) {
    for (const auto& entry : EnumNames(kind))
        if (entry.value == kind) return entry.name;
    return {};
}

int Progression::CycleOf(int level) const {
    if (levels == nullptr || level <= levels->totalLevels) return 0;
    const int cycleLength = levels->totalLevels - levels->tutorialLevels;
    if (cycleLength <= 0) return 0;
    return 1 + (level - levels->totalLevels - 1) / cycleLength;
}

Progression::SceneTuning Progression::TuningOf(int level) const {
    const int scene = levels ? levels->GetLevelToLoad(level) : level;
    if (scene < 1 || static_cast<std::size_t>(scene) > scenes.size()) return {};
    return scenes[static_cast<std::size_t>(scene) - 1];
}

float Progression::Grown(float growth, int level) const {
    return 1.0f + growth * static_cast<float>(CycleOf(level));
}

float Progression::EnemyHealthFactor(int level) const {
    return Grown(TuningOf(level).CycleHealthGrowth, level);
}

int Progression::GrownCount(float growth, int count, int level) const {
    const float grown = static_cast<float>(count) * Grown(growth, level);
    // Rounded up, but from a hair under: 25 grown by a fifth is 30.000002 in floats and must stay 30. A count
    // grown past what an int holds (a need authored huge, many passes on) stays at the most it holds.
    const double rounded = std::ceil(static_cast<double>(grown) - 1e-4);
    return static_cast<int>(std::min(rounded, static_cast<double>(std::numeric_limits<int>::max())));
}

int Progression::WaveSize(int authoredSize, int level) const {
    return GrownCount(TuningOf(level).CycleWaveGrowth, authoredSize, level);
}

int Progression::NeedCount(int authoredCount, int level) const {
    return GrownCount(TuningOf(level).CycleNeedGrowth, authoredCount, level);
}

float Progression::ParSeconds(int level) const {
    const SceneTuning tuning = TuningOf(level);
    return tuning.ParSeconds * Grown(tuning.CycleParGrowth, level);
}

int Progression::StarsFor(int level, float seconds, bool headquartersLost) const {
    const float par = ParSeconds(level);
    return 1 + (headquartersLost ? 0 : 1) + (par > 0.0f && seconds <= par ? 1 : 0);
}

Progression::WinResult Progression::RecordWin(int level, float seconds, bool headquartersLost) {
    lastWin_.stars = StarsFor(level, seconds, headquartersLost);
    lastWin_.coins = WinCoins(lastWin_.stars);
    const SettingsTransaction oneChange(Services::Settings());
    SaveDataManager::RecordStars(level, lastWin_.stars);
    EarnCoins(lastWin_.coins);
    SaveCoins();
    return lastWin_;
}

int Progression::Coins() const { return AddClamped(SaveDataManager::Coins(), unsavedCoins_); }

void Progression::EarnCoins(int coins) { unsavedCoins_ = AddClamped(unsavedCoins_, std::max(coins, 0)); }

void Progression::SaveCoins() {
    if (unsavedCoins_ == 0) return;
    SaveDataManager::SetCoins(Coins());
    unsavedCoins_ = 0;
}

const Progression::Upgrade* Progression::Find(UpgradeKind kind) const {
    const auto it =
        std::find_if(upgrades.begin(), upgrades.end(), [&](const Upgrade& u) { return u.Kind == kind; });
    return it == upgrades.end() ? nullptr : &*it;
}

int Progression::BoughtLevels(UpgradeKind kind) const {
    const Upgrade* upgrade = Find(kind);
    if (upgrade == nullptr) return 0;
    return std::min(SaveDataManager::UpgradeLevelOf(UpgradeId(kind)),
                    static_cast<int>(upgrade->Prices.size()));
}

std::optional<int> Progression::NextPrice(UpgradeKind kind) const {
    const Upgrade* upgrade = Find(kind);
    if (upgrade == nullptr) return std::nullopt;
    const auto bought = static_cast<std::size_t>(BoughtLevels(kind));
    if (bought >= upgrade->Prices.size()) return std::nullopt;
    return upgrade->Prices[bought];
}

bool Progression::Buy(UpgradeKind kind) {
    const std::optional<int> price = NextPrice(kind);
    if (!price || Coins() < *price) return false;
    const int left = Coins() - *price;
    {
        const SettingsTransaction oneChange(Services::Settings());
        SaveDataManager::SetCoins(left);
        unsavedCoins_ = 0;
        SaveDataManager::SetUpgradeLevel(UpgradeId(kind), BoughtLevels(kind) + 1);
    }
    OnUpgradeBought.Invoke(kind);
    return true;
}

float Progression::Strength(UpgradeKind kind) const {
    const Upgrade* upgrade = Find(kind);
    if (upgrade == nullptr) return 1.0f;
    return 1.0f + upgrade->StepPerLevel * static_cast<float>(BoughtLevels(kind));
}

}  // namespace sf
