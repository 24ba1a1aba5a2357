#pragma once

namespace sf {

class TypeRegistry;

/// Registers the rendering and UI component and asset types (MeshRenderer, Camera, VirtualCamera, Canvas,
/// Text, Image, Slider, Button, StackLayout, SpriteRenderer, Sprite) so content can name them.
void RegisterRenderTypes(TypeRegistry& types);

}  // namespace sf
