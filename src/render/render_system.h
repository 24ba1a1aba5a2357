#pragma once
#include "device/window_input.h"
#include "engine/subsystem.h"
#include "platform/input.h"
#include "render/frame_builder.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sf {

class Renderer;
class Window;
class World;

/// Shows the world in the window: reads the player's input before each frame, and in the frame's render step
/// builds the frame from the scene, draws it and presents it. Register with World::AddSubsystem (after the
/// CameraSystem, which it does not replace). Main thread only.
///
/// Frame pacing: at construction the display's refresh rate goes to Display::SetRefreshRateHz, and every
/// frame a changed Display::VSyncCount() becomes the window's swap interval (a driver that refuses keeps
/// its own). Holding the target frame rate when vertical sync is off is the frame loop's job.
///
/// Sprite and shader files that are relative paths are found under `contentDir`. A file that does not load
/// is reported once on stderr (naming the file and the reason) and drawn as a solid colour or a plain copy,
/// so a broken picture never stops the game.
class RenderSystem : public Subsystem, private FrameResources {
public:
    RenderSystem(World& world, Window& window, Renderer& renderer, std::filesystem::path contentDir);

    /// Call once before each World::RunFrame: drains the window's events into the returned input, and
    /// clicks the button a tap released on (a button shown in the last frame). A tap on the overlay's hit
    /// regions is left in the input's `clicked` for the caller.
    const InputFrame& PollInput();
    /// Widgets of the caller drawn over the scene's UI from the next frame on, their hit regions over the
    /// scene's (ids must differ from the scene's, which count up from 1). Null for none; not owned.
    void SetOverlay(const UiDrawList* overlay) { overlay_ = overlay; }
    WindowInput& InputDevice() { return input_; }
    Int2 DrawableSize() const;
    /// The drawable with its safe area, where the screen's widgets and controls go.
    ScreenArea Screen() const;
    /// The next rendered frame is also written to this PNG file.
    void RequestScreenshot(std::filesystem::path pngFile) { screenshot_ = std::move(pngFile); }
    /// Why the last screenshot could not be written (naming the file); empty when it was, or none was asked.
    const std::string& ScreenshotError() const { return screenshotError_; }

    void Render() override;

private:
    SpriteId SpriteFor(const Sprite& sprite) override;
    ScreenEffectId EffectFor(const ScreenMaterial& material) override;
    std::filesystem::path Resolve(const std::filesystem::path& file) const;

    World& world_;
    Window& window_;
    Renderer& renderer_;
    std::filesystem::path contentDir_;
    WindowInput input_;
    InputFrame inputFrame_;
    const UiDrawList* overlay_ = nullptr;
    std::vector<HitRegion> hitRegions_;
    FrameBuilder builder_;
    // Keyed by the file as the content names it: looked up for every widget every frame, where making a
    // path of it would allocate.
    std::map<std::string, SpriteId, std::less<>> sprites_;
    std::map<std::string, ScreenEffectId, std::less<>> effects_;
    std::optional<std::filesystem::path> screenshot_;
    std::string screenshotError_;
    int appliedVSync_ = -1;
};

}  // namespace sf
