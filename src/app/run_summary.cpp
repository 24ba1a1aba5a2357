/*
 * Gathers how a run ended from the loaded scene and the save, and turns it into a readable line or
 * a JSON object and back. SummarizeRun fills a RunSummary; SummaryJson and ParseSummaryJson both
 * walk it through ForEachSummaryField, so writer and reader share names and order of fields.
 * FindSummaryJson picks the JSON line out of a game's whole output and hands it to the parser.
 * Each field's type decides at compile time how it is written and checked.
 */
#include "app/run_summary.h"

#include "app/state_hash.h"
#include "combat/build_tower.h"
#include "combat/player_base.h"
#include "core/save_data_manager.h"
#include "economy/take_drop.h"
#include "platform/clock.h"
#include "platform/scene.h"
#include "player/player_move_controller.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <type_traits>

namespace sf {
namespace {

/// Whole percent, rounded down, but never 0 for a headquarters that still stands.
std::optional<int> HeadquartersPercent() {
    const PlayerBase* base = FindObjectOfType<PlayerBase>();
    if (base == nullptr) return std::nullopt;
    // Base hit points of 0 give a share of 0 instead of a division by zero. With 3 of 400 left the
    // share is 0.0075, which floors to 0 percent and is then raised to 1.
    const float share = base->BaseHp() > 0.0f ? base->CurrentHp() / base->BaseHp() : 0.0f;
    int percent = static_cast<int>(std::floor(std::clamp(share, 0.0f, 1.0f) * 100.0f));
    if (percent == 0 && share > 0.0f) percent = 1;
    return percent;
}

// Seconds as the line shows them, so a reader of either gets the same number.
std::string Tenths(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

}  // namespace

// Without a player in the scene, deaths and carried items stay 0. stateHash is not filled here and
// stays empty unless the caller sets it.
RunSummary SummarizeRun(int enemiesKilled) {
    RunSummary summary;
    summary.level = SaveDataManager::LastLevel();
    summary.scene = ActiveSceneName();
    summary.seconds = Clock::Now();
    if (const auto* player = FindObjectOfType<PlayerMoveController>()) {
        summary.deaths = player->DeathCount();
        player->Store().ForEach([&](const DropInfo*, int count) { summary.itemsCarried += count; });
    }
    for (const TakeDrop* point : FindObjectsOfType<TakeDrop>())
        summary.depositPointsCompleted += point->IsPreComplete() ? 1 : 0;
    for (const BuildTower* point : FindObjectsOfType<BuildTower>())
        summary.towers += point->IsPreComplete() ? 1 : 0;
    summary.enemiesKilled = enemiesKilled;
    summary.headquartersPercent = HeadquartersPercent();
    return summary;
}

std::string SummaryLine(const RunSummary& s) {
    const std::string headquarters = s.headquartersPercent
                                         ? "headquarters " + std::to_string(*s.headquartersPercent) + "%"
                                         : std::string("no headquarters");
    // snprintf cuts a longer line, for instance one with a very long scene name, at 319
    // characters.
    char line[320];
    std::snprintf(line, sizeof line,
                  "level %d, scene \"%s\", %s s, %d deaths, %d items carried, %d deposit points completed, "
                  "%d enemies killed, %d towers, %s",
                  s.level, s.scene.c_str(), Tenths(s.seconds).c_str(), s.deaths, s.itemsCarried,
                  s.depositPointsCompleted, s.enemiesKilled, s.towers, headquarters.c_str());
    return line;
}

std::string SummaryJson(const RunSummary& summary) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    ForEachSummaryField(summary, [&](const char* name, const auto& value) {
        using T = std::decay_t<decltype(value)>;
        // Must come before the IsOptional branch, which would also match this type and write the
        // hash as a plain number.
        if constexpr (std::is_same_v<T, std::optional<std::uint64_t>>) {
            if (value) object[name] = StateHashDigits(*value);  // JSON readers keep 53 bits of a number
        } else if constexpr (IsOptional<T>::value) {
            if (value) object[name] = *value;
        } else if constexpr (std::is_same_v<T, double>) {
            // Goes through the text form to round: 21.94 becomes "21.9" and then the number 21.9.
            object[name] = std::stod(Tenths(value));
        } else {
            object[name] = value;
        }
    });
    // dump() without an indent keeps the object on one line, which FindSummaryJson relies on.
    return object.dump();
}

std::optional<RunSummary> ParseSummaryJson(std::string_view text, std::string& error) {
    // With exceptions turned off, broken text yields a discarded value, which is not an object and
    // so fails the next check.
    const nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
    if (!object.is_object()) {
        error = "the run summary is not a JSON object: " + std::string(text.substr(0, 80));
        return std::nullopt;
    }
    RunSummary summary;
    bool ok = true;
    ForEachSummaryField(summary, [&](const char* name, auto& value) {
        using T = std::decay_t<decltype(value)>;
        if (!ok) return;  // the first fault is the one reported
        const auto it = object.find(name);
        if constexpr (std::is_same_v<T, std::optional<std::uint64_t>>) {
            if (it == object.end()) return;
            std::uint64_t hash = 0;
            // A value of another kind becomes an empty string, which the length check below
            // refuses like any wrong digits.
            const std::string digits = it->is_string() ? it->template get<std::string>() : std::string();
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), hash, 16);
            if (digits.size() != 16 || ec != std::errc{} || end != digits.data() + digits.size()) {
                ok = false;
                error = std::string("the run summary's \"") + name + "\" is not 16 hexadecimal digits";
                return;
            }
            value = hash;
        } else if constexpr (IsOptional<T>::value) {
            if (it == object.end()) return;
            if (!it->is_number()) {
                ok = false;
                error = std::string("the run summary's \"") + name + "\" is not a number";
                return;
            }
            value = it->template get<typename T::value_type>();
        } else {
            // These fields are required, unlike the optional ones above, which may be absent and
            // then stay empty.
            const bool fits =
                it != object.end() && (std::is_same_v<T, std::string> ? it->is_string() : it->is_number());
            if (!fits) {
                ok = false;
                error = std::string("the run summary lacks \"") + name + "\" or it has the wrong kind";
                return;
            }
            value = it->template get<T>();
        }
    });
    if (!ok) return std::nullopt;
    return summary;
}

std::optional<RunSummary> FindSummaryJson(std::string_view output, std::string& error) {
    std::string_view last;
    for (std::size_t begin = 0; begin < output.size();) {
        // find gives npos on a last line without a newline; min turns that into the end of the
        // output, and the loop then stops.
        const std::size_t end = std::min(output.find('\n', begin), output.size());
        // A later match replaces an earlier one, so the last line starting with a brace is the one
        // parsed, even if an earlier one would read better.
        if (const std::string_view line = output.substr(begin, end - begin); line.starts_with('{'))
            last = line;
        begin = end + 1;
    }
    if (last.empty()) {
        error = "the game printed no run summary";
        return std::nullopt;
    }
    return ParseSummaryJson(last, error);
}

}  // namespace sf
