#pragma once
// A bot that plays the economy loop as a person would, through the joystick and the win panel's button:
// it works on the first deposit point (in scene order) that still needs something, harvests the nodes whose
// drops that point needs, walks in to deliver, walks into the portal once it is active, and starts the next
// level from the win panel.
#include "platform/math.h"

namespace sf {

class Autoplay {
public:
    /// The stick for this frame (and taps on the win panel's button, which it clicks itself).
    Vec2 Steer(double now);

private:
    Vec2 Toward(Vec3 from, Vec3 to) const;
    Vec2 Unstick(Vec2 wanted, Vec3 position, double now);

    double winSeenAt_ = -1.0;
    Vec3 lastPosition_{0.0f};
    double lastProgressAt_ = 0.0;
    double detourUntil_ = -1.0;
    Vec2 detour_{0.0f};
    double backOffUntil_ = -1.0;
    double stillAtPointSince_ = -1.0;
};

}  // namespace sf
