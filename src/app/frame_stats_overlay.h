#pragma once
#include "engine/frame_stats.h"
#include "platform/math.h"

#include <array>

namespace sf {

class UiDrawList;

/// The --stats table on screen (debug builds): each section's median and p99 milliseconds and allocations
/// per frame so far, at the left edge below the middle, clear of the counters above and the thumb below.
/// The figures are read again every half second of frames, so the numbers stay readable.
class FrameStatsOverlay {
public:
    explicit FrameStatsOverlay(const FrameStats& stats) : stats_(stats) {}

    void Draw(UiDrawList& ui, Vec2 screenPx);

private:
    static constexpr int kRows = static_cast<int>(FrameSection::Count) + 1;  // + the whole frame
    static constexpr int kRefreshFrames = 30;

    const FrameStats& stats_;
    std::array<FrameStats::Figures, kRows> shown_{};
    int sinceRefresh_ = kRefreshFrames;
};

}  // namespace sf
