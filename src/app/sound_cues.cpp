/*
 * Turns template copies, vault events and haptic calls into sound effects, and sets the music
 * levels. Copies arrive at OnInstantiated, which matches the template's name against the table and
 * hands the sound to Cue, while a win or the fall of the headquarters goes on to Sting. Cue and
 * Sting both stay silent while settingUp_ is set, and Cue also drops a sound already played since
 * the last LateFrame. LateFrame ends that silence, forgets the sounds played and moves the music
 * on, using the walkers and the attack flag gathered by the listeners. SceneUnloading brings the
 * silence back and drops what belonged to the old scene.
 */
#include "app/sound_cues.h"

#include "app/sound_place.h"
#include "combat/player_base.h"
#include "combat/walkable_enemy.h"
#include "core/game_vault_manager.h"
#include "engine/world.h"
#include "platform/camera.h"
#include "platform/scene.h"

#include <algorithm>
#include <array>

namespace sf {
namespace {
using namespace std::string_view_literals;

// Names are compared whole and by case with the template's name, so renaming a template without
// its row here silences it. Rows may share a sound: "Rock Chips" and "Crystal Sparkle" copied in
// one frame play Mine once.
constexpr std::array kTemplateCues{
    // The player's own work: close and clear wherever the camera looks.
    TemplateCue{"Leaf Burst"sv, Sound::Chop, false},
    TemplateCue{"Rock Chips"sv, Sound::Mine, false},
    TemplateCue{"Crystal Sparkle"sv, Sound::Mine, false},
    TemplateCue{"Pickup Puff"sv, Sound::Pickup, false},
    // A point remakes its rows of what it still needs each time a handed item lands there.
    TemplateCue{"Need Row"sv, Sound::HandOver, false},
    TemplateCue{"Crossbow Tower I"sv, Sound::TowerBuild, true},
    TemplateCue{"Frost Tower I"sv, Sound::TowerBuild, true},
    TemplateCue{"Crossbow Tower II"sv, Sound::TowerUpgrade, true},
    TemplateCue{"Crossbow Tower III"sv, Sound::TowerUpgrade, true},
    TemplateCue{"Frost Tower II"sv, Sound::TowerUpgrade, true},
    TemplateCue{"Frost Tower III"sv, Sound::TowerUpgrade, true},
    TemplateCue{"Arrow"sv, Sound::Shot, true},
    TemplateCue{"Frost Shard"sv, Sound::Shot, true},
    TemplateCue{"Bomb"sv, Sound::Shot, true},
    // Every blow an enemy takes, from a swing or a bullet, shows its number.
    TemplateCue{"Damage Number"sv, Sound::Hit, true},
    TemplateCue{"Vanish Smoke"sv, Sound::EnemyDeath, true},
    TemplateCue{"Wall Chips"sv, Sound::HeadquartersHit, true},
    TemplateCue{"Headquarters Fall"sv, Sound::HeadquartersLost, true},
    TemplateCue{"Headquarters Rebuilt"sv, Sound::HeadquartersRebuilt, true},
};
}  // namespace

std::span<const TemplateCue> TemplateCues() { return kTemplateCues; }

SoundCues::SoundCues(World& world, Audio& audio)
    : world_(world), audio_(audio), vault_(world.FindAssetOfType<GameVaultManager>()) {
    world_.AddSubsystem(*this);
    world_.Instantiated.AddListener<&SoundCues::OnInstantiated>(this);
    if (vault_ != nullptr) {
        vault_->OnPlayerWin.AddListener<&SoundCues::OnWin>(this);
        vault_->OnPlayerBaseAttack.AddListener<&SoundCues::OnBaseAttack>(this);
    }
    // Gives the audio its starting levels now, without waiting for the first LateFrame.
    audio_.SetMusicMix(music_.Theme(), music_.Battle());
}

SoundCues::~SoundCues() {
    if (vault_ != nullptr) {
        vault_->OnPlayerBaseAttack.RemoveListener<&SoundCues::OnBaseAttack>(this);
        vault_->OnPlayerWin.RemoveListener<&SoundCues::OnWin>(this);
    }
    world_.Instantiated.RemoveListener<&SoundCues::OnInstantiated>(this);
    world_.RemoveSubsystem(*this);
}

// The reference is to a member, so it must not be used after this object is gone. A second call
// swaps the device behind references already handed out.
Haptics& SoundCues::HapticsOver(Haptics* device) {
    haptics_.device = device;
    return haptics_;
}

void SoundCues::LateFrame(float deltaSeconds) {
    // A "frame" for the once-only rule runs from one LateFrame to the next.
    playedThisFrame_.reset();
    settingUp_ = false;
    // With the headquarters lost the enemies stand idle until it is rebuilt, and a won level fights no more.
    const bool atStake = vault_ == nullptr || (vault_->IsPlayerBaseAlive() && !vault_->IsLevelOver());
    music_.Advance(deltaSeconds, atStake && (baseUnderAttack_ || WaveNearTheKeep()));
    audio_.SetMusicMix(music_.Theme(), music_.Battle());
}

void SoundCues::SceneUnloading() {
    settingUp_ = true;
    walkers_.clear();
    keep_ = {};
    baseUnderAttack_ = false;
    music_.Calm();
}

// Drops walkers that no longer exist before measuring, so the list does not keep growing through a
// long level. The headquarters is searched for only when there are walkers and the remembered id
// is no longer alive.
bool SoundCues::WaveNearTheKeep() {
    std::erase_if(walkers_, [&](ObjectId id) { return !world_.IsAlive(id); });
    if (walkers_.empty()) return false;
    if (!world_.IsAlive(keep_)) {
        const std::vector<PlayerBase*> keeps = FindObjectsOfType<PlayerBase>();
        if (keeps.empty()) return false;
        keep_ = keeps.front()->gameObject().Id();
    }
    const Vec3 keep = world_.Find(keep_)->transform().Position();
    return std::any_of(walkers_.begin(), walkers_.end(), [&](ObjectId id) {
        const GameObject* walker = world_.Find(id);
        // The distance includes height and the limit is exclusive: 23.9 m brings the battle layer
        // in, exactly 24 m does not.
        return walker != nullptr && walker->ActiveInHierarchy() &&
               glm::distance(walker->transform().Position(), keep) < kWaveNearMeters;
    });
}

void SoundCues::OnInstantiated(const GameObject& source, GameObject& copy) {
    // Recorded before any cue is looked up, so an enemy copied during set-up, or from a template
    // with no row, still counts for the music.
    if (copy.GetComponent<WalkableEnemy>() != nullptr) walkers_.push_back(copy.Id());
    const auto it = std::find_if(kTemplateCues.begin(), kTemplateCues.end(),
                                 [&](const TemplateCue& cue) { return cue.name == source.Name(); });
    if (it == kTemplateCues.end()) return;
    Cue(it->sound, it->atPlace ? PlaceOf(copy.transform().Position()) : SoundPlace{});
    if (it->sound == Sound::HeadquartersLost) Sting(Sting::Loss);
}

void SoundCues::OnWin() { Sting(Sting::Win); }

void SoundCues::OnBaseAttack(bool underAttack) { baseUnderAttack_ = underAttack; }

SoundPlace SoundCues::PlaceOf(Vec3 where) const {
    const Camera* camera = Camera::Main();
    return camera != nullptr ? sf::PlaceOf(camera->View(), where) : SoundPlace{};
}

void SoundCues::Cue(Sound sound, SoundPlace place) {
    const auto index = static_cast<std::size_t>(sound);
    // Leaves before the bit is set, so a sound silenced during set-up does not use up its turn.
    // When one sound is cued twice in a frame, the first call's place is the one heard.
    if (settingUp_ || playedThisFrame_.test(index)) return;
    playedThisFrame_.set(index);
    audio_.Play(sound, place);
}

// The parameter needs the word enum because inside the class the method's name hides the type's.
// The mix is sent again here so that the ducking starts with the sting and not at the next
// LateFrame.
void SoundCues::Sting(enum Sting sting) {
    if (settingUp_) return;
    music_.Duck();
    audio_.PlaySting(sting);
    audio_.SetMusicMix(music_.Theme(), music_.Battle());
}

void SoundCues::ListeningHaptics::Initialize() {
    if (device != nullptr) device->Initialize();
}
void SoundCues::ListeningHaptics::Pop() {
    if (device != nullptr) device->Pop();
}
void SoundCues::ListeningHaptics::Nope() {
    // Cued before the device is checked, so the portal is heard even where there is no haptics
    // device.
    cues_.Cue(Sound::PortalActive, {});
    if (device != nullptr) device->Nope();
}
void SoundCues::ListeningHaptics::Vibrate(int milliseconds) {
    if (device != nullptr) device->Vibrate(milliseconds);
}

}  // namespace sf
