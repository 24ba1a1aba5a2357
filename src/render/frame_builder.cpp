#include "render/frame_builder.h"

#include "engine/prefetch.h"
#include "engine/world.h"
#include "platform/assert.h"
#include "platform/blob_shadow.h"
#include "platform/camera.h"
#include "platform/mesh_renderer.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "render/view_frustum.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace sf {

namespace {

// The player's text size grows a text, but lines of several that would then run out of their box (a panel's
// account, one row a line) grow only as far as the box holds them, never below the authored size.
float ScaledTextSize(float authoredPx, float scale, float boxHeightPx, std::string_view text) {
    const float scaled = authoredPx * scale;
    const auto lines = static_cast<float>(1 + std::count(text.begin(), text.end(), '\n'));
    if (lines < 2.0f || scaled * lines <= boxHeightPx) return scaled;
    return std::max(authoredPx, boxHeightPx / lines);
}

// The search starts at the object itself and goes upward, so the nearest canvas wins when canvases
// are nested.
const Canvas* CanvasOf(const Transform& start) {
    for (const Transform* t = &start; t; t = t->Parent())
        if (const auto* canvas = t->gameObject().GetComponent<Canvas>()) return canvas;
    return nullptr;
}

// Place of `node` among the active children of a parent that lays them out.
int StackIndex(const Transform& node) {
    // Counts the active siblings ahead of the node, so hidden ones leave no gap: with children A
    // (inactive), B and C, B gets 0 and C gets 1.
    int index = 0;
    for (const Transform* sibling : node.Parent()->Children()) {
        if (sibling == &node) return index;
        if (sibling->gameObject().ActiveSelf() && !sibling->gameObject().IsDestroyRequested()) ++index;
    }
    return index;
}

// How far the stack layouts between the widget and its canvas move it (reference pixels, y up).
Vec2 StackOffset(const Transform& widget, const Canvas* canvas) {
    // The walk stops before the canvas's own transform. A layout on the canvas object still
    // counts, as the parent of the last node visited, but one above the canvas does not.
    const Transform* stop = canvas ? &canvas->transform() : nullptr;
    Vec2 offset{0.0f};
    for (const Transform* t = &widget; t && t != stop; t = t->Parent())
        if (const Transform* parent = t->Parent())
            if (const auto* layout = parent->gameObject().GetComponent<StackLayout>())
                offset += layout->step * static_cast<float>(StackIndex(*t));
    return offset;
}

// The widget's position (reference pixels, y up) relative to its canvas's object, or to the root without one.
Vec2 PositionInCanvas(const Transform& widget, const Canvas* canvas) {
    const Transform* stop = canvas ? &canvas->transform() : nullptr;
    Vec2 position{0.0f};
    // Local positions are added as they are; the scale and rotation of parents do not affect where
    // a screen widget lands.
    for (const Transform* t = &widget; t && t != stop; t = t->Parent()) {
        position += Vec2(t->LocalPosition());
        if (const Transform* parent = t->Parent())
            if (const auto* layout = parent->gameObject().GetComponent<StackLayout>())
                position += layout->step * static_cast<float>(StackIndex(*t));
    }
    return position;
}

// A screen widget's pivot (screen pixels, y down): anchors count from the safe area's bottom-left corner, y
// up.
Vec2 ScreenPivot(const Widget& widget, const Canvas* canvas, const ScreenArea& screen) {
    const Vec2 safeSize = screen.safe.max - screen.safe.min;
    const Vec2 up = widget.anchor * safeSize + PositionInCanvas(widget.transform(), canvas) * screen.Scale();
    return {screen.safe.min.x + up.x, screen.safe.max.y - up.y};
}

Rect WidgetRect(const Widget& widget, Vec2 pivotPoint, Vec2 size) {
    const Vec2 min{pivotPoint.x - widget.pivot.x * size.x, pivotPoint.y - (1.0f - widget.pivot.y) * size.y};
    return {min, min + size};
}

// 1 at `margin` pixels or more from the rectangle, 0 on it.
float FadeBeside(const Rect& area, Vec2 point, float margin) {
    const Vec2 outside = glm::max(glm::max(area.min - point, point - area.max), Vec2{0.0f});
    return std::clamp(glm::length(outside) / margin, 0.0f, 1.0f);
}

struct EdgePin {
    Vec2 point;     // screen pixels, y down
    float radians;  // the way to the off-screen point, clockwise from up
};

// Where an edge canvas at `world` is pinned, or none while the point is on the screen.
std::optional<EdgePin> PinToEdge(const CameraView& view, const ScreenArea& screen, Vec3 world, float insetPx,
                                 float clearTopPx) {
    const glm::vec4 clip =
        ProjectionMatrix(view, screen.size.x / screen.size.y) * ViewMatrix(view) * glm::vec4(world, 1.0f);
    Vec2 ndc{clip.x, clip.y};
    if (clip.w > 0.0f) {
        ndc /= clip.w;
        if (std::abs(ndc.x) <= 1.0f && std::abs(ndc.y) <= 1.0f) return std::nullopt;
    } else {
        ndc = -ndc;  // behind the camera: the way to it is the mirror of where it projects
    }
    const Vec2 centre = screen.size * 0.5f;
    Vec2 toward{ndc.x * centre.x, -ndc.y * centre.y};
    if (glm::length(toward) < 1e-3f) toward = {0.0f, centre.y};
    const Rect inner{screen.safe.min + Vec2{insetPx, std::max(insetPx, clearTopPx)},
                     screen.safe.max - Vec2{insetPx}};
    // The ray from the middle leaves the inner rectangle at the nearest of its four sides.
    float reach = std::numeric_limits<float>::max();
    if (toward.x > 0.0f) reach = std::min(reach, (inner.max.x - centre.x) / toward.x);
    if (toward.x < 0.0f) reach = std::min(reach, (inner.min.x - centre.x) / toward.x);
    if (toward.y > 0.0f) reach = std::min(reach, (inner.max.y - centre.y) / toward.y);
    if (toward.y < 0.0f) reach = std::min(reach, (inner.min.y - centre.y) / toward.y);
    reach = std::max(reach, 0.0f);
    return EdgePin{centre + toward * reach, std::atan2(toward.x, -toward.y)};
}

}  // namespace

const RenderFrame& FrameBuilder::Build(const ScreenArea& screen, FrameResources& resources) {
    draws_.Clear();
    ui_.Clear();
    entries_.clear();
    buttons_.clear();
    frame_ = RenderFrame{};

    Camera* camera = world_.MainCamera();
    if (camera) {
        view_ = camera->View();
        frame_.light = camera->light;
        frame_.clearColor = camera->background;
        for (const auto& component : camera->gameObject().Components()) {
            auto* effect = dynamic_cast<ImageEffect*>(component.get());
            if (effect == nullptr || !effect->IsActiveAndEnabled()) continue;
            if (const ScreenMaterial* material = effect->ChooseScreenMaterial()) {
                frame_.screenEffect = resources.EffectFor(*material);
                break;
            }
        }
    } else {
        view_ = CameraView{};
    }
    frame_.camera = view_;
    frustum_ = ViewFrustum(view_, screen.size.y > 0.0f ? screen.size.x / screen.size.y : 1.0f);
    pixelsPerUnitAtOne_ = screen.size.y / (2.0f * std::tan(glm::radians(view_.verticalFovDegrees) * 0.5f));

    // The world keeps what draws in lists of its own, so the build never visits the rest of the scene. An
    // object on its way out (destroyed this frame) is already replaced by what came instead.
    const auto drawn = [this](DrawRole role, auto add) {
        const std::span<Component* const> list = world_.Drawn(role);
        for (std::size_t i = 0; i < list.size(); ++i) {
            PrefetchComponentAndObject(list, i, [](Component* c) { return c; });
            // A part's world values are worked out from its parent's, which a figure's first part finds
            // cold: its object, fetched two turns ago, names the parent by now.
            if (i + 2 < list.size() && list[i + 2] != nullptr)
                if (const Transform* parent = list[i + 2]->transform().Parent()) Prefetch(parent);
            Component* c = list[i];
            if (c == nullptr || c->gameObject().IsDestroyRequested()) continue;
            SF_ASSERT(c->IsActiveAndEnabled(), "a drawn list holds a component that is switched off");
            add(*c);
        }
    };
    drawn(DrawRole::Mesh, [this](Component& c) {
        // Tested from the pose before the matrix is made: in a big battle half the parts lie off the screen.
        const Transform& transform = c.transform();
        if (!frustum_.MayShowMesh(transform.Position(), transform.LossyScale())) return;
        const auto& mesh = static_cast<const MeshRenderer&>(c);
        draws_.Submit(mesh.mesh, transform.LocalToWorld(), mesh.DrawColor());
    });
    shadows_.clear();
    drawn(DrawRole::Shadow, [this](Component& c) {
        const std::optional<ShadowDisc> disc = static_cast<const BlobShadow&>(c).Disc();
        if (disc && frustum_.MayShow(disc->centre, disc->radius)) shadows_.push_back(*disc);
    });
    uiComponents_.clear();
    drawn(DrawRole::Ui, [this](Component& c) { uiComponents_.push_back(&c); });
    particleDraws_.Clear();
    CollectParticleDraws(world_.particleEffects(), particleDraws_);
    for (const DrawItem& d : particleDraws_.Items())
        if (frustum_.MayShowMesh(d.model)) draws_.Submit(d.mesh, d.model, d.color);
    frame_.draws = draws_.Items();
    frame_.shadows = shadows_;

    const Vec3 forward = view_.rotation * kForward;
    uint32_t sequence = 0;
    for (Component* c : uiComponents_) {
        const Canvas* canvas = dynamic_cast<SpriteRenderer*>(c) ? nullptr : CanvasOf(c->transform());
        const bool world =
            dynamic_cast<SpriteRenderer*>(c) || (canvas && canvas->space == Canvas::Space::World);
        const float depth = glm::dot(c->transform().Position() - view_.position, forward);
        entries_.push_back({c, canvas, world ? 1 : 0, canvas ? canvas->sortOrder : 0, depth, sequence++});
    }
    // Sequences are distinct, so the order is total and a plain sort (which needs no buffer) is stable.
    std::sort(entries_.begin(), entries_.end(), [](const UiEntry& a, const UiEntry& b) {
        if (a.world != b.world) return a.world > b.world;
        if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
        if (a.world && a.depth != b.depth) return a.depth > b.depth;
        return a.sequence < b.sequence;
    });
    CollectClearAreas(screen);
    for (const UiEntry& entry : entries_) AddUi(entry, screen, resources);
    frame_.ui = &ui_;
    return frame_;
}

int FrameBuilder::DrawCalls() {
    batches_.Plan(frame_.draws, view_);
    return batches_.Calls(!frame_.shadows.empty());
}

void FrameBuilder::CollectClearAreas(const ScreenArea& screen) {
    clearAreas_.clear();
    for (const UiEntry& entry : entries_) {
        if (entry.world || !entry.canvas || !entry.canvas->keepWorldClear) continue;
        const auto* widget = dynamic_cast<const Widget*>(entry.widget);
        const auto* text = dynamic_cast<const Text*>(widget);
        const bool drawn = dynamic_cast<const Image*>(widget) || dynamic_cast<const Slider*>(widget) ||
                           (text && !text->text.empty() && text->color.w > 0.0f);
        if (!drawn) continue;
        const Vec2 size = widget->size * Vec2(widget->transform().LossyScale()) * screen.Scale();
        clearAreas_.push_back(WidgetRect(*widget, ScreenPivot(*widget, entry.canvas, screen), size));
    }
}

void FrameBuilder::AddUi(const UiEntry& entry, const ScreenArea& screen, FrameResources& resources) {
    const Transform& transform = entry.widget->transform();
    const Vec2 lossy = Vec2(transform.LossyScale());
    Vec2 pivotPoint;  // screen pixels, y down
    float pixelsPerReference;
    float pointsTo = 0.0f;  // an EdgeArrow's direction
    float fade = 1.0f;      // world widgets under the overlay's band
    const auto faded = [&fade](Color color) { return Color{color.x, color.y, color.z, color.w * fade}; };
    if (entry.world && entry.canvas && entry.canvas->edgeInset > 0.0f) {
        pixelsPerReference = screen.Scale();
        const std::optional<EdgePin> pin = PinToEdge(view_, screen, entry.canvas->transform().Position(),
                                                     entry.canvas->edgeInset * pixelsPerReference,
                                                     entry.canvas->edgeClearTop * pixelsPerReference);
        if (!pin) return;
        const Vec2 offset = PositionInCanvas(transform, entry.canvas) * pixelsPerReference;
        pivotPoint = pin->point + Vec2{offset.x, -offset.y};
        pointsTo = pin->radians;
    } else if (entry.world) {
        const auto projected = WorldToScreen(view_, screen.size, transform.Position());
        if (!projected || entry.depth <= 0.0f) return;
        const float unitsPerReference = entry.canvas ? entry.canvas->worldUnitsPerPixel : 1.0f;
        pixelsPerReference = unitsPerReference * pixelsPerUnitAtOne_ / entry.depth;
        // Rows a world canvas stacks sit beside each other on the screen, as on a screen canvas.
        const Vec2 stacked = StackOffset(transform, entry.canvas) * pixelsPerReference;
        pivotPoint = *projected + Vec2{stacked.x, -stacked.y};
        if (entry.canvas && entry.canvas->fadeUnderTop > 0.0f) {
            constexpr float kFadeReference = 80.0f;
            const float line = screen.safe.min.y + entry.canvas->fadeUnderTop * screen.Scale();
            fade = std::clamp(((*projected).y - line) / (kFadeReference * screen.Scale()), 0.0f, 1.0f);
            for (const Rect& area : clearAreas_)
                fade = std::min(fade, FadeBeside(area, *projected, kFadeReference * screen.Scale()));
            if (!(fade > 0.0f)) return;
        }
    } else {
        pixelsPerReference = screen.Scale();
        pivotPoint = ScreenPivot(static_cast<const Widget&>(*entry.widget), entry.canvas, screen);
    }

    if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(entry.widget)) {
        const Vec2 size = Vec2{sprite->worldSize} * lossy * pixelsPerReference;
        const Rect rect{pivotPoint - size * 0.5f, pivotPoint + size * 0.5f};
        ui_.Image(rect, sprite->sprite ? resources.SpriteFor(*sprite->sprite) : SpriteId{},
                  faded(sprite->color));
        return;
    }
    const auto& widget = static_cast<const Widget&>(*entry.widget);
    const Vec2 size = widget.size * lossy * pixelsPerReference;
    const Rect rect = WidgetRect(widget, pivotPoint, size);

    if (const auto* text = dynamic_cast<const Text*>(&widget)) {
        if (text->text.empty() || !(text->color.w > 0.0f)) return;
        const float authoredPx = text->fontSize * lossy.y * pixelsPerReference;
        const float fontPx = ScaledTextSize(authoredPx, world_.display().textScale, size.y, text->text);
        const float x = text->align == TextAlign::Left    ? rect.min.x
                        : text->align == TextAlign::Right ? rect.max.x
                                                          : (rect.min.x + rect.max.x) * 0.5f;
        const Color shadow =
            text->shadow ? Color{0.0f, 0.0f, 0.0f, 0.6f * text->color.w * fade} : Color{0.0f};
        ui_.Text({x, (rect.min.y + rect.max.y - fontPx) * 0.5f}, text->text, fontPx, faded(text->color),
                 text->align, shadow, size.x);
    } else if (const auto* image = dynamic_cast<const Image*>(&widget)) {
        ui_.Image(rect, image->sprite ? resources.SpriteFor(*image->sprite) : SpriteId{},
                  faded(image->color));
    } else if (const auto* slider = dynamic_cast<const Slider*>(&widget)) {
        ui_.Bar(rect, slider->NormalizedValue(), faded(slider->ShownFillColor(world_.display().colourSafe)),
                faded(slider->backColor), slider->outline * lossy.y * pixelsPerReference);
    } else if (const auto* arrow = dynamic_cast<const EdgeArrow*>(&widget)) {
        ui_.Arrow(rect, pointsTo, arrow->color, arrow->outline * lossy.y * pixelsPerReference);
    } else if (auto* button = dynamic_cast<Button*>(entry.widget)) {
        buttons_.emplace_back(button);
        ui_.Button(rect, static_cast<uint32_t>(buttons_.size()));
    }
}

Button* FrameBuilder::ButtonFor(uint32_t hitRegionId) const {
    if (hitRegionId == 0 || hitRegionId > buttons_.size()) return nullptr;
    // Checked again at lookup, because the button may have been destroyed or disabled since the
    // frame was built.
    Button* button = buttons_[hitRegionId - 1].Get();
    return button && button->IsActiveAndEnabled() ? button : nullptr;
}

}  // namespace sf
