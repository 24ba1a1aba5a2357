#pragma once
// A bot that plays as a newcomer who follows the tutorial and nothing else. It sees the tutorial arrow and
// the arrow at the character's feet as they are drawn: while the tutorial arrow is on screen it walks to the
// spot under it, stopping there or at whatever stands there (the swing is automatic); while it is off screen
// it walks the way the arrow at its feet points. With no arrow shown it walks out a little and back, round
// the last spot an arrow sent it to, the way a person looks about for what to do next. It taps the win
// panel's button as a person would. It reads nothing else of the game.
#include "bot/bot_moves.h"
#include "bot/bot_view.h"
#include "platform/math.h"

namespace sf {

class GuidedAutoplay {
public:
    /// The stick for this frame on a screen of `screenPx` pixels (and taps on the win panel's button).
    Vec2 Steer(double now, Vec2 screenPx);

private:
    Vec2 GoTo(Vec3 at, Vec3 spot, double now);
    Vec2 LookAbout(Vec3 at, double now);

    WinPanelTap winPanel_;
    StuckWatch stuck_;
    Seen player_;
    Vec3 anchor_{0.0f};  // the last spot an arrow sent it to, or where it first stood in this level
    double lookingSince_ = -1.0;
};

}  // namespace sf
