#include "render/view_frustum.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace sf {

ViewFrustum::ViewFrustum(const CameraView& view, float aspect) {
    // Each plane is the last row of the view-projection matrix plus or minus one of the others: a clip
    // coordinate between -w and w (Gribb and Hartmann).
    const Mat4 m = ProjectionMatrix(view, aspect) * ViewMatrix(view);
    const auto row = [&m](int i) { return Vec4{m[0][i], m[1][i], m[2][i], m[3][i]}; };
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const Vec4 along = row(static_cast<int>(axis));
        planes_[2 * axis] = row(3) + along;
        planes_[2 * axis + 1] = row(3) - along;
    }
    for (Vec4& plane : planes_) plane /= glm::length(Vec3{plane});
}

bool ViewFrustum::MayShow(Vec3 centre, float radius) const {
    for (const Vec4& plane : planes_)
        if (glm::dot(Vec3{plane}, centre) + plane.w < -radius) return false;
    return true;
}

namespace {
// A point of the unit box lies at most half of each axis's length from the origin's image, so within half
// the sum of the lengths, and so (Cauchy-Schwarz) within this, which takes one root instead of three.
float ReachOfUnitBox(float squaredAxisLengths) { return 0.5f * std::sqrt(3.0f * squaredAxisLengths); }
}  // namespace

bool ViewFrustum::MayShowMesh(const Mat4& model) const {
    const float squares = glm::dot(Vec3{model[0]}, Vec3{model[0]}) +
                          glm::dot(Vec3{model[1]}, Vec3{model[1]}) + glm::dot(Vec3{model[2]}, Vec3{model[2]});
    return MayShow(Vec3{model[3]}, ReachOfUnitBox(squares));
}

bool ViewFrustum::MayShowMesh(Vec3 centre, Vec3 scale) const {
    return MayShow(centre, ReachOfUnitBox(glm::dot(scale, scale)));
}

}  // namespace sf
