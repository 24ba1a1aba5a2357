#pragma once
#include "engine/subsystem.h"
#include "platform/audio.h"
#include "platform/haptics.h"

#include <bitset>
#include <span>
#include <string_view>
#include <utility>

namespace sf {

class GameObject;
class GameVaultManager;
class World;

/// Which template's copy makes which sound: the effects and pieces the game makes at the moment something
/// happens (docs/sound.md).
std::span<const std::pair<std::string_view, Sound>> TemplateSounds();

/// Makes the game heard without the game calling anything: it watches what already happens and plays the
/// matching effect in the same frame. A copy of a template in `TemplateSounds()`, the vault's win, and the
/// portal's haptic pattern (through `HapticsOver`). While a scene is built and through its first frame (its
/// points, towers and records set themselves up) nothing is heard, and each effect sounds at most once a
/// frame.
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
    void Cue(Sound sound);

    World& world_;
    Audio& audio_;
    GameVaultManager* vault_;
    ListeningHaptics haptics_{*this};
    std::bitset<kSoundFiles.size()> playedThisFrame_;
    bool settingUp_ = true;  // the scene being built and its first frame
};

}  // namespace sf
