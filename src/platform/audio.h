#pragma once
// The sound effects and music the game makes and the device that plays them.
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
};

/// Every effect with the stem of its files in content/sounds/: `<stem>.ogg`, and variations of it, if any, as
/// `<stem>_2.ogg`, `<stem>_3.ogg`... (at most kMaxVariations in all).
inline constexpr std::array<std::pair<Sound, std::string_view>, 14> kSoundFiles{{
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
}};
inline constexpr int kMaxVariations = 4;
static_assert(
    [] {
        for (std::size_t i = 0; i < kSoundFiles.size(); ++i)
            if (kSoundFiles[i].first != static_cast<Sound>(i)) return false;
        return true;
    }(),
    "kSoundFiles lists every sound in the order of the enumeration, so a sound is its own index");
/// The quiet loop under everything, `<stem>.ogg` beside the effects.
inline constexpr std::string_view kAmbientFile = "ambient";

/// The short phrases of music that end a fight, in content/music/ (`<stem>.ogg`) beside the two loops.
enum class Sting : uint8_t { Win, Loss };
inline constexpr std::array<std::pair<Sting, std::string_view>, 2> kStingFiles{{
    {Sting::Win, "win"},
    {Sting::Loss, "loss"},
}};
/// The music that loops from the start: the calm theme, and the battle layer played in step over it (its
/// length divides the theme's) at the loudness SetMusicMix gives it.
inline constexpr std::string_view kThemeFile = "gathering";
inline constexpr std::string_view kBattleFile = "battle";

/// Where in the world an effect is heard from, as the listener at the camera's focus hears it.
struct SoundPlace {
    float pan = 0.0f;       ///< -1 far left .. 1 far right
    float distance = 0.0f;  ///< 0 at the listener .. 1 as far as anything is still heard
    friend bool operator==(const SoundPlace&, const SoundPlace&) = default;
};

/// Each 0 (silent) .. 1 (full); the music and the effects (the ambient bed among them) are heard at their own
/// volume times the master.
struct Volumes {
    float master = 1.0f;
    float music = 1.0f;
    float effects = 1.0f;
    friend bool operator==(const Volumes&, const Volumes&) = default;
};

/// The speakers. Calls never fail and never block; a sound starts in the next block the device mixes.
class Audio {
public:
    virtual ~Audio() = default;
    /// A variation of the effect at a slightly random pitch, heard from `place`. While several copies of the
    /// effect still sound no more is started.
    virtual void Play(Sound sound, SoundPlace place) = 0;
    /// A sting over the music, not placed. The caller ducks the music under it (SetMusicMix).
    virtual void PlaySting(Sting sting) = 0;
    /// Values outside [0, 1] are clamped.
    virtual void SetVolumes(const Volumes& volumes) = 0;
    /// How loud the theme and the battle layer play, each 0..1 of the music volume; the battle layer starts
    /// silent. Meant to be called every frame as the game fades the layers.
    virtual void SetMusicMix(float theme, float battle) = 0;
    /// Paused, nothing is heard and nothing new starts; resuming goes on where the sounds stood.
    virtual void SetPaused(bool paused) = 0;
};

/// Keeps every call, so tests can assert what the game made heard.
class RecordingAudio final : public Audio {
public:
    void Play(Sound sound, SoundPlace place) override { played.push_back({sound, place}); }
    void PlaySting(Sting sting) override { stings.push_back(sting); }
    void SetVolumes(const Volumes& newVolumes) override { volumes = newVolumes; }
    void SetMusicMix(float newTheme, float newBattle) override {
        theme = newTheme;
        battle = newBattle;
    }
    void SetPaused(bool nowPaused) override { paused = nowPaused; }

    struct Played {
        Sound sound;
        SoundPlace place;
    };
    std::vector<Played> played;
    std::vector<Sting> stings;
    Volumes volumes;
    float theme = 1.0f;
    float battle = 0.0f;
    bool paused = false;
};

}  // namespace sf
