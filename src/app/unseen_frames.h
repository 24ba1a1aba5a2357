#pragma once
#include "engine/subsystem.h"
#include "platform/math.h"
#include "render/frame_builder.h"

namespace sf {

/// Builds every frame as the window would (draw lists, instancing groups, widgets, world canvases) and
/// draws none, so a headless run can still time the render build. Sprites and screen effects count as not
/// loaded.
class UnseenFrames final : public Subsystem, private FrameResources {
public:
    UnseenFrames(World& world, Vec2 screenPx) : screenPx_(screenPx), builder_(world) {}

    void Render() override { builder_.Build(screenPx_, *this); }

private:
    SpriteId SpriteFor(const Sprite&) override { return SpriteId{}; }
    ScreenEffectId EffectFor(const ScreenMaterial&) override { return ScreenEffectId{}; }

    Vec2 screenPx_;
    FrameBuilder builder_;
};

}  // namespace sf
