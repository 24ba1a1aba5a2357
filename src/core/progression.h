#pragma once
#include "platform/asset.h"
#include "platform/event.h"
#include "platform/fields.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

class LoadLevelManager;

/// What a bought upgrade makes stronger. Each acts through a field the game already tunes, so a level
/// played with the same upgrades plays the same.
enum class UpgradeKind { MoveSpeed, SwingDamage, HandOverSpeed, KeepHealth };
constexpr auto EnumNames(UpgradeKind) {
    return std::array{EnumName{"MoveSpeed", UpgradeKind::MoveSpeed},
                      EnumName{"SwingDamage", UpgradeKind::SwingDamage},
                      EnumName{"HandOverSpeed", UpgradeKind::HandOverSpeed},
                      EnumName{"KeepHealth", UpgradeKind::KeepHealth}};
}
/// The id an upgrade is saved under: its kind's content name.
std::string_view UpgradeId(UpgradeKind kind);

/// What carries from level to level: coins earned by kills and wins, stars per level, the upgrades coins buy,
/// and how much harder the levels grow each time the campaign cycles past the last authored level.
/// A shared asset; coins earned in a level are held here until the game next saves (`SaveCoins`).
class Progression : public Asset {
public:
    /// One upgrade in the shop: each bought level adds `StepPerLevel` to its field's strength, at the price
    /// `Prices` names for it; as many levels as prices.
    struct Upgrade {
        static constexpr std::size_t kMaxLevels = 20;
        static constexpr auto Fields() {
            return sf::Fields(Field{"Kind", &Upgrade::Kind}, Field{"Title", &Upgrade::Title},
                              Field{"StepPerLevel", &Upgrade::StepPerLevel, Range{0.0, 2.0}},
                              Field{"Prices", &Upgrade::Prices, Range{1.0, 1e6}});
        }
        UpgradeKind Kind = UpgradeKind::MoveSpeed;
        std::string Title;
        float StepPerLevel = 0.1f;
        std::vector<int> Prices;
    };

    /// What one level scene asks of a player: its par, and how much each pass of the cycle past the authored
    /// levels adds to it. A scene grows by its own factors, because the upgrades bought by then weigh
    /// differently on each: they shorten a level that is mostly gathering and building far more than a siege
    /// the towers fight.
    struct SceneTuning {
        static constexpr auto Fields() {
            using T = SceneTuning;
            return sf::Fields(Field{"ParSeconds", &T::ParSeconds, Range{0.0, 3600.0}},
                              Field{"CycleParGrowth", &T::CycleParGrowth, Range{0.0, 10.0}},
                              Field{"CycleHealthGrowth", &T::CycleHealthGrowth, Range{0.0, 10.0}},
                              Field{"CycleWaveGrowth", &T::CycleWaveGrowth, Range{0.0, 10.0}},
                              Field{"CycleNeedGrowth", &T::CycleNeedGrowth, Range{0.0, 10.0}});
        }
        float ParSeconds = 0.0f;  // 0: no par star on this scene
        float CycleParGrowth = 0.0f;
        float CycleHealthGrowth = 0.0f;
        float CycleWaveGrowth = 0.0f;
        float CycleNeedGrowth = 0.0f;
    };

    static constexpr auto Fields() {
        using P = Progression;
        return sf::Fields(Field{"levels", &P::levels}, Field{"scenes", &P::scenes},
                          Field{"coinsPerWin", &P::coinsPerWin, Range{0.0, 1e6}},
                          Field{"coinsPerStar", &P::coinsPerStar, Range{0.0, 1e6}},
                          Field{"upgrades", &P::upgrades});
    }

    /// 0 on the authored levels, 1 on the first pass after the last of them, 2 on the next...
    int CycleOf(int level) const;
    /// How much tougher enemies are on `level`, by its scene's factors: their health, and their waves' sizes
    /// (before the spawner's own cap on a wave). A scene without tuning does not grow.
    float EnemyHealthFactor(int level) const;
    int WaveSize(int authoredSize, int level) const;
    /// What a deposit point authored to need `authoredCount` of a kind asks for on `level`, by its scene's
    /// factor: the gates, the portal and the rebuild of a later pass want more. Build points do not grow:
    /// the towers are what a player answers the tougher waves with.
    int NeedCount(int authoredCount, int level) const;

    /// The time a good player wins `level` in; 0 when its scene has none set (no par star to earn).
    float ParSeconds(int level) const;
    /// One star for the win, one for keeping the headquarters, one for a win within par.
    int StarsFor(int level, float seconds, bool headquartersLost) const;
    int WinCoins(int stars) const { return coinsPerWin + coinsPerStar * stars; }

    /// What a win earned, kept for the win panel.
    struct WinResult {
        int stars = 0;
        int coins = 0;
    };
    /// Keeps the stars `level` earned (the best stay) and pays the win's coins, saving both.
    WinResult RecordWin(int level, float seconds, bool headquartersLost);
    const WinResult& LastWin() const { return lastWin_; }

    /// Coins saved and earned since the last save.
    int Coins() const;
    void EarnCoins(int coins);
    /// Writes what was earned since the last save; called where the game saves anyway.
    void SaveCoins();

    const std::vector<Upgrade>& Upgrades() const { return upgrades; }
    const Upgrade* Find(UpgradeKind kind) const;
    /// Levels of `kind` bought (saved), at most as many as it has prices.
    int BoughtLevels(UpgradeKind kind) const;
    /// The price of the next level of `kind`, none when it is at its top or not in the shop.
    std::optional<int> NextPrice(UpgradeKind kind) const;
    /// Buys the next level of `kind` when the coins suffice; the coins and the level are one change.
    /// A purchase raises OnUpgradeBought, so what it strengthens acts at once, as it would after a restart.
    bool Buy(UpgradeKind kind);
    /// 1 with nothing bought, 1 + step per level bought.
    float Strength(UpgradeKind kind) const;
    Event<UpgradeKind> OnUpgradeBought;

private:
    /// The tuning of the scene `level` plays; all zero for a scene the list does not reach.
    SceneTuning TuningOf(int level) const;
    /// 1 on the authored levels, 1 + growth x the pass past them.
    float Grown(float growth, int level) const;
    /// `count` grown by `growth` on `level`, rounded up.
    int GrownCount(float growth, int count, int level) const;

    const LoadLevelManager* levels = nullptr;
    std::vector<SceneTuning> scenes;  // by scene: the first entry is Level 1's
    int coinsPerWin = 0;
    int coinsPerStar = 0;
    std::vector<Upgrade> upgrades;

    int unsavedCoins_ = 0;
    WinResult lastWin_;
};

}  // namespace sf
