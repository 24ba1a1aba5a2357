/*
 * Builds the one-line report on a run by looking up the player, deposit points, build points and
 * headquarters in the active scene. It reads live objects, so it has to run while the scene still
 * exists. The kill count comes from the caller.
 */
#include "app/run_summary.h"

#include "combat/build_tower.h"
#include "combat/player_base.h"
#include "core/save_data_manager.h"
#include "economy/take_drop.h"
#include "platform/clock.h"
#include "platform/scene.h"
#include "player/player_move_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sf {
namespace {

/// Whole percent, rounded down, but never 0 for a headquarters that still stands.
std::string HeadquartersShare() {
    const PlayerBase* base = FindObjectOfType<PlayerBase>();
    if (base == nullptr) return "no headquarters";
    // A base with no full hit points counts as 0, which also avoids a division by zero.
    const float share = base->BaseHp() > 0.0f ? base->CurrentHp() / base->BaseHp() : 0.0f;
    int percent = static_cast<int>(std::floor(std::clamp(share, 0.0f, 1.0f) * 100.0f));
    // For example, 3 of 1000 hit points rounds down to 0 and is shown as 1%.
    if (percent == 0 && share > 0.0f) percent = 1;
    return "headquarters " + std::to_string(percent) + "%";
}

}  // namespace

std::string RunSummary(int enemiesKilled) {
    int deaths = 0;
    int carried = 0;
    // Without a player in the scene, deaths and carried items stay 0.
    if (const auto* player = FindObjectOfType<PlayerMoveController>()) {
        deaths = player->DeathCount();
        player->Store().ForEach([&](const DropInfo*, int count) { carried += count; });
    }
    int completed = 0;
    for (const TakeDrop* point : FindObjectsOfType<TakeDrop>()) completed += point->IsPreComplete() ? 1 : 0;
    int towers = 0;
    for (const BuildTower* point : FindObjectsOfType<BuildTower>()) towers += point->IsPreComplete() ? 1 : 0;
    char line[320];
    // A line longer than the buffer is cut off, not overrun.
    std::snprintf(line, sizeof line,
                  "level %d, scene \"%s\", %.1f s, %d deaths, %d items carried, %d deposit points completed, "
                  "%d enemies killed, %d towers, %s",
                  SaveDataManager::LastLevel(), ActiveSceneName().c_str(), Clock::Now(), deaths, carried,
                  completed, enemiesKilled, towers, HeadquartersShare().c_str());
    return line;
}

}  // namespace sf
