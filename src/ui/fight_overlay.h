#pragma once
#include "platform/fields.h"
#include "platform/layers.h"
#include "platform/object.h"
#include "platform/ref.h"
#include "ui/keep_threats.h"

#include <string>
#include <vector>

namespace sf {

class EnemyBase;
class GameVaultManager;
class PlayerBase;
class Slider;
class Text;

/// The overlay's account of the fight: the headquarters' health on a bar in the top band, the time to the
/// next wave of any camp, and a pointer (an edge canvas, shown only while its point is off screen) at the
/// goblin nearest to reaching the keep among those within `pointerRadius` of it, with their number. Without
/// a `playerBase` set it watches the scene's headquarters; with none, `keepRow` is switched off.
class FightOverlay : public Component {
public:
    static constexpr auto Fields() {
        using F = FightOverlay;
        return sf::Fields(Field{"playerBase", &F::playerBase}, Field{"vaultManager", &F::vaultManager},
                          Field{"keepRow", &F::keepRow}, Field{"keepBar", &F::keepBar},
                          Field{"waveText", &F::waveText}, Field{"pointer", &F::pointer},
                          Field{"pointerCount", &F::pointerCount}, Field{"enemyMask", &F::enemyMask},
                          Field{"pointerRadius", &F::pointerRadius});
    }

    void Start() override;
    void Tick(float deltaSeconds) override;

    /// "Next wave in 12 s", "Wave coming!" at 0, or "" for none (see EnemyBase::SecondsToNextWave).
    static std::string WaveLine(double seconds);
    /// WaveLine into `out`, reusing its memory.
    static void WriteWaveLine(double seconds, std::string& out);

private:
    void ShowKeep();
    void ShowWaves();
    void ShowPointer();

    Ref<PlayerBase> playerBase;
    GameVaultManager* vaultManager = nullptr;
    Ref<GameObject> keepRow;
    Ref<Slider> keepBar;
    Ref<Text> waveText;
    Ref<GameObject> pointer;
    Ref<Text> pointerCount;
    LayerMask enemyMask;
    float pointerRadius = 90.0f;

    std::vector<Ref<EnemyBase>> camps_;
    KeepThreats threats_;
    int shownSeconds_ = -2;
};

}  // namespace sf
