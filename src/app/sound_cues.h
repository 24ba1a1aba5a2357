#pragma once
#include "app/music_mix.h"
#include "engine/subsystem.h"
#include "platform/audio.h"
#include "platform/haptics.h"
#include "platform/math.h"
#include "platform/object_id.h"

#include <bitset>
#include <span>
#include <string_view>
#include <vector>

namespace sf {

class GameObject;
class GameVaultManager;
class World;

/// A template whose copy makes a sound: the effects and pieces the game makes at the moment something
/// happens (docs/sound.md). `atPlace`: heard from where the copy appears; else close and centred, as the
/// player's own doings are.
struct TemplateCue {
    std::string_view name;
    Sound sound;
    bool atPlace;
};
std::span<const TemplateCue> TemplateCues();

/// Makes the game heard without the game calling anything: it watches what already happens and plays the
/// matching effect in the same frame. A copy of a template in `TemplateCues()`, the vault's win, the fall of
/// the headquarters, and the portal's haptic pattern (through `HapticsOver`). While a scene is built and
/// through its first frame (its points, towers and records set themselves up) nothing is heard, and each
/// effect sounds at most once a frame.
///
/// It mixes the music too: the battle layer while walking enemies are near the standing headquarters or it is
/// under attack, the music ducked under the win and the loss stings.
class SoundCues final : public Subsystem {
public:
    /// Joins `world`'s frame loop and listens until destroyed, which must come before the world resets (the
    /// vault goes with it); `audio` outlives it.
    SoundCues(World& world, Audio& audio);
    ~SoundCues() override;
    SoundCues(const SoundCues&) = delete;
    SoundCues& operator=(const SoundCues&) = delete;

    /// The haptics game code should reach: every call goes on to `device` (null: nowhere), and the portal's
    /// pattern is heard as well.
    Haptics& HapticsOver(Haptics* device);

    void LateFrame(float deltaSeconds) override;
    void SceneUnloading() override;

    /// A walking enemy this close to the headquarters brings the battle layer in.
    static constexpr float kWaveNearMeters = 24.0f;

private:
    class ListeningHaptics final : public Haptics {
    public:
        explicit ListeningHaptics(SoundCues& cues) : cues_(cues) {}
        void Initialize() override;
        void Pop() override;
        void Nope() override;
        void Vibrate(int milliseconds) override;
        Haptics* device = nullptr;

    private:
        SoundCues& cues_;
    };

    void OnInstantiated(const GameObject& source, GameObject& copy);
    void OnWin();
    void OnBaseAttack(bool underAttack);
    void Cue(Sound sound, SoundPlace place);
    void Sting(Sting sting);
    SoundPlace PlaceOf(Vec3 where) const;
    bool WaveNearTheKeep();

    World& world_;
    Audio& audio_;
    GameVaultManager* vault_;
    ListeningHaptics haptics_{*this};
    std::bitset<kSoundFiles.size()> playedThisFrame_;
    bool settingUp_ = true;  // the scene being built and its first frame
    MusicMix music_;
    bool baseUnderAttack_ = false;
    std::vector<ObjectId> walkers_;  // the walking enemies made since the scene started, some gone since
    ObjectId keep_;                  // the headquarters, looked for once walkers are about
};

}  // namespace sf
