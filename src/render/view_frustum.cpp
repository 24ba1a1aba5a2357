#include "render/view_frustum.h"

#include <glm/geometric.hpp>

namespace sf {

ViewFrustum::ViewFrustum(const CameraView& view, float aspect) {
    // Each plane is the last row of the view-projection matrix plus or minus one of the others: a clip
    // coordinate between -w and w (Gribb and Hartmann).
    const Mat4 m = ProjectionMatrix(view, aspect) * ViewMatrix(view);
    const auto row = [&m](int i) { return Vec4{m[0][i], m[1][i], m[2][i], m[3][i]}; };
    for (int axis = 0; axis < 3; ++axis) {
        const auto pair = static_cast<std::size_t>(axis) * 2;  // the two planes across this axis
        planes_[pair] = row(3) + row(axis);
        planes_[pair + 1] = row(3) - row(axis);
    }
    for (Vec4& plane : planes_) plane /= glm::length(Vec3{plane});
}

bool ViewFrustum::MayShow(Vec3 centre, float radius) const {
    for (const Vec4& plane : planes_)
        if (glm::dot(Vec3{plane}, centre) + plane.w < -radius) return false;
    return true;
}

bool ViewFrustum::MayShowMesh(const Mat4& model) const {
    // A point of the unit box moves at most half of each column's length from the origin's image.
    const float radius =
        0.5f * (glm::length(Vec3{model[0]}) + glm::length(Vec3{model[1]}) + glm::length(Vec3{model[2]}));
    return MayShow(Vec3{model[3]}, radius);
}

}  // namespace sf
