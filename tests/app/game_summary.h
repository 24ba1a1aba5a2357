#pragma once
// The run summary a game started with --json prints, read back as the playtest reads it.
#include "app/run_summary.h"

#include <optional>
#include <string>
#include <utility>

namespace sf::test {

/// The summary in a run's output (FindSummaryJson); false, with the reason in `error`, when there is none.
inline bool ParseSummary(const std::string& out, RunSummary& summary, std::string& error) {
    std::optional<RunSummary> read = FindSummaryJson(out, error);
    if (!read) return false;
    summary = std::move(*read);
    return true;
}

}  // namespace sf::test
