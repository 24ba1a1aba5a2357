/*
 * Turns level and tower milestones into named events with parameters for two services. Level
 * starts and finishes go first to the event service, which is told to send at once, and then to
 * the progression service. A lost base and tower changes go to the progression service alone, as
 * design events. No state is kept between calls, so the caller supplies every number.
 */
#include "core/analytics_controller.h"

#include "platform/services.h"

#include <string>

namespace sf {
namespace {

// Level 7 becomes "level7", without padding, so the start and the finish of one level carry the
// same text.
std::string ProgressionText(int levelNumber) { return "level" + std::to_string(levelNumber); }

}  // namespace

void AnalyticsController::LevelStart(int levelNumber) {
    EventAnalytics& events = Services::Events();
    events.ReportEvent("level_start", AnalyticsParams{{"level_number", levelNumber}});
    events.SendNow();
    Services::Progression().ProgressionEvent(ProgressionStatus::Start, ProgressionText(levelNumber),
                                             AnalyticsParams{{"level_number", levelNumber}});
}

void AnalyticsController::LevelFinish(int levelNumber, int time, int deathCount) {
    EventAnalytics& events = Services::Events();
    events.ReportEvent("level_finish", AnalyticsParams{{"level_number", levelNumber},
                                                       {"result", std::string("win")},
                                                       {"time", time},
                                                       {"death", deathCount}});
    events.SendNow();
    Services::Progression().ProgressionEvent(
        ProgressionStatus::Complete, ProgressionText(levelNumber),
        AnalyticsParams{{"level_number", levelNumber}, {"time", time}, {"death", deathCount}});
}

void AnalyticsController::LosePlayerBase(int levelNumber) {
    Services::Progression().DesignEvent("lose_base", AnalyticsParams{{"level", levelNumber}});
}

void AnalyticsController::BuiltTower(int levelNumber, std::string_view towerName) {
    // The name is copied out of the view, so the parameters own their text and do not depend on
    // the caller's buffer.
    Services::Progression().DesignEvent(
        "build_tower", AnalyticsParams{{"level", levelNumber}, {"tower_name", std::string(towerName)}});
}

void AnalyticsController::UpgradeTower(int levelNumber, std::string_view towerName, int levelTower) {
    Services::Progression().DesignEvent(
        "upgrade_tower",
        AnalyticsParams{
            {"level", levelNumber}, {"tower_name", std::string(towerName)}, {"tower_level", levelTower}});
}

}  // namespace sf
