/*
 * Draws the frame statistics as a panel with a heading and one line per row, from figures cached
 * in `shown_`. Rows follow the order of the FrameSection enum with the whole frame last, and the
 * refresh and the drawing loop both rely on that order.
 */
#include "app/frame_stats_overlay.h"

#include "platform/ui.h"

#include <algorithm>
#include <cstdio>

namespace sf {

void FrameStatsOverlay::Draw(UiDrawList& ui, Vec2 screenPx) {
    // The counter starts at the limit, so the first Draw fills the cache; after that every 30th
    // call does.
    if (++sinceRefresh_ >= kRefreshFrames) {
        sinceRefresh_ = 0;
        for (int i = 0; i + 1 < kRows; ++i) shown_[i] = stats_.Section(static_cast<FrameSection>(i));
        shown_[kRows - 1] = stats_.Frame();
    }
    // Sized for a 1080 x 1920 portrait screen and scaled to the real one.
    const float scale = std::min(screenPx.x / 1080.0f, screenPx.y / 1920.0f);
    const float fontPx = 26.0f * scale;
    const float rowPx = 32.0f * scale;
    const Vec2 origin{24.0f * scale, screenPx.y * 0.42f};
    const float columnRight[] = {390.0f * scale, 540.0f * scale, 680.0f * scale};
    // One row more than kRows, for the heading.
    ui.Panel(
        {origin - Vec2{12.0f * scale}, origin + Vec2{columnRight[2] + 12.0f * scale, rowPx * (kRows + 1)}},
        Color{0.0f, 0.0f, 0.0f, 0.55f}, 10.0f * scale);
    const Color heading{0.77f, 0.88f, 0.65f, 1.0f};
    const Color body{1.0f, 1.0f, 1.0f, 1.0f};
    const char* titles[] = {"median ms", "p99 ms", stats_.CountsAllocations() ? "allocs" : "allocs -"};
    ui.Text(origin, "section", fontPx, heading, TextAlign::Left);
    for (int c = 0; c < 3; ++c)
        ui.Text({origin.x + columnRight[c], origin.y}, titles[c], fontPx, heading, TextAlign::Right);
    for (int i = 0; i < kRows; ++i) {
        const float y = origin.y + rowPx * static_cast<float>(i + 1);
        const FrameStats::Figures& f = shown_[i];
        ui.Text({origin.x, y}, i + 1 < kRows ? FrameSectionName(static_cast<FrameSection>(i)) : "frame",
                fontPx, body, TextAlign::Left);
        char cell[3][16];
        std::snprintf(cell[0], sizeof cell[0], "%.3f", f.medianMs);
        std::snprintf(cell[1], sizeof cell[1], "%.3f", f.p99Ms);
        std::snprintf(cell[2], sizeof cell[2], "%.1f", f.allocationsPerFrame);
        // Without an allocation counter the third column stays empty under its "allocs -" heading.
        const int columns = stats_.CountsAllocations() ? 3 : 2;
        for (int c = 0; c < columns; ++c)
            ui.Text({origin.x + columnRight[c], y}, cell[c], fontPx, body, TextAlign::Right);
    }
}

}  // namespace sf
