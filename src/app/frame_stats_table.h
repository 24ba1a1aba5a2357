#pragma once
#include <string>

namespace sf {

class FrameStats;

/// The table --stats prints at exit: a row per frame section and one for the whole frame, each with the
/// median, p99 and mean milliseconds per frame and the heap allocations per frame. `note` (may be empty)
/// goes on the heading line; `allocationsUnavailable` says why the allocation column is empty, when it is.
std::string FrameStatsTable(const FrameStats& stats, const std::string& note,
                            const char* allocationsUnavailable);

}  // namespace sf
