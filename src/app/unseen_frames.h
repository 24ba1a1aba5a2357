#pragma once
#include "engine/frame_stats.h"
#include "engine/subsystem.h"
#include "engine/world.h"
#include "platform/math.h"
#include "render/frame_builder.h"

namespace sf {

/// Builds every frame as the window would (draw lists, instancing groups, widgets, world canvases) and
/// draws none, so a headless run can still time the render build and count the draw calls it would take.
/// Sprites and screen effects count as not loaded.
class UnseenFrames final : public Subsystem, private FrameResources {
public:
    UnseenFrames(World& world, Vec2 screenPx) : world_(world), screenPx_(screenPx), builder_(world) {}

    void Render() override {
        builder_.Build(screenPx_, *this);
        if (FrameStats* stats = world_.Stats()) stats->CountDrawCalls(builder_.DrawCalls());
    }

private:
    SpriteId SpriteFor(const Sprite&) override { return SpriteId{}; }
    ScreenEffectId EffectFor(const ScreenMaterial&) override { return ScreenEffectId{}; }

    World& world_;
    Vec2 screenPx_;
    FrameBuilder builder_;
};

}  // namespace sf
