#pragma once
// The sound effects the game makes and the device that plays them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace sf {

enum class Sound : uint8_t {
    Chop,
    Mine,
    Pickup,
    HandOver,
    PointComplete,
    TowerBuild,
    TowerUpgrade,
    Shot,
    Hit,
    EnemyDeath,
    HeadquartersHit,
    HeadquartersLost,
    HeadquartersRebuilt,
    PortalActive,
    Win,
};

/// Every effect with the stem of its file in content/sounds/ (`<stem>.wav`).
inline constexpr std::array<std::pair<Sound, std::string_view>, 15> kSoundFiles{{
    {Sound::Chop, "chop"},
    {Sound::Mine, "mine"},
    {Sound::Pickup, "pickup"},
    {Sound::HandOver, "hand_over"},
    {Sound::PointComplete, "point_complete"},
    {Sound::TowerBuild, "tower_build"},
    {Sound::TowerUpgrade, "tower_upgrade"},
    {Sound::Shot, "shot"},
    {Sound::Hit, "hit"},
    {Sound::EnemyDeath, "enemy_death"},
    {Sound::HeadquartersHit, "headquarters_hit"},
    {Sound::HeadquartersLost, "headquarters_lost"},
    {Sound::HeadquartersRebuilt, "headquarters_rebuilt"},
    {Sound::PortalActive, "portal"},
    {Sound::Win, "win"},
}};
static_assert(
    [] {
        for (std::size_t i = 0; i < kSoundFiles.size(); ++i)
            if (kSoundFiles[i].first != static_cast<Sound>(i)) return false;
        return true;
    }(),
    "kSoundFiles lists every sound in the order of the enumeration, so a sound is its own index");
/// The quiet loop under everything, `<stem>.wav` beside the effects.
inline constexpr std::string_view kAmbientFile = "ambient";

/// The speakers. Calls never fail and never block; an effect starts in the next block the device mixes.
class Audio {
public:
    virtual ~Audio() = default;
    virtual void Play(Sound sound) = 0;
    /// 0 silences everything, 1 is full volume; values outside [0, 1] are clamped.
    virtual void SetVolume(float volume) = 0;
    /// Paused, nothing is heard and nothing new starts; resuming goes on where the sounds stood.
    virtual void SetPaused(bool paused) = 0;
};

/// Keeps every effect asked for, so tests can assert what the game made heard.
class RecordingAudio final : public Audio {
public:
    void Play(Sound sound) override { played.push_back(sound); }
    void SetVolume(float newVolume) override { volume = newVolume; }
    void SetPaused(bool nowPaused) override { paused = nowPaused; }

    std::vector<Sound> played;
    float volume = 1.0f;
    bool paused = false;
};

}  // namespace sf
