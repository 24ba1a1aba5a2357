#pragma once
#include "platform/fields.h"
#include "platform/object.h"
#include "platform/ref.h"
#include "platform/tween.h"

#include <array>
#include <string>
#include <vector>

namespace sf {

class GameVaultManager;
class TakeDrop;
class Text;
class TutorialController;

/// When a one-time hint is due.
enum class HintMoment {
    /// The player carries something an unbuilt frost pad needs and is near it.
    FrostPad,
    /// The player carries something a standing tower's next level needs and is near its pad.
    TowerUpgrade,
    /// The keep is lost: the ruins are where it is rebuilt.
    Ruins,
};
constexpr auto EnumNames(HintMoment) {
    return std::array{EnumName{"FrostPad", HintMoment::FrostPad},
                      EnumName{"TowerUpgrade", HintMoment::TowerUpgrade},
                      EnumName{"Ruins", HintMoment::Ruins}};
}

/// One hint: its line, saved as seen under `Id` the moment it shows.
struct OneTimeHint {
    static constexpr auto Fields() {
        return sf::Fields(Field{"Id", &OneTimeHint::Id}, Field{"Text", &OneTimeHint::Text},
                          Field{"When", &OneTimeHint::When},
                          Field{"Seconds", &OneTimeHint::Seconds, Range{1.0, 120.0}});
    }
    std::string Id;
    std::string Text;
    HintMoment When = HintMoment::FrostPad;
    /// How long it stands when the player does not act on it.
    float Seconds = 10.0f;
};

/// Teaching after the tutorial: the first time in a save that a frost pad, a tower's next level or the ruins
/// matter, the hint line says so and the tutorial's arrow points at the pad (the arrow at the player's feet
/// toward it). One hint at a time, never while a tutorial guides; each goes when the player hands the pad
/// something, when what it told of is over (the keep falls, or stands again for the ruins) or after its
/// seconds, and the line goes back to what it said.
class OneTimeHints : public Component {
public:
    /// Before the keep's own hint (0), so that when the keep falls or stands a hint is taken down before
    /// that one reads the line.
    static constexpr int kExecutionOrder = -50;

    static constexpr auto Fields() {
        using H = OneTimeHints;
        return sf::Fields(Field{"vaultManager", &H::vaultManager}, Field{"hints", &H::hints},
                          Field{"hintLine", &H::hintLine}, Field{"arrow", &H::arrow},
                          Field{"navigationArrow", &H::navigationArrow}, Field{"frostPads", &H::frostPads},
                          Field{"towerPads", &H::towerPads}, Field{"ruins", &H::ruins},
                          Field{"noticeRadius", &H::noticeRadius, Range{0.5, 100.0}});
    }

    void Start() override;
    void Tick(float deltaSeconds) override;
    void OnTeardown() override;

    const std::vector<OneTimeHint>& Hints() const { return hints; }
    /// The hint standing now, or null.
    const OneTimeHint* Shown() const {
        return shownIndex_ < 0 ? nullptr : &hints[static_cast<std::size_t>(shownIndex_)];
    }

private:
    void KeepState(bool stands);
    void LevelWin();
    /// The pad `hint` points at now (the nearest of those it is due for), or null while it is not due.
    TakeDrop* DueTarget(const OneTimeHint& hint) const;
    float DistanceToPlayer(const TakeDrop& pad) const;
    void Show(int index, TakeDrop& target);
    /// Whether the player has acted on the shown hint or it has stood long enough.
    bool IsDone() const;
    void Dismiss();
    bool TutorialGuides() const;

    GameVaultManager* vaultManager = nullptr;
    std::vector<OneTimeHint> hints;
    Ref<Text> hintLine;
    Ref<GameObject> arrow;
    Ref<GameObject> navigationArrow;
    std::vector<Ref<TakeDrop>> frostPads;
    /// Empty: every build point of the scene.
    std::vector<Ref<TakeDrop>> towerPads;
    /// The recovery point at the keep's ruins.
    Ref<TakeDrop> ruins;
    /// How near a pad the player must be for it to matter.
    float noticeRadius = 12.0f;

    int shownIndex_ = -1;
    Ref<TakeDrop> target_;
    double shownAt_ = 0.0;
    int outstandingAtShow_ = 0;  // what the pad still lacked when the hint showed
    int levelAtShow_ = 0;        // a build point's level then
    std::string lineBefore_;
    TweenHandle bob_;
    bool isWon_ = false;
    std::vector<std::string> seen_;  // the saved seen hints, read once at the start
    std::vector<Ref<TutorialController>> tutorials_;
};

}  // namespace sf
