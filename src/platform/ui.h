#pragma once
// Screen-space widgets of one frame as a list of shapes, in drawable pixels (origin top-left, y down).
// The UI code rebuilds the list every frame; the renderer draws it in order through Dear ImGui. Headless
// runs build the same list and nobody draws it.
#include "platform/fields.h"
#include "platform/math.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

struct Rect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
};

/// The screen a frame's UI is laid out on, in drawable pixels (origin top-left, y down): its whole size and
/// the safe part of it, clear of notches, rounded corners and the system's gesture bar, where widgets and
/// controls go.
struct ScreenArea {
    Vec2 size{0.0f};
    Rect safe;

    static ScreenArea Whole(Vec2 size) { return {size, {{0.0f, 0.0f}, size}}; }
    /// Drawable pixels per reference pixel: the 1080 x 1920 portrait reference screen fitted into the safe
    /// area, so what is laid out for the reference stays inside it at every shape and keeps its proportions.
    float Scale() const {
        const Vec2 safeSize = safe.max - safe.min;
        return std::max(std::min(safeSize.x / kReferenceWidth, safeSize.y / kReferenceHeight), 0.0f);
    }
    static constexpr float kReferenceWidth = 1080.0f;
    static constexpr float kReferenceHeight = 1920.0f;
};

/// A picture loaded by the renderer from a PNG file; none draws the widget as a solid colour.
struct SpriteId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(const SpriteId&, const SpriteId&) = default;
};

enum class TextAlign : uint8_t { Left, Center, Right };
constexpr auto EnumNames(TextAlign) {
    return std::array{EnumName{"Left", TextAlign::Left}, EnumName{"Center", TextAlign::Center},
                      EnumName{"Right", TextAlign::Right}};
}

/// An area that takes taps. A press that starts inside one and is released inside it clicks it; such a
/// press never moves the joystick. Ids are the caller's; 0 is reserved for "none".
struct HitRegion {
    Rect rect;
    uint32_t id = 0;
};

struct UiItem {
    enum class Kind : uint8_t { Panel, Image, Text, Bar, Circle, Arrow };
    Kind kind = Kind::Panel;
    TextAlign align = TextAlign::Left;
    Rect rect;          // Panel, Image, Bar, Arrow; Text: rect.min is the anchor; Circle: min is the centre
    Color color{1.0f};  // fill, tint or text colour (alpha fades the whole item)
    Color backColor{0.0f};   // Bar, Arrow: the outline; Text: a drop shadow (alpha 0 for none)
    Color extraColor{0.0f};  // Bar: the unfilled part
    float value = 0.0f;      // Panel: corner radius; Bar: filled fraction [0, 1]; Text: size in pixels;
                             // Circle: radius; Arrow: the way it points, radians clockwise from up
    float thickness = 0.0f;  // Circle: outline width, 0 for a filled disc; Bar, Arrow: outline width
    SpriteId sprite{};
    uint32_t textBegin = 0;  // Text: range in the list's text buffer
    uint32_t textLength = 0;
    float maxWidth = 0.0f;  // Text: the widest a line may be, 0 for no limit
};

/// The widgets of one frame, drawn in submission order (later over earlier). Storage is kept across
/// Clear, so a steady frame does not allocate.
class UiDrawList {
public:
    static constexpr Color kOutline{0.05f, 0.05f, 0.07f, 0.9f};

    void Clear() {
        items_.clear();
        text_.clear();
        hitRegions_.clear();
    }

    void Panel(Rect rect, Color color, float cornerRadiusPx = 0.0f) {
        items_.push_back(
            {.kind = UiItem::Kind::Panel, .rect = rect, .color = color, .value = cornerRadiusPx});
    }
    /// A sprite stretched over `rect`, multiplied by `tint`; with no sprite, a solid `tint` rectangle.
    void Image(Rect rect, SpriteId sprite, Color tint = Color{1.0f}) {
        items_.push_back({.kind = UiItem::Kind::Image, .rect = rect, .color = tint, .sprite = sprite});
    }
    /// Text whose top edge is at `anchor.y`, its left end, middle or right end at `anchor.x`. Lines break at
    /// '\n'; a line wider than `maxWidthPx` (when not 0) is drawn smaller to fit, so a long line never runs
    /// off a narrow screen. The text is copied.
    void Text(Vec2 anchor, std::string_view text, float sizePx, Color color,
              TextAlign align = TextAlign::Center, Color shadow = Color{0.0f}, float maxWidthPx = 0.0f) {
        const auto begin = static_cast<uint32_t>(text_.size());
        text_.append(text);
        items_.push_back({.kind = UiItem::Kind::Text,
                          .align = align,
                          .rect = {anchor, anchor},
                          .color = color,
                          .backColor = shadow,
                          .value = sizePx,
                          .textBegin = begin,
                          .textLength = static_cast<uint32_t>(text.size()),
                          .maxWidth = maxWidthPx});
    }
    /// A horizontal progress bar (a slider's look): the left `fraction` of `rect` in `fill`, the rest in
    /// `back`, framed by an `outlinePx` wide dark outline outside `rect` (0 for none), so the bar reads on
    /// any ground. The fraction is clamped to [0, 1]; NaN draws an empty bar.
    void Bar(Rect rect, float fraction, Color fill, Color back, float outlinePx = 0.0f) {
        const float f = fraction > 0.0f ? (fraction < 1.0f ? fraction : 1.0f) : 0.0f;
        items_.push_back({.kind = UiItem::Kind::Bar,
                          .rect = rect,
                          .color = fill,
                          .backColor = Color{kOutline.x, kOutline.y, kOutline.z, kOutline.w * fill.w},
                          .extraColor = back,
                          .value = f,
                          .thickness = outlinePx});
    }
    /// A filled triangle inside `rect` whose tip points `radians` clockwise from straight up, outlined.
    void Arrow(Rect rect, float radians, Color color, float outlinePx = 0.0f) {
        items_.push_back({.kind = UiItem::Kind::Arrow,
                          .rect = rect,
                          .color = color,
                          .backColor = kOutline,
                          .value = radians,
                          .thickness = outlinePx});
    }
    /// A disc (thickness 0) or a ring `thicknessPx` wide.
    void Circle(Vec2 centre, float radiusPx, Color color, float thicknessPx = 0.0f) {
        items_.push_back({.kind = UiItem::Kind::Circle,
                          .rect = {centre, centre},
                          .color = color,
                          .value = radiusPx,
                          .thickness = thicknessPx});
    }
    /// Makes `rect` tappable for the next frames' input (see HitRegion). Draws nothing.
    void Button(Rect rect, uint32_t id) { hitRegions_.push_back({rect, id}); }

    std::span<const UiItem> Items() const { return items_; }
    std::string_view TextOf(const UiItem& item) const {
        return std::string_view(text_).substr(item.textBegin, item.textLength);
    }
    std::span<const HitRegion> HitRegions() const { return hitRegions_; }

private:
    std::vector<UiItem> items_;
    std::string text_;
    std::vector<HitRegion> hitRegions_;
};

}  // namespace sf
