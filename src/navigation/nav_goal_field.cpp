/*
 * Answers how to walk to one goal from anywhere on a mesh by running Dijkstra's search once,
 * backwards from the goal, over the portals between polygons. Reserve numbers the polygons and
 * lays their exits out in one array, where exitsFirst_ bounds each polygon's range. Build then
 * fills nodes_, which runs parallel to exits_, with the cost of the goal through each exit and the
 * exit to take next. Reaches and Corridor only read that result, so Reserve must come before
 * Build, and a new Reserve leaves them finding no way until Build runs again.
 */
#include "navigation/nav_goal_field.h"

#include "navigation/nav_portal.h"

#include <algorithm>
#include <functional>

namespace sf {
namespace {
// Room to spare when a list must grow: a rebuilt mesh (a tower cut into it) has a few more polygons and
// exits than the last, and asking for the spare again at each rebuild would grow every list every time.
template <class List>
void RoomFor(List& list, std::size_t needed) {
    if (needed > list.capacity()) list.reserve(needed + needed / 2);
}
}  // namespace

uint32_t NavGoalField::IndexOf(dtPolyRef polygon) const {
    if (mesh_ == nullptr || polygon == 0) return kNone;
    unsigned int salt = 0;
    unsigned int tile = 0;
    unsigned int index = 0;
    mesh_->decodePolyId(polygon, salt, tile, index);
    if (tile >= tileFirst_.size()) return kNone;
    const uint32_t at = tileFirst_[tile] + index;
    // The index alone may run into the next tile's range, and an outdated reference may differ
    // only in its salt, so the stored reference must match in full.
    return at < polygons_.size() && polygons_[at] == polygon ? at : kNone;
}

void NavGoalField::Reserve(const dtNavMesh& mesh) {
    mesh_ = &mesh;
    goalPolygon_ = 0;
    goalIndex_ = kNone;
    tileFirst_.assign(static_cast<size_t>(mesh.getMaxTiles()), 0);
    polygons_.clear();
    size_t polygonCount = 0;
    size_t linkCount = 0;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        if (const dtMeshTile* tile = mesh.getTile(t); tile != nullptr && tile->header != nullptr) {
            polygonCount += static_cast<size_t>(tile->header->polyCount);
            linkCount += static_cast<size_t>(tile->header->maxLinkCount);
        }
    }
    RoomFor(polygons_, polygonCount);
    RoomFor(exitsFirst_, polygonCount + 1);
    RoomFor(exits_, linkCount);
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        tileFirst_[static_cast<size_t>(t)] = static_cast<uint32_t>(polygons_.size());
        if (tile == nullptr || tile->header == nullptr) continue;
        const dtPolyRef base = mesh.getPolyRefBase(tile);
        for (int p = 0; p < tile->header->polyCount; ++p)
            polygons_.push_back(base | static_cast<dtPolyRef>(p));
    }
    exitsFirst_.clear();
    exits_.clear();
    // IndexOf needs polygons_ and tileFirst_ complete, as a link may lead to a tile with a later
    // number, so the exits wait for this second pass.
    for (const dtPolyRef polygon : polygons_) {
        exitsFirst_.push_back(static_cast<uint32_t>(exits_.size()));
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        mesh.getTileAndPolyByRefUnsafe(polygon, &tile, &poly);
        for (unsigned int link = poly->firstLink; link != DT_NULL_LINK; link = tile->links[link].next) {
            const uint32_t to = IndexOf(tile->links[link].ref);
            if (to != kNone) exits_.push_back({to, kNone, PortalMidpoint(*tile, *poly, tile->links[link])});
        }
    }
    exitsFirst_.push_back(static_cast<uint32_t>(exits_.size()));
    for (uint32_t from = 0; from < polygons_.size(); ++from) {
        for (uint32_t e = exitsFirst_[from]; e < exitsFirst_[from + 1]; ++e) {
            const uint32_t to = exits_[e].to;
            for (uint32_t back = exitsFirst_[to]; back < exitsFirst_[to + 1]; ++back)
                if (exits_[back].to == from) exits_[e].reverse = back;
        }
    }
    RoomFor(nodes_, exits_.size());
    // An exit is queued again each time a shorter way from it is found: at most once per exit leading on.
    RoomFor(open_, exits_.size() * 3 + 1);
}

void NavGoalField::Build(dtPolyRef goalPolygon, Vec3 goal) {
    goalPolygon_ = goalPolygon;
    goal_ = goal;
    goalIndex_ = IndexOf(goalPolygon);
    nodes_.assign(exits_.size(), Node{});
    open_.clear();
    if (goalIndex_ == kNone) return;
    const auto later = std::greater<>();
    const auto offer = [&](uint32_t exit, float cost, uint32_t next) {
        Node& node = nodes_[exit];
        // A next of kNone marks an exit not reached yet; without that test no offer could beat its
        // initial cost of 0.
        if (node.settled || (node.next != kNone && cost >= node.cost)) return;
        node.cost = cost;
        node.next = next;
        open_.emplace_back(cost, exit);
        std::push_heap(open_.begin(), open_.end(), later);
    };
    // The exits into the goal's polygon cost the way from their portal to the goal.
    for (uint32_t e = exitsFirst_[goalIndex_]; e < exitsFirst_[goalIndex_ + 1]; ++e) {
        // The search runs against the direction of walking: from each exit of the goal's polygon
        // it turns to the neighbour's exit that leads in.
        if (const uint32_t in = exits_[e].reverse; in != kNone)
            offer(in, glm::distance(exits_[in].portal, goal), kGoal);
    }
    while (!open_.empty()) {
        std::pop_heap(open_.begin(), open_.end(), later);
        const auto [cost, exit] = open_.back();
        open_.pop_back();
        Node& node = nodes_[exit];
        // A queued cost cannot be lowered in place, so an improved exit is queued twice. Queued at
        // 9 and then at 7, it is settled by the 7, and the 9 is dropped here.
        if (node.settled || cost > node.cost) continue;
        node.settled = true;
        // Every way into the polygon this exit leaves goes on through it.
        const uint32_t from = exits_[exit].reverse == kNone ? kNone : exits_[exits_[exit].reverse].to;
        // The goal's polygon was expanded before the loop, straight to the goal point, so it is
        // not expanded again.
        if (from == kNone || from == goalIndex_) continue;
        for (uint32_t e = exitsFirst_[from]; e < exitsFirst_[from + 1]; ++e) {
            if (const uint32_t in = exits_[e].reverse; in != kNone)
                offer(in, cost + glm::distance(exits_[in].portal, exits_[exit].portal), exit);
        }
    }
}

uint32_t NavGoalField::BestExit(uint32_t index, Vec3 from) const {
    uint32_t best = kNone;
    float bestCost = 0.0f;
    for (uint32_t e = exitsFirst_[index]; e < exitsFirst_[index + 1]; ++e) {
        // An exit the search never reached still has cost 0 and would otherwise look cheap.
        if (!nodes_[e].settled) continue;
        // Exits 2 m and 5 m away with 10 m and 6 m left to go cost 12 and 11, so the farther one
        // is taken.
        const float cost = glm::distance(from, exits_[e].portal) + nodes_[e].cost;
        if (best == kNone || cost < bestCost) {
            best = e;
            bestCost = cost;
        }
    }
    return best;
}

bool NavGoalField::Reaches(dtPolyRef polygon) const {
    const uint32_t index = IndexOf(polygon);
    // This also covers a field not built since Reserve, whose nodes_ may not match exits_ yet.
    if (index == kNone || goalIndex_ == kNone) return false;
    if (index == goalIndex_) return true;
    for (uint32_t e = exitsFirst_[index]; e < exitsFirst_[index + 1]; ++e)
        if (nodes_[e].settled) return true;
    return false;
}

int NavGoalField::Corridor(dtPolyRef start, Vec3 from, dtPolyRef* out, int capacity) const {
    const uint32_t index = IndexOf(start);
    if (index == kNone || goalIndex_ == kNone || capacity < 1) return 0;
    if (index == goalIndex_) {
        out[0] = start;
        return 1;
    }
    uint32_t exit = BestExit(index, from);
    if (exit == kNone) return 0;
    out[0] = start;
    int count = 1;
    // Each next was settled before the exit that points to it, so the chain cannot loop and ends
    // at kGoal. When capacity runs out first, the corridor holds the part nearest the start.
    while (count < capacity) {
        out[count++] = polygons_[exits_[exit].to];
        if (nodes_[exit].next == kGoal) break;
        exit = nodes_[exit].next;
    }
    return count;
}

}  // namespace sf
