/*
 * Plans a frame with a counting sort that places opaque indices by mesh, then appends the
 * depth-sorted translucent ones to the same list, so each run is a slice of it.
 */
#include "render/draw_batches.h"

#include <algorithm>
#include <array>

namespace sf {

void DrawBatches::Plan(std::span<const DrawItem> draws, const CameraView& camera) {
    order_.clear();
    opaque_.clear();
    translucent_.clear();
    translucentOrder_.clear();

    std::array<uint32_t, kMeshKindCount> counts{};
    for (const DrawItem& d : draws)
        if (d.color.w >= 1.0f) ++counts[static_cast<std::size_t>(d.mesh)];
    // Counts of 2, 0 and 3 give starts 0, 2 and 2; the empty kind gets no run.
    uint32_t first = 0;
    std::array<uint32_t, kMeshKindCount> next{};
    for (int kind = 0; kind < kMeshKindCount; ++kind) {
        const uint32_t count = counts[static_cast<std::size_t>(kind)];
        next[static_cast<std::size_t>(kind)] = first;
        if (count > 0) opaque_.push_back({static_cast<MeshKind>(kind), first, count});
        first += count;
    }
    order_.resize(first);
    const Vec3 forward = camera.rotation * kForward;
    for (uint32_t i = 0; i < draws.size(); ++i) {
        const DrawItem& d = draws[i];
        // Must match the test that counted, or a cursor would leave its kind's slice.
        if (d.color.w >= 1.0f)
            order_[next[static_cast<std::size_t>(d.mesh)]++] = i;
        else if (d.color.w > 0.0f)
            translucentOrder_.emplace_back(glm::dot(Vec3(d.model[3]) - camera.position, forward), i);
    }

    std::sort(translucentOrder_.begin(), translucentOrder_.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [distance, index] : translucentOrder_) {
        const MeshKind mesh = draws[index].mesh;
        // Merging past a different mesh would break the back-to-front order blending needs: meshes
        // A, A, B, A take three runs.
        if (translucent_.empty() || translucent_.back().mesh != mesh)
            translucent_.push_back({mesh, static_cast<uint32_t>(order_.size()), 0});
        ++translucent_.back().count;
        order_.push_back(index);
    }
}

}  // namespace sf
