#pragma once
#include "platform/render.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace sf {

/// Consecutive instances of one mesh that go out as one instanced call.
struct DrawRun {
    MeshKind mesh = MeshKind::Box;
    uint32_t first = 0;  // into DrawBatches::Order
    uint32_t count = 0;
};

/// How a frame's draws go out as instanced calls: the opaque ones grouped by mesh, one call per kind (in the
/// order they came within a kind, so the picture does not depend on the grouping), then the translucent ones
/// farthest first, neighbours that share a mesh sharing a call. Fully transparent draws are left out. Needs
/// no GL, so the frame builder can count what a frame costs headless; the scene pass draws from the same
/// plan. The storage is kept between frames.
class DrawBatches {
public:
    void Plan(std::span<const DrawItem> draws, const CameraView& camera);

    /// Indices into the planned draws, in the order the runs take them.
    std::span<const uint32_t> Order() const { return order_; }
    std::span<const DrawRun> Opaque() const { return opaque_; }
    std::span<const DrawRun> Translucent() const { return translucent_; }
    /// The calls of the planned draws, and one more for a frame's shadow discs when it has any.
    int Calls(bool withShadows) const {
        return static_cast<int>(opaque_.size() + translucent_.size()) + (withShadows ? 1 : 0);
    }

private:
    std::vector<uint32_t> order_;
    std::vector<DrawRun> opaque_, translucent_;
    std::vector<std::pair<float, uint32_t>> translucentOrder_;  // (distance, draw index)
};

}  // namespace sf
