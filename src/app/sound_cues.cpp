/*
 * Makes sounds from three sources: copies the world makes, looked up by their template's name, the
 * vault's win and the portal's haptic pattern. All three end in Cue, which plays a sound unless a
 * scene is still setting up or the same sound has already played in this frame. LateFrame ends
 * both conditions, so a cue refused earlier is dropped for good, not delayed.
 */
#include "app/sound_cues.h"

#include "core/game_vault_manager.h"
#include "engine/world.h"

#include <algorithm>
#include <array>

namespace sf {
namespace {
using namespace std::string_view_literals;

// Matched on the whole template name, so renaming a template silences it. Templates may share a
// sound: an arrow and a bomb launched in one frame are heard as a single Shot.
constexpr std::array kTemplateSounds{
    std::pair{"Leaf Burst"sv, Sound::Chop},
    std::pair{"Rock Chips"sv, Sound::Mine},
    std::pair{"Crystal Sparkle"sv, Sound::Mine},
    std::pair{"Pickup Puff"sv, Sound::Pickup},
    // A point remakes its rows of what it still needs each time a handed item lands there.
    std::pair{"Need Row"sv, Sound::HandOver},
    std::pair{"Crossbow Tower I"sv, Sound::TowerBuild},
    std::pair{"Frost Tower I"sv, Sound::TowerBuild},
    std::pair{"Crossbow Tower II"sv, Sound::TowerUpgrade},
    std::pair{"Crossbow Tower III"sv, Sound::TowerUpgrade},
    std::pair{"Frost Tower II"sv, Sound::TowerUpgrade},
    std::pair{"Frost Tower III"sv, Sound::TowerUpgrade},
    std::pair{"Arrow"sv, Sound::Shot},
    std::pair{"Frost Shard"sv, Sound::Shot},
    std::pair{"Bomb"sv, Sound::Shot},
    // Every blow an enemy takes, from a swing or a bullet, shows its number.
    std::pair{"Damage Number"sv, Sound::Hit},
    std::pair{"Vanish Smoke"sv, Sound::EnemyDeath},
    std::pair{"Wall Chips"sv, Sound::HeadquartersHit},
    std::pair{"Headquarters Fall"sv, Sound::HeadquartersLost},
    std::pair{"Headquarters Rebuilt"sv, Sound::HeadquartersRebuilt},
};
}  // namespace

std::span<const std::pair<std::string_view, Sound>> TemplateSounds() { return kTemplateSounds; }

SoundCues::SoundCues(World& world, Audio& audio)
    : world_(world), audio_(audio), vault_(world.FindAssetOfType<GameVaultManager>()) {
    world_.AddSubsystem(*this);
    world_.Instantiated.AddListener<&SoundCues::OnInstantiated>(this);
    if (vault_ != nullptr) vault_->OnPlayerWin.AddListener<&SoundCues::OnWin>(this);
}

// The world and the vault hold this object as a listener, so every registration made in the
// constructor is undone here, in reverse order.
SoundCues::~SoundCues() {
    if (vault_ != nullptr) vault_->OnPlayerWin.RemoveListener<&SoundCues::OnWin>(this);
    world_.Instantiated.RemoveListener<&SoundCues::OnInstantiated>(this);
    world_.RemoveSubsystem(*this);
}

// Returns the same member each time; a second call only swaps the device behind it. The reference
// is valid as long as this object lives.
Haptics& SoundCues::HapticsOver(Haptics* device) {
    haptics_.device = device;
    return haptics_;
}

void SoundCues::LateFrame(float /*deltaSeconds*/) {
    playedThisFrame_.reset();
    settingUp_ = false;
}

void SoundCues::SceneUnloading() { settingUp_ = true; }

void SoundCues::OnInstantiated(const GameObject& source, GameObject& /*copy*/) {
    const auto it = std::find_if(kTemplateSounds.begin(), kTemplateSounds.end(),
                                 [&](const auto& entry) { return entry.first == source.Name(); });
    if (it != kTemplateSounds.end()) Cue(it->second);
}

void SoundCues::OnWin() { Cue(Sound::Win); }

void SoundCues::Cue(Sound sound) {
    // The enum value doubles as the bit index, so each Sound needs its entry in kSoundFiles, which
    // sizes the bitset; test() throws for an index beyond it.
    const auto index = static_cast<std::size_t>(sound);
    if (settingUp_ || playedThisFrame_.test(index)) return;
    playedThisFrame_.set(index);
    audio_.Play(sound);
}

void SoundCues::ListeningHaptics::Initialize() {
    if (device != nullptr) device->Initialize();
}
void SoundCues::ListeningHaptics::Pop() {
    if (device != nullptr) device->Pop();
}
void SoundCues::ListeningHaptics::Nope() {
    // Cued before the device check, so the portal is heard on a machine without haptics too.
    cues_.Cue(Sound::PortalActive);
    if (device != nullptr) device->Nope();
}
void SoundCues::ListeningHaptics::Vibrate(int milliseconds) {
    if (device != nullptr) device->Vibrate(milliseconds);
}

}  // namespace sf
