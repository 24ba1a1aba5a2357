#include "app/run_summary.h"

#include "core/save_data_manager.h"
#include "economy/take_drop.h"
#include "platform/clock.h"
#include "platform/scene.h"
#include "player/player_move_controller.h"

#include <cstdio>

namespace sf {

std::string RunSummary() {
    int deaths = 0;
    int carried = 0;
    if (const auto* player = FindObjectOfType<PlayerMoveController>()) {
        deaths = player->DeathCount();
        player->Store().ForEach([&](const DropInfo*, int count) { carried += count; });
    }
    int completed = 0;
    for (const TakeDrop* point : FindObjectsOfType<TakeDrop>()) completed += point->IsPreComplete() ? 1 : 0;
    char line[256];
    std::snprintf(line, sizeof line,
                  "level %d, scene \"%s\", %.1f s, %d deaths, %d items carried, %d deposit points completed",
                  SaveDataManager::LastLevel(), ActiveSceneName().c_str(), Clock::Now(), deaths, carried, completed);
    return line;
}

}  // namespace sf
