#pragma once
// What a frame shows, as plain data: the engine fills it, the renderer (src/render) draws it. Nothing here
// needs a window or a GL context, so headless runs use these types without the renderer.
#include "platform/fields.h"
#include "platform/math.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sf {

class UiDrawList;
struct JoystickView;

/// The built-in meshes. Each fits the box [-0.5, 0.5]^3 centred on the origin; the round ones have their
/// axis along +y (the cone's apex at y = +0.5), and the plane is a 1 x 1 square at y = 0 facing +y.
enum class MeshKind : uint8_t { Box, Sphere, Cylinder, Cone, Capsule, Plane };
inline constexpr int kMeshKindCount = 6;
constexpr auto EnumNames(MeshKind) {
    return std::array{EnumName{"Box", MeshKind::Box},           EnumName{"Sphere", MeshKind::Sphere},
                      EnumName{"Cylinder", MeshKind::Cylinder}, EnumName{"Cone", MeshKind::Cone},
                      EnumName{"Capsule", MeshKind::Capsule},   EnumName{"Plane", MeshKind::Plane}};
}

/// One mesh drawn once: its model matrix (object to world) and its own colour, so one object can flash
/// without touching others that share its look. Colours with alpha below 1 are blended over the opaque
/// scene, farthest first.
struct DrawItem {
    MeshKind mesh = MeshKind::Box;
    Mat4 model{1.0f};
    Color color{1.0f};
};

/// The draws of one frame. Cleared and refilled every frame; its storage is kept, so a steady frame does
/// not allocate.
class DrawList {
public:
    void Submit(MeshKind mesh, const Mat4& model, Color color) { items_.push_back({mesh, model, color}); }
    void Clear() { items_.clear(); }
    std::span<const DrawItem> Items() const { return items_; }

private:
    std::vector<DrawItem> items_;
};

/// A perspective camera. The world is left-handed: +x right, +y up, and the camera looks along its
/// rotation's +z. Distances in world units.
struct CameraView {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float verticalFovDegrees = 60.0f;
    float nearPlane = 0.1f;
    float farPlane = 500.0f;
};

/// World to camera space (OpenGL convention: the camera looks down -z).
Mat4 ViewMatrix(const CameraView& camera);
/// Camera to clip space for a viewport of the given aspect (width / height).
Mat4 ProjectionMatrix(const CameraView& camera, float aspect);
/// Pixel position (origin top-left, y down) of a world point on a viewport of `viewportPx` pixels, or none
/// when the point is behind the camera or outside the near/far range. Points beyond the viewport's edges are
/// still returned, so a label can slide off screen.
std::optional<Vec2> WorldToScreen(const CameraView& camera, Vec2 viewportPx, Vec3 world);

/// A single sun: `direction` is the way the light travels (it need not be unit length). Surfaces get
/// `ambient` of their colour everywhere and the rest in proportion to how squarely they face the light.
struct DirectionalLight {
    static constexpr auto Fields() {
        return sf::Fields(Field{"direction", &DirectionalLight::direction},
                          Field{"color", &DirectionalLight::color},
                          Field{"ambient", &DirectionalLight::ambient});
    }
    Vec3 direction{-0.4f, -1.0f, 0.6f};
    Color color{1.0f};
    float ambient = 0.35f;
};

/// A full-screen material made from a fragment shader file, or none (the frame is copied unchanged).
struct ScreenEffectId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(const ScreenEffectId&, const ScreenEffectId&) = default;
};

/// A blob shadow: a soft dark disc lying on the ground, darkest in the middle and fading out to `radius`.
struct ShadowDisc {
    Vec3 centre{0.0f};
    float radius = 0.5f;
    float opacity = 0.35f;  // how dark its middle is, 0 to 1
};

/// Everything one rendered frame shows. The spans and pointers must stay valid for the Render call only.
struct RenderFrame {
    CameraView camera{};
    DirectionalLight light{};
    Color clearColor{0.52f, 0.72f, 0.86f, 1.0f};
    std::span<const DrawItem> draws{};
    /// Drawn over the opaque meshes and under the translucent ones, in one instanced call.
    std::span<const ShadowDisc> shadows{};
    /// The image pass: none copies the scene to the screen, otherwise it is drawn through this effect.
    ScreenEffectId screenEffect{};
    /// Seconds handed to the effect's `uTime` uniform (the game clock).
    float timeSeconds = 0.0f;
    /// Screen-space widgets, drawn over the image pass (so the effect leaves them alone). May be null.
    const UiDrawList* ui = nullptr;
    /// Widgets of the app drawn over `ui` (the pause menu). May be null.
    const UiDrawList* overlay = nullptr;
    /// The on-screen joystick, drawn over everything while a finger or the mouse holds it. May be null.
    const JoystickView* joystick = nullptr;
};

}  // namespace sf
