#pragma once
// A bot that plays as a person with the stick would, through the joystick and the win panel's button, and
// with only what the screen shows. It fights what comes at it: an enemy that is close or has turned on it is
// faced (the swing is automatic), and when its own health runs low it backs off from every fight until most
// of it has grown back. Otherwise it works on one deposit point at a time: the recovery point while the
// headquarters is lost, then a build point whose tower is missing, then an upgrade after the headquarters has
// come under attack, then the other points in scene order. It harvests the nodes whose drops that point needs
// (through an opened gate when the straight way is blocked, and round what hides a node that is in view from
// where the level began), walks in to deliver, walks into the portal once it is active (out and in again when
// it turns on while the bot stands in it), and starts the next level from the win panel.
#include "bot/bot_moves.h"
#include "bot/bot_view.h"
#include "platform/math.h"

#include <optional>

namespace sf {

class Autoplay {
public:
    /// With `shop`, the bot spends its coins on an upgrade after each win: on the win panel, and when a
    /// session starts, for the win a headless run stopped at before the panel could be read.
    explicit Autoplay(Progression* shop = nullptr);
    /// The stick for this frame (and taps on the win panel's button, which it clicks itself).
    Vec2 Steer(double now);

private:
    Vec2 Fight(const PlayerSight& player, const EnemySight& enemy);
    Vec2 Work(const View& view, const PadSight& point, double now);
    std::optional<PadSight> ChoosePoint(const View& view);

    WinPanelTap winPanel_;
    StuckWatch stuck_;
    WalkIn walkIn_;
    float fullHp_ = 0.0f;   // the bar at its fullest, as the bot has seen it
    bool healing_ = false;  // beaten back: it backs off from fights until the bar has grown again
    Seen player_;
    Vec3 home_{0.0f};  // where the player stood when the bot first saw it in this level
    // An attack on the headquarters asks for one more tower level; which point gets it is kept until it is
    // bought, so the bot does not wander between half-paid upgrades.
    bool upgradeWanted_ = false;
    Seen upgrading_;
    int upgradingFromLevel_ = 0;
};

}  // namespace sf
