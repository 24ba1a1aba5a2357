#pragma once
// The camera that renders the scene, and the virtual camera that steers it.
#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "platform/render.h"

#include <optional>
#include <string>

namespace sf {

class GameObject;

/// A full-screen material made from a fragment shader file (GLSL ES 3.00; see content/shaders/ for the
/// inputs it gets). The renderer compiles it the first time a frame is drawn through it.
struct ScreenMaterial {
    std::string shaderFile;  // relative to the content folder, or absolute
};

/// Renders the scene from its object's position and rotation (looking along the object's forward, +z).
class Camera : public Component {
public:
    /// The first active, enabled camera of the loaded scene, or null.
    static Camera* Main();

    void Awake() override;
    void OnTeardown() override;

    CameraView View() const;
    /// Pixel position of a world point on a screen of `screenPx` pixels (origin top-left, y down), or none
    /// when the camera cannot see it (see sf::WorldToScreen).
    std::optional<Vec2> WorldToScreen(Vec3 world, Vec2 screenPx) const;

    static constexpr auto Fields() {
        return sf::Fields(Field{"verticalFovDegrees", &Camera::verticalFovDegrees},
                          Field{"nearPlane", &Camera::nearPlane}, Field{"farPlane", &Camera::farPlane},
                          Field{"background", &Camera::background}, Field{"light", &Camera::light});
    }

    // ---- designer-set ------------------------------------------------------------------------------------
    float verticalFovDegrees = 50.0f;
    float nearPlane = 0.3f;
    float farPlane = 300.0f;
    Color background{0.52f, 0.72f, 0.86f, 1.0f};
    DirectionalLight light;
};

/// The image pass of a camera: a component on the main camera's object that, once per rendered frame,
/// chooses how the rendered image reaches the screen. Called in the render step only, so never in a headless
/// run. With several on one camera the first that answers with a material wins.
class ImageEffect : public Component {
public:
    /// The material to draw this frame through, or null to copy the image unchanged.
    virtual const ScreenMaterial* ChooseScreenMaterial() = 0;
};

/// The virtual camera's noise part: while `amplitudeGain` is above 0 the view shakes, by up to about
/// `amplitudeGain` x 0.1 world units and amplitudeGain degrees, at `frequencyGain` x ~2 shakes a second.
struct CameraNoise {
    static constexpr auto Fields() {
        return sf::Fields(Field{"amplitudeGain", &CameraNoise::amplitudeGain},
                          Field{"frequencyGain", &CameraNoise::frequencyGain});
    }
    float amplitudeGain = 0.0f;
    float frequencyGain = 1.0f;
};

/// Places the main camera every frame (after tweens, before rendering; headless runs too, so the game reads
/// the same camera either way): at `follow`'s position + `offset`, looking at `follow`'s position +
/// `lookOffset`, then shaken by `noise`. With `damping` > 0 the camera eases toward that place, covering
/// about 63% of the way in `damping` seconds. Without a live `follow` it keeps its own object's pose. The
/// first active, enabled virtual camera of the scene steers; the others wait.
///
/// While the game asks it to hold a region in view too (`HoldInView`, a box on the ground such as the keep
/// and the goblins at its gate), the view leans from `follow` toward the region and backs off along
/// `offset` (up to `maxWiden` x its length) until both fit inside the middle of the screen, clear of the
/// overlay's top band and the thumb; a region too far to fit beside `follow` gets as much lean as keeps
/// `follow` in that middle. Lean and widening ease in and back out over about `framingEase` seconds.
class VirtualCamera : public Component {
public:
    /// A box in world space; the view holds its eight corners.
    struct Region {
        Vec3 min{0.0f};
        Vec3 max{0.0f};
    };

    void Awake() override;
    void OnTeardown() override;

    /// The region to hold beside `follow` until it is cleared (set again each frame as it moves).
    void HoldInView(const Region& region) { held_ = region; }
    void ClearHold() { held_.reset(); }
    const std::optional<Region>& Held() const { return held_; }

    static constexpr auto Fields() {
        return sf::Fields(Field{"follow", &VirtualCamera::follow}, Field{"offset", &VirtualCamera::offset},
                          Field{"lookOffset", &VirtualCamera::lookOffset},
                          Field{"damping", &VirtualCamera::damping}, Field{"noise", &VirtualCamera::noise},
                          Field{"maxWiden", &VirtualCamera::maxWiden, Range{1.0, 4.0}},
                          Field{"framingEase", &VirtualCamera::framingEase, Range{0.0, 10.0}});
    }

    Ref<GameObject> follow;
    Vec3 offset{0.0f, 11.0f, -7.5f};
    Vec3 lookOffset{0.0f, 0.5f, 0.0f};
    float damping = 0.0f;
    CameraNoise noise;
    float maxWiden = 1.5f;
    float framingEase = 0.7f;

private:
    std::optional<Region> held_;
};

}  // namespace sf
