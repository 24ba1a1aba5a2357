/*
 * Formats the collected frame statistics as a plain text table. FrameStatsTable writes the heading
 * lines, has AddRow append a line for each section and for the whole frame, then adds the
 * allocation total and the draw calls. The column widths live in AddRow's formats and in the
 * heading text, so a change to one needs the other.
 */
#include "app/frame_stats_table.h"

#include "engine/frame_stats.h"

#include <cstdio>

namespace sf {
namespace {

// The name is padded to 13 characters and each number to 9 after a space, so the first number ends
// at column 23, where "median" ends in the heading.
void AddRow(std::string& table, const char* name, const FrameStats::Figures& figures, bool allocations) {
    char line[128];
    std::snprintf(line, sizeof line, "%-13s %9.4f %9.4f %9.4f %9.4f", name, figures.medianMs, figures.p99Ms,
                  figures.maxMs, figures.meanMs);
    table += line;
    if (allocations) {
        std::snprintf(line, sizeof line, " %9.2f", figures.allocationsPerFrame);
        table += line;
    } else {
        // Ten characters, as wide as the " %9.2f" it replaces.
        table += "         -";
    }
    table += '\n';
}

}  // namespace

std::string FrameStatsTable(const FrameStats& stats, const std::string& note,
                            const char* allocationsUnavailable) {
    std::string table = "frame stats over " + std::to_string(stats.Frames()) + " frames, ms per frame";
    if (!note.empty()) table += " (" + note + ")";
    if (stats.SettlingFrames() > 0) {
        table += '\n';
        table += std::to_string(stats.SettlingFrames());
        table += " frames of levels' first second left out (pools filling, first copies)";
    }
    table += "\nsection          median       p99       max      mean    allocs\n";
    const bool allocations = stats.CountsAllocations();
    for (int i = 0; i < static_cast<int>(FrameSection::Count); ++i) {
        const auto section = static_cast<FrameSection>(i);
        AddRow(table, FrameSectionName(section), stats.Section(section), allocations);
    }
    // Kept for the totals below as well as for its row.
    const FrameStats::Figures frame = stats.Frame();
    AddRow(table, "frame", frame, allocations);
    if (allocations)
        table += std::to_string(frame.allocations) + " allocations in all, in " +
                 std::to_string(frame.framesAllocating) + " frames\n";
    else
        table += std::string("allocations not counted: ") + allocationsUnavailable + "\n";
    const FrameStats::DrawCallFigures calls = stats.DrawCalls();
    // A run that counted no draw calls gets no line for them.
    if (calls.max > 0) {
        char line[96];
        std::snprintf(line, sizeof line, "draw calls a frame: mean %.1f, max %d\n", calls.mean, calls.max);
        table += line;
    }
    return table;
}

}  // namespace sf
