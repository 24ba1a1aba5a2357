#pragma once
#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "platform/render.h"

namespace sf {

/// Draws one built-in mesh with the object's transform (so a 1 x 1 x 1 box takes the object's scale).
///
/// Every renderer is its own material instance: `color` belongs to this object alone, so one enemy can flash
/// while the others keep their colour. Tween it with
/// Tween::ColorTo(renderer.color, renderer.objectId(), ...).
/// A figure made of several parts can have its parts follow one renderer's colour through `sharedColorOf`,
/// so flashing that one flashes the whole figure. Alpha below 1 draws the mesh see-through.
class MeshRenderer : public Component {
public:
    static constexpr DrawRole kDrawRole = DrawRole::Mesh;

    /// The colour this renderer draws with right now (its own, or the one it follows while that lives).
    Color DrawColor() const {
        const MeshRenderer* source = sharedColorOf.Get();
        return source && source != this ? source->color : color;
    }

    static constexpr auto Fields() {
        return sf::Fields(Field{"mesh", &MeshRenderer::mesh}, Field{"color", &MeshRenderer::color},
                          Field{"sharedColorOf", &MeshRenderer::sharedColorOf});
    }

    // ---- designer-set ------------------------------------------------------------------------------------
    MeshKind mesh = MeshKind::Box;
    Color color{1.0f};
    Ref<MeshRenderer> sharedColorOf;
};

}  // namespace sf
