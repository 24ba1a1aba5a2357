#pragma once
namespace sf {

class Camera;
class World;

/// The first awake camera of `world` that is active and enabled, or null.
Camera* MainCamera(World& world);

}  // namespace sf
