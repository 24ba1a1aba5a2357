/*
 * Turns lists of UI items into Dear ImGui draw commands and renders them together. The constructor
 * creates the ImGui context, adds the fonts and then makes the backend. Draw opens an ImGui frame,
 * lets DrawList add the shapes of each list to the foreground draw list, adds the joystick and
 * passes the finished draw data to the backend. Later shapes cover earlier ones, so the order of
 * lists and items is the stacking order.
 */
#include "render/ui_pass.h"

#include "platform/input_file.h"
#include "render/sprite_textures.h"

#include <imgui.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sf {

namespace {

ImVec2 Im(Vec2 v) { return {v.x, v.y}; }

// Channels outside 0 to 1 are cut to that range before they are packed into eight bits each.
ImU32 ImColor32(Color c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4{std::clamp(c.x, 0.0f, 1.0f), std::clamp(c.y, 0.0f, 1.0f),
                                                 std::clamp(c.z, 0.0f, 1.0f), std::clamp(c.w, 0.0f, 1.0f)});
}

// A GL texture name travels through ImGui as its opaque texture id, so it is widened to pointer
// size before the cast.
ImTextureID TextureId(GLuint texture) {
    return reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(texture));
}

// The file's bytes when it holds a font that stb_truetype can open, else nothing.
std::vector<unsigned char> ReadFontFile(const std::filesystem::path& path) {
    std::string why;
    const std::optional<std::string> bytes = ReadInputFile(path, why);
    if (!bytes || bytes->empty()) return {};
    std::vector<unsigned char> data(bytes->begin(), bytes->end());
    // The offset of the first font, which also works for a collection file; it is negative when
    // the bytes are no font.
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    stbtt_fontinfo info;
    if (offset < 0 || stbtt_InitFont(&info, data.data(), offset) == 0) return {};
    return data;
}

}  // namespace

UiPass::UiPass(const std::filesystem::path& fontFile) {
    IMGUI_CHECKVERSION();
    // CreateContext makes the new context current only when no other one is, and GetIO below
    // depends on that.
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the game's UI has no windows to remember
    io.LogFilename = nullptr;

    // ImGui asserts on a font it cannot read, so the file is checked here first.
    fontData_ = ReadFontFile(fontFile);
    fallbackFont_ = fontData_.empty();
    // Both branches fill the slot, so FontFor has a font for each baked size even without a usable
    // file.
    for (size_t i = 0; i < kBakedSizes.size(); ++i) {
        ImFontConfig config;
        config.SizePixels = kBakedSizes[i];
        config.OversampleH = 2;
        // The vector keeps ownership of the bytes, which both sizes share; otherwise the atlas
        // would try to free them itself.
        config.FontDataOwnedByAtlas = false;
        fonts_[i] = fallbackFont_
                        ? io.Fonts->AddFontDefault(&config)
                        : io.Fonts->AddFontFromMemoryTTF(fontData_.data(), static_cast<int>(fontData_.size()),
                                                         kBakedSizes[i], &config);
    }
    backend_ = std::make_unique<ImGuiGles3>();
}

UiPass::~UiPass() {
    // The backend was made while the context existed, so it goes first.
    backend_.reset();
    ImGui::DestroyContext(context_);
}

// Picks the smallest baked size not below sizePx, so text is shrunk rather than enlarged where
// possible: 20 uses 28, 30 uses 64, and 100 has to enlarge 64. This needs kBakedSizes in ascending
// order.
const ImFont* UiPass::FontFor(float sizePx) const {
    for (size_t i = 0; i < kBakedSizes.size(); ++i)
        if (sizePx <= kBakedSizes[i]) return fonts_[i];
    return fonts_.back();
}

// Must run between NewFrame and Render. The meaning of item.value depends on the kind: a corner
// radius for a panel, the filled fraction of a bar, an arrow's angle in radians, a circle's radius
// or the height of a text line.
void UiPass::DrawList(const UiDrawList& ui, const SpriteTextures& sprites) {
    ImDrawList& draw = *ImGui::GetForegroundDrawList();
    for (const UiItem& item : ui.Items()) {
        const ImU32 color = ImColor32(item.color);
        switch (item.kind) {
            case UiItem::Kind::Panel:
                draw.AddRectFilled(Im(item.rect.min), Im(item.rect.max), color, item.value);
                break;
            case UiItem::Kind::Image:
                // Without a texture a plain rectangle in the item's colour takes the picture's
                // place.
                if (const GLuint texture = sprites.Texture(item.sprite))
                    draw.AddImage(TextureId(texture), Im(item.rect.min), Im(item.rect.max), ImVec2{0, 0},
                                  ImVec2{1, 1}, color);
                else
                    draw.AddRectFilled(Im(item.rect.min), Im(item.rect.max), color);
                break;
            case UiItem::Kind::Bar: {
                if (item.thickness > 0.0f) {
                    // The border is a larger filled rectangle drawn first; the bar's background
                    // then covers its middle.
                    const ImVec2 grow{item.thickness, item.thickness};
                    const ImVec2 min = Im(item.rect.min), max = Im(item.rect.max);
                    draw.AddRectFilled(ImVec2{min.x - grow.x, min.y - grow.y},
                                       ImVec2{max.x + grow.x, max.y + grow.y}, ImColor32(item.backColor));
                }
                draw.AddRectFilled(Im(item.rect.min), Im(item.rect.max), ImColor32(item.extraColor));
                // The fill grows from the left: a bar from x 100 to 300 with value 0.25 ends at
                // 150. A value of zero or less draws no fill.
                const float right = item.rect.min.x + (item.rect.max.x - item.rect.min.x) * item.value;
                if (right > item.rect.min.x)
                    draw.AddRectFilled(Im(item.rect.min), ImVec2{right, item.rect.max.y}, color);
                break;
            }
            case UiItem::Kind::Arrow: {
                const Vec2 centre = (item.rect.min + item.rect.max) * 0.5f;
                const Vec2 half = (item.rect.max - item.rect.min) * 0.5f;
                // At a quarter turn (c = 0, s = 1) the tip (0, -1) lands at centre + (half.y, 0),
                // so the arrow points right.
                const float c = std::cos(item.value), s = std::sin(item.value);
                // Tip up, two feet below, in the rect's own frame (y down), turned clockwise on screen.
                const auto corner = [&](float x, float y) {
                    return Im(centre +
                              Vec2{x * half.x * c - y * half.y * s, x * half.x * s + y * half.y * c});
                };
                const ImVec2 tip = corner(0.0f, -1.0f), left = corner(-0.8f, 0.8f),
                             right = corner(0.8f, 0.8f);
                // Tip, right, left runs clockwise on screen, the winding ImGui's anti-aliased
                // fills need.
                draw.AddTriangleFilled(tip, right, left, color);
                if (item.thickness > 0.0f)
                    draw.AddTriangle(tip, right, left, ImColor32(item.backColor), item.thickness);
                break;
            }
            // rect.min is the centre here and rect.max is not used. Zero segments lets ImGui
            // choose the number from the radius.
            case UiItem::Kind::Circle:
                if (item.thickness > 0.0f)
                    draw.AddCircle(Im(item.rect.min), item.value, color, 0, item.thickness);
                else
                    draw.AddCircleFilled(Im(item.rect.min), item.value, color, 0);
                break;
            case UiItem::Kind::Text: {
                ImFont* font = const_cast<ImFont*>(FontFor(item.value));
                const std::string_view text = ui.TextOf(item);
                // The offset is 1 pixel up to a height of 16 and grows from there: 4 pixels at 64.
                const float shadowOffset = std::max(1.0f, item.value / 16.0f);
                float y = item.rect.min.y;
                for (size_t begin = 0; begin <= text.size();) {
                    // Without a further newline, find gives npos and min turns it into the end of
                    // the text. For "a\nbc" the lines are 0 to 1 and 2 to 4; begin then becomes 5
                    // and the loop ends.
                    const size_t end = std::min(text.find('\n', begin), text.size());
                    const char* first = text.data() + begin;
                    const char* last = text.data() + end;
                    float sizePx = item.value;
                    float width = font->CalcTextSizeA(sizePx, 1e9f, 0.0f, first, last).x;
                    // A line that is too wide is shrunk, not wrapped, and separately from the
                    // others: 400 pixels wide at size 32 with a maxWidth of 300 becomes size 24,
                    // moved down by 4.
                    if (item.maxWidth > 0.0f && width > item.maxWidth) {
                        sizePx *= item.maxWidth / width;
                        width = item.maxWidth;
                    }
                    // rect.min.x is the line's left edge, middle or right edge, depending on the
                    // alignment.
                    float x = item.rect.min.x;
                    if (item.align == TextAlign::Center) x -= width * 0.5f;
                    if (item.align == TextAlign::Right) x -= width;
                    const float top =
                        y + (item.value - sizePx) * 0.5f;  // a shrunk line stays in the middle of its own
                    if (item.backColor.w > 0.0f)
                        draw.AddText(font, sizePx, ImVec2{x + shadowOffset, top + shadowOffset},
                                     ImColor32(item.backColor), first, last);
                    draw.AddText(font, sizePx, ImVec2{x, top}, color, first, last);
                    // Steps by the full height even after a shrunk line, so the lines stay evenly
                    // spaced.
                    y += item.value;
                    begin = end + 1;
                }
                break;
            }
        }
    }
}

void UiPass::Draw(std::initializer_list<const UiDrawList*> lists, const JoystickView* joystick, Int2 size,
                  const SpriteTextures& sprites) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2{static_cast<float>(size.x), static_cast<float>(size.y)};
    io.DeltaTime = 1.0f / 60.0f;  // ImGui animates nothing we draw; it only needs a positive step
    ImGui::NewFrame();
    // Fetched after NewFrame, since the foreground list starts empty in each frame.
    ImDrawList& draw = *ImGui::GetForegroundDrawList();
    for (const UiDrawList* ui : lists)
        if (ui) DrawList(*ui, sprites);
    if (joystick && joystick->active) {
        const float r = joystick->radius;
        draw.AddCircleFilled(Im(joystick->origin), r, ImColor32({0.0f, 0.0f, 0.0f, 0.18f}), 0);
        // The ring is at least 2 pixels wide and grows with a radius above 50: a radius of 100
        // gives 4.
        draw.AddCircle(Im(joystick->origin), r, ImColor32({1.0f, 1.0f, 1.0f, 0.55f}), 0,
                       std::max(2.0f, r * 0.04f));
        draw.AddCircleFilled(Im(joystick->knob), r * 0.42f, ImColor32({1.0f, 1.0f, 1.0f, 0.75f}), 0);
    }

    // Render closes the frame and completes the draw data, which holds until the next NewFrame.
    ImGui::Render();
    backend_->Draw(*ImGui::GetDrawData());
}

}  // namespace sf
