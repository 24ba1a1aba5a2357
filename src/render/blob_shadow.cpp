#include "platform/blob_shadow.h"

#include "platform/object.h"

#include <algorithm>
#include <cmath>

namespace sf {

std::optional<ShadowDisc> BlobShadow::Disc() const {
    if (!castWhileParented && transform().Parent()) return std::nullopt;
    const Vec3 position = transform().Position();
    const float height = position.y - groundHeight;
    // A little below still counts as standing on it (a foot sunk in, a drop settling).
    if (height < -0.25f || height >= kFadedHeight) return std::nullopt;
    const float above = std::max(height, 0.0f);
    const Vec3 scale = transform().LossyScale();
    const float size =
        radius * std::max(std::abs(scale.x), std::abs(scale.z)) / (1.0f + above / kHalfSizeHeight);
    const float darkness = std::clamp(opacity, 0.0f, 1.0f) * (1.0f - above / kFadedHeight);
    if (!(size > 0.0f) || !(darkness > 0.0f)) return std::nullopt;
    return ShadowDisc{{position.x, groundHeight, position.z}, size, darkness};
}

}  // namespace sf
