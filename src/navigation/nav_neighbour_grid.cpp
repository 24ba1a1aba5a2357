/*
 * Files agents under square cells with a counting sort, so that the entries of one cell, and of
 * the cells next to each other in a row, lie together in one array. Clear, then Add for each
 * agent, then Finish is the order a sort needs; a query reads what the last Finish wrote.
 */
#include "navigation/nav_neighbour_grid.h"

#include <algorithm>
#include <cmath>

namespace sf {
namespace {
// Enough cells for a 500 m square level at 4 m; larger levels get wider cells. The sort touches every cell.
constexpr int kMaxCellsPerSide = 128;
}  // namespace

void NavNeighbourGrid::Init(float minX, float minZ, float maxX, float maxZ, float cellSize) {
    const float spanX = std::max(maxX - minX, 1.0f);
    const float spanZ = std::max(maxZ - minZ, 1.0f);
    const float cell = std::max({cellSize, spanX / kMaxCellsPerSide, spanZ / kMaxCellsPerSide});
    minX_ = minX;
    minZ_ = minZ;
    inverseCell_ = 1.0f / cell;
    // The extra cell holds the far edge: a span of 100 with cells of 4 makes 26 of them, and a
    // point at maxX falls in cell 25.
    width_ = static_cast<int>(std::ceil(spanX * inverseCell_)) + 1;
    height_ = static_cast<int>(std::ceil(spanZ * inverseCell_)) + 1;
    const size_t cells = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    starts_.assign(cells + 1, 0);
    cursor_.assign(cells, 0);
}

void NavNeighbourGrid::Reserve(uint32_t count) {
    cellOf_.reserve(count);
    added_.reserve(count);
    sorted_.reserve(count);
}

int NavNeighbourGrid::CellX(float x) const {
    // Clamped while still a float, since converting one too large for an int is undefined.
    const float cell = std::floor((x - minX_) * inverseCell_);
    return static_cast<int>(std::clamp(cell, 0.0f, static_cast<float>(width_ - 1)));
}

int NavNeighbourGrid::CellZ(float z) const {
    const float cell = std::floor((z - minZ_) * inverseCell_);
    return static_cast<int>(std::clamp(cell, 0.0f, static_cast<float>(height_ - 1)));
}

void NavNeighbourGrid::Clear() {
    cellOf_.clear();
    added_.clear();
}

void NavNeighbourGrid::Add(const Entry& entry) {
    cellOf_.push_back(static_cast<uint32_t>(CellZ(entry.z) * width_ + CellX(entry.x)));
    added_.push_back(entry);
}

void NavNeighbourGrid::Finish() {
    std::fill(starts_.begin(), starts_.end(), 0u);
    // Counting one slot up lets the running sum below turn counts into starts: cells holding 2, 0
    // and 3 entries give 0, 2, 2, 5.
    for (const uint32_t cell : cellOf_) ++starts_[cell + 1];
    for (size_t i = 1; i < starts_.size(); ++i) starts_[i] += starts_[i - 1];
    std::copy(starts_.begin(), starts_.end() - 1, cursor_.begin());
    sorted_.resize(added_.size());
    for (size_t i = 0; i < added_.size(); ++i) sorted_[cursor_[cellOf_[i]]++] = added_[i];
}

}  // namespace sf
