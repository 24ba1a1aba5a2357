#pragma once
// The way to one goal from every polygon of a mesh at once: a search outward from the goal over the polygon
// graph, costed like Detour's path search (straight lines between the midpoints of the edges crossed), so any
// number of agents heading for that goal read their polygon corridor off it without a search of their own.
#include "platform/math.h"

#include <DetourNavMesh.h>

#include <cstdint>
#include <vector>

namespace sf {

class NavGoalField {
public:
    /// Takes the memory a search of `mesh` (one tile) needs, so that Build allocates nothing.
    void Reserve(const dtNavMesh& mesh);
    /// Searches `mesh` (one tile) outward from the point `goal` on polygon `goalPolygon`.
    void Build(const dtNavMesh& mesh, dtPolyRef goalPolygon, Vec3 goal);

    /// 0 until built.
    dtPolyRef goalPolygon() const { return goalPolygon_; }
    Vec3 goal() const { return goal_; }
    /// True when the goal can be walked to from `polygon`.
    bool Reaches(dtPolyRef polygon) const;
    /// Writes the polygons from `start` to the goal's polygon (both included), at most `capacity` of them,
    /// and returns how many; 0 when the goal cannot be reached from `start`.
    int Corridor(dtPolyRef start, dtPolyRef* out, int capacity) const;

private:
    struct Node {
        float cost = 0.0f;      // metres from the goal, along edge midpoints
        uint32_t next = kNone;  // the neighbouring polygon one step closer to the goal
        Vec3 entry{0.0f};       // where the way to the goal leaves this polygon (the goal itself at the goal)
        bool settled = false;
    };
    static constexpr uint32_t kNone = ~0u;

    uint32_t IndexOf(dtPolyRef polygon) const;

    const dtMeshTile* tile_ = nullptr;
    dtPolyRef base_ = 0;
    dtPolyRef goalPolygon_ = 0;
    Vec3 goal_{0.0f};
    std::vector<Node> nodes_;
    std::vector<std::pair<float, uint32_t>> open_;  // a binary heap of (cost, polygon index)
};

}  // namespace sf
