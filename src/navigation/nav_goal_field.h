#pragma once
// The way to one goal from every polygon of a mesh at once: a search outward from the goal over the portals
// between polygons (straight lines between the middles of the portals crossed), so any number of agents
// heading for that goal read their polygon corridor off it without a search of their own. Costing each way
// out of a polygon, not the polygon as a whole, keeps a large polygon that two ways round an obstacle reach
// from sending every agent in it the way that is shorter from only one of its sides.
#include "platform/math.h"

#include <DetourNavMesh.h>

#include <cstdint>
#include <vector>

namespace sf {

class NavGoalField {
public:
    /// Numbers the polygons and portals of `mesh` and takes the memory a search of it needs, so that Build
    /// allocates nothing. The field serves that mesh only, and its tiles must not change while it does.
    void Reserve(const dtNavMesh& mesh);
    /// Searches the mesh Reserve was given outward from the point `goal` on polygon `goalPolygon`.
    void Build(dtPolyRef goalPolygon, Vec3 goal);

    /// 0 until built.
    dtPolyRef goalPolygon() const { return goalPolygon_; }
    Vec3 goal() const { return goal_; }
    /// True when the goal can be walked to from `polygon`.
    bool Reaches(dtPolyRef polygon) const;
    /// Writes the polygons from `start` to the goal's polygon (both included), at most `capacity` of them,
    /// and returns how many; 0 when the goal cannot be reached from `start`. The way out of `start` is
    /// chosen for the point `from` on it, where the walk begins.
    int Corridor(dtPolyRef start, Vec3 from, dtPolyRef* out, int capacity) const;

private:
    static constexpr uint32_t kNone = ~0u;
    static constexpr uint32_t kGoal = ~0u - 1;

    // A way out of a polygon into a neighbour, and the cost of the goal from the middle of its portal.
    struct Exit {
        uint32_t to = kNone;       // the neighbouring polygon's index
        uint32_t reverse = kNone;  // the neighbour's exit back into this polygon
        Vec3 portal{0.0f};         // the middle of the portal
    };
    struct Node {
        float cost = 0.0f;      // metres to the goal from the portal, along portal middles
        uint32_t next = kNone;  // the exit taken out of the neighbour (kGoal: the neighbour is the goal)
        bool settled = false;
    };

    uint32_t IndexOf(dtPolyRef polygon) const;
    /// The settled exit of polygon `index` with the shortest way on from `from`, or kNone.
    uint32_t BestExit(uint32_t index, Vec3 from) const;

    const dtNavMesh* mesh_ = nullptr;
    std::vector<uint32_t> tileFirst_;   // by tile number: the index of the tile's first polygon
    std::vector<dtPolyRef> polygons_;   // by index
    std::vector<uint32_t> exitsFirst_;  // by polygon index (one more at the end): its first exit
    std::vector<Exit> exits_;
    std::vector<Node> nodes_;                       // by exit
    std::vector<std::pair<float, uint32_t>> open_;  // a binary heap of (cost, exit)
    uint32_t goalIndex_ = kNone;
    dtPolyRef goalPolygon_ = 0;
    Vec3 goal_{0.0f};
};

}  // namespace sf
