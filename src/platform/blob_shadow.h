#pragma once
#include "platform/component.h"
#include "platform/fields.h"
#include "platform/render.h"

#include <optional>

namespace sf {

/// A blob shadow under the object, so that where it stands and how high it is read on a small screen: a soft
/// dark disc on the ground (the plane y = groundHeight) right below its world position, `radius` world units
/// at ground level (times the object's larger horizontal scale), smaller and fainter the higher it is.
class BlobShadow : public Component {
public:
    static constexpr DrawRole kDrawRole = DrawRole::Shadow;

    static constexpr auto Fields() {
        return sf::Fields(Field{"radius", &BlobShadow::radius}, Field{"opacity", &BlobShadow::opacity},
                          Field{"groundHeight", &BlobShadow::groundHeight},
                          Field{"castWhileParented", &BlobShadow::castWhileParented});
    }

    /// Heights above the ground at which the shadow has shrunk to half its size and faded out.
    static constexpr float kHalfSizeHeight = 3.0f;
    static constexpr float kFadedHeight = 6.0f;

    /// The disc for where the object is now; none below the ground, at kFadedHeight and above, or while the
    /// object hangs under another one and `castWhileParented` is off.
    std::optional<ShadowDisc> Disc() const;

    float radius = 0.5f;
    float opacity = 0.4f;
    float groundHeight = 0.0f;
    /// Off for things that are carried under another object (a drop on the player's stack), whose carrier's
    /// own shadow stands for them.
    bool castWhileParented = true;
};

}  // namespace sf
