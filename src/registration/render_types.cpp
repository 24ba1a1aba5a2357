/*
 * Fills the registry it is handed with the drawing and UI types, one call per type, and keeps no
 * state of its own.
 */
#include "registration/render_types.h"

#include "content/type_registry.h"
#include "platform/blob_shadow.h"
#include "platform/camera.h"
#include "platform/mesh_renderer.h"
#include "platform/ui_widgets.h"

namespace sf {

void RegisterRenderTypes(TypeRegistry& types) {
    types.AddComponent<MeshRenderer>();
    types.AddComponent<BlobShadow>();
    types.AddComponent<Camera>();
    types.AddComponent<VirtualCamera>();
    types.AddComponent<Canvas>();
    types.AddComponent<Text>();
    types.AddComponent<Image>();
    types.AddComponent<Slider>();
    types.AddComponent<EdgeArrow>();
    types.AddComponent<Button>();
    types.AddComponent<StackLayout>();
    types.AddComponent<SpriteRenderer>();
    // The one asset here, so it goes in through AddAsset; the types above are components.
    types.AddAsset<Sprite>();
}

}  // namespace sf
