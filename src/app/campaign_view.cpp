/*
 * Builds a snapshot of the campaign for the menu from the progression asset, the vault asset and
 * the save. It returns early when there is no progression or when `details` is false, and the
 * struct's defaults then stand for whatever was not read.
 */
#include "app/campaign_view.h"

#include "core/game_vault_manager.h"
#include "core/progression.h"
#include "core/save_data_manager.h"
#include "engine/world.h"

#include <algorithm>

namespace sf {

Progression* FindProgression(const World& world) { return world.FindAssetOfType<Progression>(); }

CampaignView ReadCampaign(const World& world, bool details, int mapLength) {
    CampaignView view;
    const Progression* progression = FindProgression(world);
    if (progression == nullptr) return view;
    const GameVaultManager* vault = world.FindAssetOfType<GameVaultManager>();
    view.available = true;
    view.levelWon = vault != nullptr && vault->IsLevelOver();
    view.coins = progression->Coins();
    if (!details) return view;
    // After a win the save has moved on already; the map marks the level that comes next.
    view.currentLevel = SaveDataManager::LastLevel();
    for (const Progression::Upgrade& upgrade : progression->Upgrades())
        view.offers.push_back({upgrade.Title, progression->BoughtLevels(upgrade.Kind),
                               static_cast<int>(upgrade.Prices.size()),
                               progression->NextPrice(upgrade.Kind)});
    // Puts the current level mid-stretch without going below level 1: with 10 levels, level 12
    // gives 12 - 5 = 7 and so 7 to 16, while level 3 gives 1 to 10.
    const int first = std::max(1, view.currentLevel - mapLength / 2);
    for (int number = first; number < first + mapLength; ++number)
        view.map.push_back({number, SaveDataManager::BestStars(number)});
    return view;
}

}  // namespace sf
