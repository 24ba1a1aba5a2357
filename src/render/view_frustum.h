#pragma once
#include "platform/math.h"
#include "platform/render.h"

#include <array>

namespace sf {

/// The volume a camera shows on a viewport of a given aspect, as six planes, for leaving out of a frame
/// what cannot reach the screen. Tests are conservative: a sphere that only grazes the volume counts as
/// shown.
class ViewFrustum {
public:
    ViewFrustum(const CameraView& view, float aspect);

    /// False only when the sphere lies wholly outside the volume.
    bool MayShow(Vec3 centre, float radius) const;
    /// False only when the built-in mesh drawn with `model` lies wholly outside (each mesh fits the unit box
    /// around its origin).
    bool MayShowMesh(const Mat4& model) const;
    /// The same for a mesh drawn at `centre` with the world scale `scale`, turned any way.
    bool MayShowMesh(Vec3 centre, Vec3 scale) const;

private:
    std::array<Vec4, 6> planes_{};  // unit normal and offset: inside where dot(normal, p) + offset >= 0
};

}  // namespace sf
