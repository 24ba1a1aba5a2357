#include "navigation/nav_goal_field.h"

#include <algorithm>
#include <functional>

namespace sf {

uint32_t NavGoalField::IndexOf(dtPolyRef polygon) const {
    if (tile_ == nullptr || polygon < base_) return kNone;
    const dtPolyRef index = polygon - base_;
    return index < nodes_.size() ? static_cast<uint32_t>(index) : kNone;
}

void NavGoalField::Reserve(const dtNavMesh& mesh) {
    const dtMeshTile* tile = mesh.getTile(0);
    if (tile == nullptr || tile->header == nullptr) return;
    nodes_.reserve(static_cast<size_t>(tile->header->polyCount));
    // A polygon is queued again each time a shorter way to it is found: at most once per link into it.
    open_.reserve(static_cast<size_t>(tile->header->maxLinkCount) + 1);
}

void NavGoalField::Build(const dtNavMesh& mesh, dtPolyRef goalPolygon, Vec3 goal) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* polygon = nullptr;
    goalPolygon_ = goalPolygon;
    goal_ = goal;
    tile_ = nullptr;
    nodes_.clear();
    if (dtStatusFailed(mesh.getTileAndPolyByRef(goalPolygon, &tile, &polygon))) return;
    tile_ = tile;
    base_ = mesh.getPolyRefBase(tile);
    nodes_.assign(static_cast<size_t>(tile->header->polyCount), Node{});
    open_.clear();
    const uint32_t start = IndexOf(goalPolygon);
    nodes_[start].entry = goal;
    open_.emplace_back(0.0f, start);
    const auto later = std::greater<>();
    while (!open_.empty()) {
        std::pop_heap(open_.begin(), open_.end(), later);
        const auto [cost, index] = open_.back();
        open_.pop_back();
        Node& node = nodes_[index];
        if (node.settled || cost > node.cost) continue;
        node.settled = true;
        const dtPoly& poly = tile->polys[index];
        for (unsigned int link = poly.firstLink; link != DT_NULL_LINK; link = tile->links[link].next) {
            const uint32_t neighbour = IndexOf(tile->links[link].ref);
            if (neighbour == kNone || nodes_[neighbour].settled) continue;
            const unsigned char edge = tile->links[link].edge;
            const float* a = &tile->verts[poly.verts[edge] * 3];
            const float* b = &tile->verts[poly.verts[(edge + 1) % poly.vertCount] * 3];
            const Vec3 midpoint((a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f, (a[2] + b[2]) * 0.5f);
            const float through = cost + glm::distance(node.entry, midpoint);
            Node& next = nodes_[neighbour];
            if (next.next != kNone && through >= next.cost) continue;
            next.cost = through;
            next.next = index;
            next.entry = midpoint;
            open_.emplace_back(through, neighbour);
            std::push_heap(open_.begin(), open_.end(), later);
        }
    }
}

bool NavGoalField::Reaches(dtPolyRef polygon) const {
    const uint32_t index = IndexOf(polygon);
    return index != kNone && nodes_[index].settled;
}

int NavGoalField::Corridor(dtPolyRef start, dtPolyRef* out, int capacity) const {
    uint32_t index = IndexOf(start);
    if (index == kNone || !nodes_[index].settled) return 0;
    int count = 0;
    while (count < capacity) {
        out[count++] = base_ + index;
        if (index == IndexOf(goalPolygon_)) break;
        index = nodes_[index].next;
    }
    return count;
}

}  // namespace sf
