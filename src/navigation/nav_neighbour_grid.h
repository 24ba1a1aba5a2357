#pragma once
// Agents sorted into square cells by where they stand, rebuilt every tick, so finding the agents near a point
// reads a few cells. A counting sort over a fixed grid: no hashing, no allocation after Reserve.
#include <cstdint>
#include <span>
#include <vector>

namespace sf {

class NavNeighbourGrid {
public:
    /// What the grid keeps of an agent, next to its neighbours' in memory.
    struct Entry {
        uint32_t id;
        float x, y, z;
        float halfHeight;
    };

    /// Covers x in [minX, maxX] and z in [minZ, maxZ] with cells at least `cellSize` wide; points outside
    /// count as in the nearest border cell.
    void Init(float minX, float minZ, float maxX, float maxZ, float cellSize);
    /// Room for ids below `count`.
    void Reserve(uint32_t count);

    /// Starts a new sort: every agent is then added once, then Finish is called.
    void Clear();
    void Add(const Entry& entry);
    void Finish();

    /// Calls `visit(entry)` for every entry whose cell overlaps the square of half size `range` (at most the
    /// cell size) around (x, z); the caller checks the actual distance.
    template <class Visit>
    void Query(float x, float z, float range, Visit&& visit) const {
        const int x0 = CellX(x - range);
        const int x1 = CellX(x + range);
        const int z0 = CellZ(z - range);
        const int z1 = CellZ(z + range);
        for (int cz = z0; cz <= z1; ++cz) {
            const uint32_t row = static_cast<uint32_t>(cz * width_);
            for (uint32_t i = starts_[row + static_cast<uint32_t>(x0)];
                 i < starts_[row + static_cast<uint32_t>(x1) + 1]; ++i)
                visit(sorted_[i]);
        }
    }

private:
    int CellX(float x) const;
    int CellZ(float z) const;

    float minX_ = 0.0f;
    float minZ_ = 0.0f;
    float inverseCell_ = 1.0f;
    int width_ = 1;
    int height_ = 1;
    std::vector<uint32_t>
        starts_;  // per cell, row by row, where its ids begin in sorted_; one extra at the end
    std::vector<uint32_t> cursor_;  // per cell, where its next id goes while sorting
    std::vector<uint32_t> cellOf_;  // per added entry
    std::vector<Entry> added_;
    std::vector<Entry> sorted_;
};

}  // namespace sf
