#pragma once
#include "platform/ref.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "render/draw_batches.h"
#include "render/view_frustum.h"

#include <cstdint>
#include <span>
#include <vector>

namespace sf {

class Button;
class Canvas;
class Component;
class Sprite;
struct ScreenMaterial;
class World;

/// What the renderer knows how to draw, looked up while a frame is built.
class FrameResources {
public:
    virtual ~FrameResources() = default;
    /// None draws the widget as a solid colour.
    virtual SpriteId SpriteFor(const Sprite& sprite) = 0;
    /// None copies the image unchanged.
    virtual ScreenEffectId EffectFor(const ScreenMaterial& material) = 0;
};

/// Turns the loaded scene into one RenderFrame: the main camera's view, light and background, a draw per
/// active MeshRenderer and a shadow disc per active BlobShadow that may reach the screen (what lies wholly
/// outside the camera's view is left out), the image pass chosen by the camera's
/// ImageEffect, and the UI of every active widget and sprite renderer (see platform/ui_widgets.h for the
/// layout rules). Needs no GL: a headless test can build frames and look at them. The frame's spans point
/// into this builder until the next Build.
class FrameBuilder {
public:
    /// Builds frames of `world`'s loaded scene.
    explicit FrameBuilder(World& world) : world_(world) {}

    /// Screen widgets are laid out in the screen's safe area, world widgets over the whole screen.
    const RenderFrame& Build(const ScreenArea& screen, FrameResources& resources);
    const RenderFrame& Build(Vec2 screenPx, FrameResources& resources) {
        return Build(ScreenArea::Whole(screenPx), resources);
    }

    /// The instanced draw calls the last built frame takes (its meshes as the scene pass groups them, and
    /// the shadow discs), known without GL: grouped when asked, since with a window the pass groups them.
    int DrawCalls();

    /// The tappable regions of the last built frame.
    std::span<const HitRegion> HitRegions() const { return ui_.HitRegions(); }
    /// The button behind a hit region id of the last built frame's UI, or null (gone, or not a button).
    Button* ButtonFor(uint32_t hitRegionId) const;

private:
    World& world_;
    struct UiEntry {
        Component* widget;
        const Canvas* canvas;  // null: a screen widget without canvas
        int world;             // 1 for world-space entries, which draw first
        int sortOrder;
        float depth;  // world entries: distance ahead of the camera, farther drawn first
        uint32_t sequence;
    };
    void AddUi(const UiEntry& entry, const ScreenArea& screen, FrameResources& resources);
    /// Where the drawn widgets of `keepWorldClear` screen canvases lie this frame.
    void CollectClearAreas(const ScreenArea& screen);

    RenderFrame frame_;
    DrawList draws_;
    DrawList particleDraws_;  // before the view leaves some out
    ViewFrustum frustum_{CameraView{}, 1.0f};
    DrawBatches batches_;
    std::vector<ShadowDisc> shadows_;
    UiDrawList ui_;
    std::vector<Component*> uiComponents_;
    std::vector<UiEntry> entries_;
    std::vector<Ref<Button>> buttons_;  // hit region id - 1 -> its button
    std::vector<Rect> clearAreas_;      // screen pixels, y down
    CameraView view_{};
    float pixelsPerUnitAtOne_ = 1.0f;  // screen pixels per world unit, one unit ahead of the camera
};

}  // namespace sf
