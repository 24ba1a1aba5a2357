#pragma once
// `stackfort playtest`: the bot plays each level headless from a fresh data folder, once per seed, each run
// a child process of its own (several at once), and one markdown table row per level sums up how it went.
#include "app/playtest_options.h"

#include <filesystem>
#include <iosfwd>

namespace sf {

/// Game seconds after which a run counts as not won.
inline constexpr int kPlaytestTimeLimitSeconds = 15 * 60;

/// Plays the levels of `options` with the content in `contentFolder` and prints the table on `out`. Returns
/// 0 when every run played to its win or its time limit, 1 when a run could not be played (its problem goes
/// to `err`), 2 when the content or the levels asked for are unusable.
int RunPlaytest(const PlaytestOptions& options, const std::filesystem::path& contentFolder, std::ostream& out,
                std::ostream& err);

}  // namespace sf
