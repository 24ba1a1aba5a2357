#pragma once
#include "platform/input.h"
#include "platform/math.h"
#include "platform/ui.h"
#include "render/imgui_gles3.h"

#include <array>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <vector>

struct ImFont;
struct ImGuiContext;

namespace sf {

class SpriteTextures;

/// Draws a frame's UiDrawList and the joystick through Dear ImGui, over whatever is in the bound
/// framebuffer. Owns the process's ImGui context: one UiPass at a time.
class UiPass {
public:
    /// Text uses `fontFile` (a TrueType file) when it loads; otherwise ImGui's built-in font, scaled, and
    /// UsingFallbackFont() tells so.
    explicit UiPass(const std::filesystem::path& fontFile);
    ~UiPass();
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    /// Draws the lists in order (null ones are skipped), then the joystick.
    void Draw(std::initializer_list<const UiDrawList*> lists, const JoystickView* joystick, Int2 size,
              const SpriteTextures& sprites);
    bool UsingFallbackFont() const { return fallbackFont_; }

private:
    const ImFont* FontFor(float sizePx) const;
    void DrawList(const UiDrawList& ui, const SpriteTextures& sprites);

    ImGuiContext* context_ = nullptr;
    // Text is baked at a few sizes and scaled from the nearest one, so it stays sharp at phone sizes.
    static constexpr std::array<float, 2> kBakedSizes{28.0f, 64.0f};
    std::array<const ImFont*, kBakedSizes.size()> fonts_{};
    std::vector<unsigned char> fontData_;  // ImGui reads the font from here while it builds the atlas
    bool fallbackFont_ = false;
    std::unique_ptr<ImGuiGles3> backend_;
};

}  // namespace sf
