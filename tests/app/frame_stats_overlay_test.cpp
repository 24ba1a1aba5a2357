#include "app/frame_stats_overlay.h"
#include "engine/frame_stats.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace sf {
namespace {

uint64_t g_ns = 0;
uint64_t FakeNs() { return g_ns; }
uint64_t NoAllocations() { return 0; }

// Frames of 2 ms, half a millisecond of them physics.
void RunFrames(FrameStats& stats, int frames) {
    for (int i = 0; i < frames; ++i) {
        stats.BeginFrame(1.0f / 60.0f);
        g_ns += 1'500'000;
        const FrameSection resumed = stats.Enter(FrameSection::Physics);
        g_ns += 500'000;
        stats.Leave(resumed);
        stats.EndFrame();
    }
}

// On every phone shape the table lies on the screen inside its backing panel, names every section, and
// shows what the stats hold.
TEST(FrameStatsOverlay, EverySectionIsShownOnTheScreenWithItsFigures) {
    const Vec2 screens[] = {{540.0f, 960.0f}, {720.0f, 960.0f}, {1080.0f, 2340.0f}};
    for (const Vec2 screenPx : screens) {
        SCOPED_TRACE(testing::Message() << screenPx.x << "x" << screenPx.y);
        FrameStats stats(&NoAllocations, &FakeNs);
        RunFrames(stats, 10);
        FrameStatsOverlay overlay(stats);
        UiDrawList ui;
        overlay.Draw(ui, screenPx);

        ASSERT_FALSE(ui.Items().empty());
        const UiItem& panel = ui.Items()[0];
        ASSERT_EQ(panel.kind, UiItem::Kind::Panel);
        EXPECT_TRUE(panel.rect.min.x >= 0.0f && panel.rect.min.y >= 0.0f && panel.rect.max.x <= screenPx.x &&
                    panel.rect.max.y <= screenPx.y);
        std::set<std::string> texts;
        for (const UiItem& item : ui.Items()) {
            if (item.kind != UiItem::Kind::Text) continue;
            texts.insert(std::string(ui.TextOf(item)));
            EXPECT_TRUE(panel.rect.Contains(item.rect.min)) << ui.TextOf(item);
        }
        for (int i = 0; i < static_cast<int>(FrameSection::Count); ++i)
            EXPECT_TRUE(texts.contains(FrameSectionName(static_cast<FrameSection>(i))));
        EXPECT_TRUE(texts.contains("frame"));
        // Histogram buckets about 2% wide: 2 ms a frame and 0.5 ms physics print as 1.9.. to 2.0.., 0.49 to
        // 0.5.
        int frameCells = 0, physicsCells = 0;
        for (const std::string& text : texts) {
            if (text.size() < 4 || text.find_first_not_of("0123456789.") != std::string::npos) continue;
            const double value = std::stod(text);
            frameCells += value > 1.95 && value < 2.05;
            physicsCells += value > 0.49 && value < 0.51;
        }
        EXPECT_GE(frameCells, 1);  // median and p99 are the same bucket, so one distinct text
        EXPECT_GE(physicsCells, 1);
    }
}

// The figures are read again only every 30 frames, so they stay still long enough to read.
TEST(FrameStatsOverlay, TheFiguresRefreshEveryThirtyFrames) {
    FrameStats stats(&NoAllocations, &FakeNs);
    RunFrames(stats, 1);
    FrameStatsOverlay overlay(stats);
    UiDrawList ui;
    const auto shows = [&](const std::string& wanted) {
        ui.Clear();
        overlay.Draw(ui, {1080.0f, 1920.0f});
        for (const UiItem& item : ui.Items())
            if (item.kind == UiItem::Kind::Text && ui.TextOf(item) == wanted) return true;
        return false;
    };
    EXPECT_TRUE(shows("0.0"));  // no allocations; this first draw read the figures
    // 200 frames of 20 ms move the median of the whole frame far from 2 ms.
    for (int i = 0; i < 200; ++i) {
        stats.BeginFrame(1.0f / 60.0f);
        g_ns += 20'000'000;
        stats.EndFrame();
    }
    char median[16];
    std::snprintf(median, sizeof median, "%.3f", stats.Frame().medianMs);
    int draws = 0;
    bool changed = false;
    while (!changed && draws < 40) {
        ++draws;
        changed = shows(median);
    }
    EXPECT_EQ(draws, 30);
}

}  // namespace
}  // namespace sf
