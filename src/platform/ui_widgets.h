#pragma once
// User-interface widgets as components. Headless runs keep their state (texts, alphas, values) exactly as a
// windowed run does; only drawing them needs the renderer.
//
// Layout. A widget belongs to the nearest Canvas among its object's ancestors (itself included); without one
// it is a screen widget. Sizes and positions are in reference pixels of a 1080 x 1920 portrait screen,
// fitted into the screen's safe area (ScreenArea::Scale in platform/ui.h: the same look at 9:16, 9:19.5 and
// 3:4, clear of notches), and multiplied by the object's world scale (so scale tweens grow a widget). x grows
// to the right and y upwards, as in the transform.
// - Screen canvas: the widget's pivot sits at the safe area's corner + anchor x its size + (its position
//   relative to the canvas's object, x and y) x scale.
// - World canvas: the widget's pivot sits where its object's world position projects on the screen (moved by
//   the stack layouts above it, in reference pixels), so it always faces the camera; one reference pixel is
//   `Canvas::worldUnitsPerPixel` world units there.
// - Edge canvas (a world canvas with `edgeInset` above 0): drawn only while its object's point lies off the
//   screen, then pinned `edgeInset` reference pixels inside the safe area's edge where the line from the
//   screen's middle to that point leaves it (and below the top `edgeClearTop` reference pixels, the overlay's
//   band), at the screen canvas's scale; its EdgeArrow widgets point there.
// - A world canvas with `fadeUnderTop` above 0 fades out as its point comes within that many reference pixels
//   of the safe area's top (gone at the line, faded over the 80 below it), so costs, numbers and bars never
//   run under the overlay's top band; it fades the same way as its point comes within 80 reference pixels of
//   a drawn widget of a screen canvas with `keepWorldClear` (the counters' panel, the banners).
#include "platform/asset.h"
#include "platform/component.h"
#include "platform/event.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/ui.h"

#include <array>
#include <string>

namespace sf {

/// A picture for widgets and sprite renderers: a PNG file, or a solid colour when `file` is empty.
class Sprite : public Asset {
public:
    static constexpr auto Fields() { return sf::Fields(Field{"file", &Sprite::file, FieldRule::Image}); }
    std::string file;  // relative to the content folder
};

class Canvas : public Component {
public:
    enum class Space : uint8_t { Screen, World };
    friend constexpr auto EnumNames(Space) {
        return std::array{EnumName{"Screen", Space::Screen}, EnumName{"World", Space::World}};
    }
    static constexpr auto Fields() {
        return sf::Fields(
            Field{"space", &Canvas::space}, Field{"worldUnitsPerPixel", &Canvas::worldUnitsPerPixel},
            Field{"sortOrder", &Canvas::sortOrder}, Field{"edgeInset", &Canvas::edgeInset},
            Field{"edgeClearTop", &Canvas::edgeClearTop}, Field{"fadeUnderTop", &Canvas::fadeUnderTop},
            Field{"keepWorldClear", &Canvas::keepWorldClear});
    }

    Space space = Space::Screen;
    float worldUnitsPerPixel = 0.01f;
    /// World canvases: above 0, the canvas shows only off screen, pinned this far inside the edge.
    float edgeInset = 0.0f;
    float edgeClearTop = 0.0f;
    float fadeUnderTop = 0.0f;
    /// Screen canvases: world canvases that fade under the top fade under this one's widgets too.
    bool keepWorldClear = false;
    /// Canvases draw in increasing order (equal orders in creation order); world canvases before screen ones.
    int sortOrder = 0;
};

/// Base of the drawn widgets: where the widget sits and how big it is (see the layout rules above).
class Widget : public Component {
public:
    static constexpr DrawRole kDrawRole = DrawRole::Ui;

    static constexpr auto Fields() {
        return sf::Fields(Field{"anchor", &Widget::anchor}, Field{"size", &Widget::size},
                          Field{"pivot", &Widget::pivot});
    }

    /// Screen widgets: the screen point the position counts from; (0, 0) bottom-left, (1, 1) top right.
    Vec2 anchor{0.5f, 0.5f};
    Vec2 size{200.0f, 60.0f};
    /// The point of the widget's own rectangle that sits at its position, (0, 0) bottom-left.
    Vec2 pivot{0.5f, 0.5f};
};

class Text : public Widget {
public:
    static constexpr auto Fields() {
        return sf::Fields(Widget::Fields(), Field{"text", &Text::text}, Field{"color", &Text::color},
                          Field{"fontSize", &Text::fontSize}, Field{"align", &Text::align},
                          Field{"shadow", &Text::shadow});
    }
    float Alpha() const { return color.w; }
    void SetAlpha(float alpha) { color.w = alpha; }

    std::string text;
    /// Fade it with Tween::FadeTo(text.color, text.objectId(), ...).
    Color color{1.0f};
    float fontSize = 48.0f;  // reference pixels
    TextAlign align = TextAlign::Center;
    /// A dark drop shadow keeps light text readable over the scene.
    bool shadow = true;
};

/// A sprite stretched over the widget's rectangle, tinted by `color`; a solid `color` without a sprite.
class Image : public Widget {
public:
    static constexpr auto Fields() {
        return sf::Fields(Widget::Fields(), Field{"sprite", &Image::sprite}, Field{"color", &Image::color});
    }
    const Sprite* sprite = nullptr;
    Color color{1.0f};
};

/// A bar showing `value` between `minValue` and `maxValue` (values outside show at the nearer end).
class Slider : public Widget {
public:
    static constexpr auto Fields() {
        return sf::Fields(Widget::Fields(), Field{"value", &Slider::value},
                          Field{"minValue", &Slider::minValue}, Field{"maxValue", &Slider::maxValue},
                          Field{"fillColor", &Slider::fillColor}, Field{"backColor", &Slider::backColor},
                          Field{"outline", &Slider::outline}, Field{"safeFillColor", &Slider::safeFillColor});
    }
    /// Where `value` lies between the ends, clamped to [0, 1]; 0 when the ends coincide.
    float NormalizedValue() const;

    float value = 1.0f;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    Color fillColor{0.3f, 0.85f, 0.3f, 1.0f};
    Color backColor{0.1f, 0.1f, 0.1f, 0.7f};
    /// The fill under the colour-safe palette (Display::ColourSafe); fully transparent: keep `fillColor`.
    Color safeFillColor{0.0f};
    /// The fill the palette in use draws.
    Color ShownFillColor(bool colourSafe) const {
        return colourSafe && safeFillColor.w > 0.0f ? safeFillColor : fillColor;
    }
    /// Width of a dark outline around the bar, in reference pixels; 0 for none.
    float outline = 0.0f;
};

/// A triangle filling the widget's rectangle, pointing up; on an edge canvas it points toward the canvas's
/// point off the screen.
class EdgeArrow : public Widget {
public:
    static constexpr auto Fields() {
        return sf::Fields(Widget::Fields(), Field{"color", &EdgeArrow::color},
                          Field{"outline", &EdgeArrow::outline});
    }
    Color color{1.0f};
    float outline = 0.0f;  // reference pixels
};

/// A tappable widget. The tap reaches the game in the frame after the one that showed the button; a press
/// that starts on a button never moves the joystick. Draws nothing itself: give it an Image or Text too.
class Button : public Widget {
public:
    static constexpr auto Fields() { return Widget::Fields(); }
    /// Raises OnClick (the window's input calls this; headless scripts may too).
    void Click() { OnClick.Invoke(); }
    Event<> OnClick;
};

/// Lays out its active child widgets one after another, `step` reference pixels apart (the first at the
/// object's own position), in child order, so rows added under it line up by themselves.
class StackLayout : public Component {
public:
    static constexpr auto Fields() { return sf::Fields(Field{"step", &StackLayout::step}); }
    Vec2 step{0.0f, -90.0f};
};

/// A sprite in the world: a square `worldSize` world units across (times the object's world scale), drawn
/// at the object's world position and always facing the camera.
class SpriteRenderer : public Component {
public:
    static constexpr DrawRole kDrawRole = DrawRole::Ui;

    static constexpr auto Fields() {
        return sf::Fields(Field{"sprite", &SpriteRenderer::sprite}, Field{"color", &SpriteRenderer::color},
                          Field{"worldSize", &SpriteRenderer::worldSize});
    }
    const Sprite* sprite = nullptr;
    Color color{1.0f};
    float worldSize = 1.0f;
};

}  // namespace sf
