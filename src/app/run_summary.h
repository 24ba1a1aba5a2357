#pragma once
// How a run ended, as the summary line and as one JSON object (`--json`), both made from one RunSummary
// whose fields are listed once, in ForEachSummaryField.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sf {

struct RunSummary {
    int level = 0;  // the saved level: one past the scene's once it is won
    std::string scene;
    double seconds = 0.0;  // game time, to a tenth
    int deaths = 0;
    int itemsCarried = 0;
    int depositPointsCompleted = 0;
    int enemiesKilled = 0;                   // by damage; enemies that vanish do not count
    int towers = 0;                          // standing
    std::optional<int> headquartersPercent;  // whole percent, never 0 while it stands; none: no headquarters
    std::optional<std::uint64_t> stateHash;  // with --hash; in JSON as its 16 hexadecimal digits
};

/// Visits every field of `summary` with its JSON name, in the order of the line.
template <class Summary, class Visit>
void ForEachSummaryField(Summary& summary, Visit&& visit) {
    visit("level", summary.level);
    visit("scene", summary.scene);
    visit("seconds", summary.seconds);
    visit("deaths", summary.deaths);
    visit("itemsCarried", summary.itemsCarried);
    visit("depositPointsCompleted", summary.depositPointsCompleted);
    visit("enemiesKilled", summary.enemiesKilled);
    visit("towers", summary.towers);
    visit("headquartersPercent", summary.headquartersPercent);
    visit("stateHash", summary.stateHash);
}

/// The run as the loaded scene shows it now: the saved level number, the scene, game seconds, the player's
/// deaths and carried items, the deposit points completed in the scene, `enemiesKilled`, the towers standing
/// and the headquarters' hit points.
RunSummary SummarizeRun(int enemiesKilled);

/// "level 2, scene "Level 1", 21.9 s, 0 deaths, ... , no headquarters", and with a state hash a second line
/// "state hash " and its 16 hexadecimal digits.
std::string SummaryLine(const RunSummary& summary);
/// One JSON object on one line; fields that are none are left out.
std::string SummaryJson(const RunSummary& summary);
/// Reads what SummaryJson wrote; none, with the reason in `error`, for text that is not such an object.
std::optional<RunSummary> ParseSummaryJson(std::string_view text, std::string& error);
/// The summary in what a run started with --json printed: its last line that is a JSON object (warnings may
/// come before it). None, with the reason in `error`, when there is no such line or it does not read.
std::optional<RunSummary> FindSummaryJson(std::string_view output, std::string& error);

}  // namespace sf
