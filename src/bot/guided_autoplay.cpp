#include "bot/guided_autoplay.h"

#include "bot/bot_view.h"

#include <cmath>

namespace sf {
namespace {

constexpr float kOnSpot = 0.4f;     // close enough to the spot under the arrow to stand still
constexpr float kReach = 2.0f;      // within a swing's reach it pushes on instead of feeling its way round
constexpr double kLookOut = 1.0;    // seconds out, when looking about
constexpr double kLookRound = 2.5;  // seconds for one look out and back
constexpr float kLookTurn = 2.4f;   // radians between one look and the next, so the looks spread round

}  // namespace

Vec2 GuidedAutoplay::Steer(double now, Vec2 screenPx) {
    const View view;
    bool newLevel = false;
    const PlayerSight* player = SteerablePlayer(view, winPanel_, player_, now, newLevel);
    if (player == nullptr) return Vec2{0.0f};
    const Vec3 at = player->position;
    if (newLevel) {
        anchor_ = at;
        lookingSince_ = -1.0;
    }

    const ArrowsSight& arrows = view.Arrows();
    if (arrows.overTarget) {
        lookingSince_ = -1.0;
        const Vec3 arrow = *arrows.overTarget;
        if (view.OnScreen(arrow, screenPx)) {
            anchor_ = Vec3{arrow.x, at.y, arrow.z};
            return GoTo(at, anchor_, now);
        }
        if (arrows.atFeet) {
            const Vec2 flat{arrows.atFeet->x, arrows.atFeet->z};
            if (glm::length(flat) > 1e-4f) return stuck_.Unstick(glm::normalize(flat), at, now);
        }
    }
    return LookAbout(at, now);
}

Vec2 GuidedAutoplay::GoTo(Vec3 at, Vec3 spot, double now) {
    const float distance = FlatDistance(at, spot);
    if (distance < kOnSpot) {
        stuck_.Settle(at, now);
        return Vec2{0.0f};
    }
    if (distance < kReach) {
        // A tree or a rock under the arrow stops the walk; pushing on keeps the character facing it.
        stuck_.Settle(at, now);
        return Toward(at, spot);
    }
    return stuck_.Unstick(Toward(at, spot), at, now);
}

Vec2 GuidedAutoplay::LookAbout(Vec3 at, double now) {
    if (lookingSince_ < 0.0) lookingSince_ = now;
    const double looked = now - lookingSince_;
    const double round = std::floor(looked / kLookRound);
    if (looked - round * kLookRound < kLookOut) {
        const float angle = static_cast<float>(round) * kLookTurn;
        return stuck_.Unstick(Vec2{std::sin(angle), std::cos(angle)}, at, now);
    }
    if (FlatDistance(at, anchor_) < kOnSpot) return Vec2{0.0f};
    return stuck_.Unstick(Toward(at, anchor_), at, now);
}

}  // namespace sf
