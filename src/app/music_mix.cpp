/*
 * Moves two gains, one for the battle layer and one for ducking, by elapsed time towards their
 * targets, clamped between 0 and 1.
 */
#include "app/music_mix.h"

#include <algorithm>

namespace sf {

void MusicMix::Advance(float deltaSeconds, bool fighting) {
    sinceFight_ = fighting ? 0.0f : sinceFight_ + deltaSeconds;
    if (sinceFight_ < kBattleHoldSeconds)
        battle_ = std::min(1.0f, battle_ + deltaSeconds / kBattleFadeInSeconds);
    else
        battle_ = std::max(0.0f, battle_ - deltaSeconds / kBattleFadeOutSeconds);

    sinceDuck_ += deltaSeconds;
    if (sinceDuck_ >= kDuckHoldSeconds)
        duck_ = std::min(1.0f, duck_ + deltaSeconds * (1.0f - kDuckLevel) / kDuckReleaseSeconds);
}

void MusicMix::Duck() {
    duck_ = kDuckLevel;
    sinceDuck_ = 0.0f;
}

void MusicMix::Calm() {
    battle_ = 0.0f;
    // Starting past the hold keeps the next calm Advance from fading the battle layer in.
    sinceFight_ = kBattleHoldSeconds;
}

}  // namespace sf
