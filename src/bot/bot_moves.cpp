#include "bot/bot_moves.h"

#include "core/progression.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "player/player_move_controller.h"
#include "ui/level_ui_controller.h"

namespace sf {
namespace {

// Seconds a person watches the win panel (its stars pop in) before tapping it.
constexpr double kReadWinPanel = 2.5;
constexpr float kInside = 0.4;  // this close to a place's middle the character stands in it
constexpr double kWaitInside = 1.0;
constexpr double kStepOut = 1.0;

}  // namespace

float FlatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2{a.x - b.x, a.z - b.z}); }

Vec2 Toward(Vec3 from, Vec3 to) {
    const Vec2 flat{to.x - from.x, to.z - from.z};
    return glm::length(flat) > 1e-4f ? glm::normalize(flat) : Vec2{0.0f};
}

bool Facing(const PlayerMoveController& player, Vec2 direction) {
    const Vec3 forward = player.transform().Forward();
    const Vec2 flat{forward.x, forward.z};
    return glm::length(flat) > 1e-4f && glm::dot(direction, glm::normalize(flat)) > 0.9f;
}

Vec2 StuckWatch::Unstick(Vec2 wanted, Vec3 position, double now) {
    if (now < detourUntil_) return detour_;
    if (glm::length(wanted) < 0.5f || glm::distance(position, lastPosition_) > 0.5f) {
        Settle(position, now);
        return wanted;
    }
    if (now - lastProgressAt_ > 1.5) {
        // Pushed against something for a while: sidestep, then try again.
        detour_ = Vec2{-wanted.y, wanted.x};
        detourUntil_ = now + 1.0;
        Settle(position, now);
        return detour_;
    }
    return wanted;
}

void StuckWatch::Settle(Vec3 position, double now) {
    lastPosition_ = position;
    lastProgressAt_ = now;
}

Vec2 WalkIn::Steer(Vec3 at, Vec3 place, Vec3 nextStop, StuckWatch& stuck, double now) {
    if (now < outUntil_) return outward_;
    if (FlatDistance(at, place) >= kInside) {
        standingSince_ = -1.0;
        return stuck.Unstick(Toward(at, nextStop), at, now);
    }
    if (standingSince_ < 0.0) standingSince_ = now;
    if (now - standingSince_ > kWaitInside) {
        // Away from the middle; from the very middle, down the screen.
        outward_ = Toward(place, at);
        if (outward_ == Vec2{0.0f}) outward_ = Vec2{0.0f, -1.0f};
        outUntil_ = now + kStepOut;
        standingSince_ = -1.0;
    }
    return Vec2{0.0f};
}

bool WinPanelTap::Handle(double now) {
    const LevelUIController* screen = FindObjectOfType<LevelUIController>();
    if (screen == nullptr || !screen->winContainer || !screen->winContainer->ActiveInHierarchy()) {
        seenAt_ = -1.0;
        return false;
    }
    if (seenAt_ < 0.0) seenAt_ = now;
    if (now - seenAt_ > kReadWinPanel && screen->nextLevelButton) {
        if (shop_) BuyCheapestUpgrade(*shop_);
        screen->nextLevelButton->Click();
        seenAt_ = -1.0;
    }
    return true;
}

void BuyCheapestUpgrade(Progression& shop) {
    const Progression::Upgrade* cheapest = nullptr;
    int lowest = 0;
    for (const Progression::Upgrade& offer : shop.Upgrades()) {
        const std::optional<int> price = shop.NextPrice(offer.Kind);
        if (price && *price <= shop.Coins() && (cheapest == nullptr || *price < lowest)) {
            cheapest = &offer;
            lowest = *price;
        }
    }
    if (cheapest) shop.Buy(cheapest->Kind);
}

}  // namespace sf
