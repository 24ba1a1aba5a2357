/*
 * Carries one frame from input to screen. PollInput hands the hit regions of the last built frame
 * and the overlay to the window's input and clicks the scene button that was hit. Render then has
 * the builder turn the world into a frame, with SpriteFor and EffectFor resolving file names to
 * renderer ids, and draws, optionally saves and presents it. PollInput has to come first, since
 * the frame is built from the world that its click may have changed.
 */
#include "render/render_system.h"

#include "device/render_error.h"
#include "device/window.h"
#include "engine/frame_stats.h"
#include "engine/world.h"
#include "platform/camera.h"
#include "platform/joystick.h"
#include "platform/log.h"
#include "platform/ui_widgets.h"
#include "render/renderer.h"

namespace sf {

RenderSystem::RenderSystem(World& world, Window& window, Renderer& renderer, std::filesystem::path contentDir)
    : world_(world),
      window_(window),
      renderer_(renderer),
      contentDir_(std::move(contentDir)),
      input_(window),
      builder_(world) {
    world_.display().SetRefreshRateHz(window_.RefreshRateHz());
}

const InputFrame& RenderSystem::PollInput() {
    const std::span<const HitRegion> scene = builder_.HitRegions();
    hitRegions_.assign(scene.begin(), scene.end());
    if (overlay_)
        hitRegions_.insert(hitRegions_.end(), overlay_->HitRegions().begin(), overlay_->HitRegions().end());
    input_.Poll(inputFrame_, hitRegions_);
    if (Button* button = builder_.ButtonFor(inputFrame_.clicked)) button->Click();
    return inputFrame_;
}

void RenderSystem::Render() {
    // The applied count starts at -1, so a count of 0 or more reaches the window on the first
    // frame. It is stored before the call, so a setting the driver refuses is not tried again
    // every frame.
    if (world_.display().vSyncCount != appliedVSync_) {
        appliedVSync_ = world_.display().vSyncCount;
        window_.SetSwapInterval(appliedVSync_);
    }
    RenderFrame frame;
    {
        FrameStats::Scope timed(world_.Stats(), FrameSection::RenderBuild);
        frame = builder_.Build(window_.Screen(), *this);
    }
    frame.timeSeconds = static_cast<float>(world_.clock().now);
    // The stick the frame was played with: the finger's, or the one a bot or script held.
    frame.joystick = &world_.input().joystick;
    frame.overlay = overlay_;
    renderer_.Render(frame);
    if (FrameStats* stats = world_.Stats()) stats->CountDrawCalls(renderer_.LastDrawCalls());
    if (screenshot_) {
        try {
            // Has to sit between Render and Present, because presenting marks the frame as gone.
            // The request is dropped even when saving fails, so a bad path costs one attempt.
            renderer_.SaveScreenshot(*screenshot_);
            screenshotError_.clear();
        } catch (const RenderError& e) {
            screenshotError_ = e.what();
        }
        screenshot_.reset();
    }
    renderer_.Present();
}

Int2 RenderSystem::DrawableSize() const { return window_.DrawableSize(); }

ScreenArea RenderSystem::Screen() const { return window_.Screen(); }

std::filesystem::path RenderSystem::Resolve(const std::filesystem::path& file) const {
    return file.is_absolute() ? file : contentDir_ / file;
}

SpriteId RenderSystem::SpriteFor(const Sprite& sprite) {
    if (sprite.file.empty()) return SpriteId{};
    const auto [it, added] = sprites_.try_emplace(sprite.file);
    // A failed load leaves the default id in the map, so the file is neither opened nor logged
    // again.
    if (added) {
        try {
            it->second = renderer_.LoadSprite(Resolve(sprite.file));
        } catch (const RenderError& e) {
            Log(LogLevel::Error, "sprite '%s': %s", sprite.Name().c_str(), e.what());
        }
    }
    return it->second;
}

ScreenEffectId RenderSystem::EffectFor(const ScreenMaterial& material) {
    const auto [it, added] = effects_.try_emplace(material.shaderFile);
    if (added) {
        try {
            it->second = renderer_.LoadScreenEffect(Resolve(material.shaderFile));
        } catch (const RenderError& e) {
            Log(LogLevel::Error, "screen effect: %s", e.what());
        }
    }
    return it->second;
}

}  // namespace sf
