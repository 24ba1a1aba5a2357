/*
 * Turns what a View shows into stick directions and shop purchases. SteerablePlayer lets the win
 * panel go first and hands back a player only when one can move. WalkIn sends its approach through
 * the caller's StuckWatch, so both share one record of progress and sidesteps. Times are in
 * seconds on the caller's clock, and -1 in a stored time means not started.
 */
#include "bot/bot_moves.h"

namespace sf {
namespace {

// Seconds a person watches the win panel (its stars pop in) before tapping it.
constexpr double kReadWinPanel = 2.5;
constexpr float kInside = 0.4;  // this close to a place's middle the character stands in it
constexpr double kWaitInside = 1.0;
constexpr double kStepOut = 1.0;

}  // namespace

float FlatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2{a.x - b.x, a.z - b.z}); }

// The stick's y carries world z and height is dropped. The length test keeps normalize from
// dividing by zero when the places meet.
Vec2 Toward(Vec3 from, Vec3 to) {
    const Vec2 flat{to.x - from.x, to.z - from.z};
    return glm::length(flat) > 1e-4f ? glm::normalize(flat) : Vec2{0.0f};
}

bool Facing(const PlayerSight& player, Vec2 direction) {
    const Vec2 flat{player.forward.x, player.forward.z};
    return glm::length(flat) > 1e-4f && glm::dot(direction, glm::normalize(flat)) > 0.9f;
}

// Progress is measured from the last settled position, not from frame to frame, so slow steps add
// up until they pass half a metre.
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
        // Restarts the clock as the sidestep begins: blocked at 10.0, it sidesteps just after 11.5
        // for one second, and if still held there sidesteps again about half a second later.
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
        // The exact comparison works because Toward returns a true zero for places that nearly
        // meet.
        if (outward_ == Vec2{0.0f}) outward_ = Vec2{0.0f, -1.0f};
        outUntil_ = now + kStepOut;
        standingSince_ = -1.0;
    }
    return Vec2{0.0f};
}

bool WinPanelTap::Handle(const View& view, double now) {
    if (!view.Overlay().winPanel) {
        seenAt_ = -1.0;
        return false;
    }
    if (seenAt_ < 0.0) seenAt_ = now;
    if (now - seenAt_ > kReadWinPanel && view.Overlay().nextLevelButton) {
        if (shop_) BuyCheapestUpgrade(*shop_);
        view.TapNextLevel();
        // Should the panel stay up after the tap, the full wait starts over before the next one.
        seenAt_ = -1.0;
    }
    return true;
}

// The pointer leads into `view` and is good only while that lives. `seenBefore` changes only on a
// frame that can be steered, so `isNew` waits until the player can move.
const PlayerSight* SteerablePlayer(const View& view, WinPanelTap& winPanel, Seen& seenBefore, double now,
                                   bool& isNew) {
    isNew = false;
    if (winPanel.Handle(view, now)) return nullptr;
    const std::optional<PlayerSight>& player = view.Player();
    if (!player || !player->canMove) return nullptr;
    if (player->seen != seenBefore) {
        seenBefore = player->seen;
        isNew = true;
    }
    return &*player;
}

void BuyCheapestUpgrade(const ShopView& shop) {
    const std::vector<std::optional<int>> prices = shop.Prices();
    const int coins = shop.Coins();
    std::optional<std::size_t> cheapest;
    for (std::size_t offer = 0; offer < prices.size(); ++offer) {
        const std::optional<int>& price = prices[offer];
        // Strictly cheaper wins, so a tie keeps the earlier offer: with 50 coins and prices none,
        // 40, 30, 30 it buys index 2.
        if (price && *price <= coins && (!cheapest || *price < *prices[*cheapest])) cheapest = offer;
    }
    if (cheapest) shop.Buy(*cheapest);
}

}  // namespace sf
