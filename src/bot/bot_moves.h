#pragma once
// What both bots do with the stick as a person would: head for a place, turn to face something, sidestep
// when pushed against an obstacle for a while, walk into a place again when standing in it does nothing, and
// tap the win panel's button after a look at it.
#include "bot/bot_view.h"
#include "platform/math.h"

#include <optional>

namespace sf {

float FlatDistance(Vec3 a, Vec3 b);
/// The stick toward `to` on the ground (zero when the two meet).
Vec2 Toward(Vec3 from, Vec3 to);
/// True when the player looks along `direction` (a unit stick) to within about 25 degrees.
bool Facing(const PlayerSight& player, Vec2 direction);

/// Notices a stick that has pushed for a while without the player getting anywhere, and then sidesteps.
class StuckWatch {
public:
    /// `wanted`, or a sidestep while the way ahead has been blocked.
    Vec2 Unstick(Vec2 wanted, Vec3 position, double now);
    /// Counts the present as progress: the player stands still or pushes on purpose.
    void Settle(Vec3 position, double now);

private:
    Vec3 lastPosition_{0.0f};
    double lastProgressAt_ = 0.0;
    double detourUntil_ = -1.0;
    Vec2 detour_{0.0f};
};

/// Walks into a place that reacts when it is entered (a deposit point, the portal). Having stood in it for a
/// second with nothing happening, it steps back out for a second and comes in again, as a person does when
/// the place they stand in wakes up under them (a portal that turns on while the character is inside it
/// waits for the next entry).
class WalkIn {
public:
    /// The stick toward `place`, walking by way of `nextStop` (the next stop of the route there).
    Vec2 Steer(Vec3 at, Vec3 place, Vec3 nextStop, StuckWatch& stuck, double now);

private:
    double standingSince_ = -1.0;
    double outUntil_ = -1.0;
    Vec2 outward_{0.0f};
};

/// Buys the cheapest upgrade the coins reach, reading the shop as it shows: each offer's price and the coins.
void BuyCheapestUpgrade(const ShopView& shop);

/// Waits at the win panel as a person reads it, then taps its button. Given the shop (which opens from under
/// the panel), it first buys the cheapest upgrade the coins reach, as a player who grows a little each level.
class WinPanelTap {
public:
    explicit WinPanelTap(std::optional<ShopView> shop = std::nullopt) : shop_(shop) {}
    /// True while the win panel is shown (the stick stays at rest then).
    bool Handle(const View& view, double now);

private:
    std::optional<ShopView> shop_;
    double seenAt_ = -1.0;
};

/// The player to steer this frame, as both bots first look: none while the win panel is up (which `winPanel`
/// handles) or the player cannot move. `seenBefore` is the player the bot steered last; `isNew` tells that
/// this is another one (a level began), and `seenBefore` then becomes it.
const PlayerSight* SteerablePlayer(const View& view, WinPanelTap& winPanel, Seen& seenBefore, double now,
                                   bool& isNew);

}  // namespace sf
