#pragma once
#include <string_view>

namespace sf {

/// Reports level and tower events to the two analytics services (Services::Events(), ::Progression()).
/// Callers pass the saved level number unmapped (a level past the last authored one is reported as saved).
/// Main thread only; nothing is checked and nothing outlives a call.
class AnalyticsController {
public:
    /// "level_start" {level_number}, then send now, then progression Start "level{n}" {level_number}.
    static void LevelStart(int levelNumber);
    /// "level_finish" {level_number, result "win", time, death}, then send now, then progression Complete
    /// "level{n}" {level_number, time, death}. `time` is whole seconds of play.
    static void LevelFinish(int levelNumber, int time, int deathCount);
    /// Design event "lose_base" {level}.
    static void LosePlayerBase(int levelNumber);
    /// Design event "build_tower" {level, tower_name}: the first tower built at a build point during play.
    static void BuiltTower(int levelNumber, std::string_view towerName);
    /// Design event "upgrade_tower" {level, tower_name, tower_level}; the first build is tower level 1.
    static void UpgradeTower(int levelNumber, std::string_view towerName, int levelTower);
};

}  // namespace sf
