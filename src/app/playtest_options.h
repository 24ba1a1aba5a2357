#pragma once
// What `stackfort playtest` was asked to play: which levels, how many seeds each, on how many cores.
#include <optional>
#include <string>
#include <vector>

namespace sf {

struct PlaytestOptions {
    int firstLevel = 1;
    int lastLevel = 0;       // 0: through the last level the content has a scene of its own for
    int seeds = 5;           // runs per level, with the seeds 1 to `seeds`
    int jobs = 0;            // runs at once; 0: one per core, at most kMaxPlaytestJobs
    std::string contentDir;  // empty: the bundled content
    /// The levels in order on one data folder per seed, carrying coins and upgrades from level to level,
    /// instead of each level from a fresh folder.
    bool campaign = false;
};

inline constexpr int kMaxPlaytestSeeds = 1000;
/// The highest level a playtest may name: the levels repeat from Level 3, so a thousand is far past any
/// question about balance.
inline constexpr int kMaxPlaytestLevel = 1000;
inline constexpr int kMaxPlaytestJobs = 64;

/// Reads the words after "playtest": [--levels A[-B]] [--seeds N] [--jobs N] [--content DIR] [--campaign]. On
/// a bad word returns nothing and sets `error` to a message naming it.
std::optional<PlaytestOptions> ParsePlaytestOptions(const std::vector<std::string>& args, std::string& error);

}  // namespace sf
