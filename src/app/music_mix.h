#pragma once

namespace sf {

/// How loud the music's two layers play from frame to frame. The battle layer fades in while a fight is on
/// and, once it is over, stays a while before it fades out, so a lull between two enemies does not toss it in
/// and out. A sting ducks both layers under it and lets them back up after.
class MusicMix {
public:
    void Advance(float deltaSeconds, bool fighting);
    /// A sting starts now.
    void Duck();
    /// Forgets the fight (a new scene starts calm); a sting's duck goes on.
    void Calm();

    float Theme() const { return duck_; }
    float Battle() const { return battle_ * duck_; }

    static constexpr float kBattleFadeInSeconds = 2.0f;
    static constexpr float kBattleHoldSeconds = 6.0f;
    static constexpr float kBattleFadeOutSeconds = 5.0f;
    static constexpr float kDuckLevel = 0.25f;
    static constexpr float kDuckHoldSeconds = 3.0f;  // about a sting's length
    static constexpr float kDuckReleaseSeconds = 2.0f;

private:
    float battle_ = 0.0f;
    float sinceFight_ = kBattleHoldSeconds;
    float duck_ = 1.0f;
    float sinceDuck_ = kDuckHoldSeconds;
};

}  // namespace sf
