// The headquarters in a running scene: hit points from the save, the order of a strike's steps, the attack
// signal, the shake, the loss with every listener's reaction, the rebuild through the recovery point, and the
// saved fraction.
#include "tower_scene.h"

#include "core/save_data_manager.h"
#include "platform/clock.h"
#include "ui/level_ui_controller.h"
#include "ui/post_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sf::test {
namespace {

using ::testing::ElementsAre;

/// What the vault's events carried, and what the headquarters showed when it heard the loss.
struct VaultEar {
    // Both pointers are set by Headquarters() before the listeners are added, because State()
    // reads through them on a loss.
    ArmedHeadquartersRig* rig = nullptr;
    VirtualCamera* camera = nullptr;
    std::vector<bool> attacks;
    std::vector<bool> states;
    // A value outside the real range, so that a loss that was not heard cannot pass for one heard
    // with an empty bar.
    float barAtLoss = -1.0f;
    float noiseAtLoss = -1.0f;
    std::size_t attacksAtLoss = 0;
    bool barShownAtLoss = false;
    void Attack(bool state) { attacks.push_back(state); }
    // Runs inside the vault's event, in the middle of the strike that caused the loss, so the
    // values it copies show which steps of that strike had already been done. A later loss
    // overwrites them.
    void State(bool alive) {
        states.push_back(alive);
        if (alive) return;
        barAtLoss = rig->hpBar.value;
        barShownAtLoss = rig->hpBar.gameObject().ActiveSelf();
        noiseAtLoss = camera->noise.amplitudeGain;
        attacksAtLoss = attacks.size();
    }
};

// Counts instead of setting a flag, because one rebuild raises the completion twice.
struct CompletionCounter {
    int heard = 0;
    void Completed() { ++heard; }
};

// The headquarters is not built in SetUp: it takes its hit points from the save when it starts, so
// a test must be able to write the save first and then call Headquarters().
class PlayerBaseTest : public TowerSceneTest {
protected:
    void SetUp() override {
        TowerSceneTest::SetUp();
        SpawnFloor();
        SpawnCamera();
        rigCamera = &CreateObject("Virtual Camera").AddComponent<VirtualCamera>();
    }
    // Builds the headquarters and starts listening to the vault. Meant for one call per test: a
    // second would replace the rig behind references already handed out and add the same listeners
    // again. The listeners join after the spawn, but before the first frame, so they hear what the
    // start itself signals.
    ArmedHeadquartersRig& Headquarters(float baseHp = 100.0f, Vec3 scale = Vec3{1.0f}) {
        rig.emplace(SpawnArmedHeadquarters({0.0f, 0.0f, 0.0f}, baseHp, scale));
        ear.rig = &*rig;
        ear.camera = rigCamera;
        vault->OnPlayerBaseAttack.AddListener<&VaultEar::Attack>(&ear);
        vault->OnPlayerBaseChangeState.AddListener<&VaultEar::State>(&ear);
        return *rig;
    }
    // The ear goes first. The scene's teardown may still raise events, and State() would then read
    // a bar that might already be destroyed.
    void TearDown() override {
        vault->OnPlayerBaseAttack.RemoveListener<&VaultEar::Attack>(&ear);
        vault->OnPlayerBaseChangeState.RemoveListener<&VaultEar::State>(&ear);
        TowerSceneTest::TearDown();
    }
    // Counts the analytics design events with exactly this text, so that a test can tell one
    // reported loss from two.
    int DesignEvents(std::string_view id) const {
        int n = 0;
        for (const auto& call : progression.calls)
            if (call.kind == RecordingProgressionAnalytics::Call::Kind::Design && call.text == id) ++n;
        return n;
    }
    int Named(std::string_view name) const {
        int n = 0;
        for (ParticleSystem* effect : FindObjectsOfType<ParticleSystem>())
            if (effect->gameObject().Name() == name) ++n;
        return n;
    }
    // Falls back to -1, which keeps "nothing saved" apart from a saved fraction of 0, the mark of
    // a lost headquarters.
    float SavedFraction() const { return settings.values.GetFloat(SaveDataManager::PLAYER_BASE_HP, -1.0f); }

    VirtualCamera* rigCamera = nullptr;
    std::optional<ArmedHeadquartersRig> rig;
    VaultEar ear;
};

struct SavedStart {
    const char* name;
    // Empty means that the key is not in the save at all, as on a first start; the headquarters is
    // then whole.
    std::optional<float> saved;
    float hp;
    bool barShown;
};

class PlayerBaseStartTest : public PlayerBaseTest, public ::testing::WithParamInterface<SavedStart> {};

// The full value is 200, not 100, so that a fraction, a percentage and plain hit points cannot be
// mistaken for each other: 0.4 gives 80 points and a bar at 80 / 200.
TEST_P(PlayerBaseStartTest, StartsFromTheSavedFractionWithTheBarOnlyWhenNotFull) {
    if (GetParam().saved) settings.values.SetFloat(SaveDataManager::PLAYER_BASE_HP, *GetParam().saved);
    ArmedHeadquartersRig& hq = Headquarters(200.0f);
    Frame();
    EXPECT_FLOAT_EQ(hq.base.CurrentHp(), GetParam().hp);
    EXPECT_EQ(hq.hpBar.gameObject().ActiveSelf(), GetParam().barShown);
    EXPECT_FLOAT_EQ(hq.hpBar.value, GetParam().hp / 200.0f);
    EXPECT_TRUE(vault->IsPlayerBaseAlive());
    EXPECT_FALSE(hq.recovery.gameObject().ActiveSelf());
    EXPECT_TRUE(hq.alive.ActiveSelf());
    EXPECT_FALSE(hq.ruin.ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Fractions, PlayerBaseStartTest,
                         ::testing::Values(SavedStart{"Nothing", std::nullopt, 200.0f, false},
                                           SavedStart{"Full", 1.0f, 200.0f, false},
                                           SavedStart{"Part", 0.4f, 80.0f, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// Fixes the order inside AddDamage for a fatal strike: the bar is switched on, the loss is raised,
// and then come the bar's value, the camera noise and the attack signal. Listeners to the loss
// therefore still see the old bar at 0.6, and the later steps must run although the headquarters
// has just been lost.
TEST_F(PlayerBaseTest, TheFatalStrikeLosesTheHeadquartersBeforeItsBarCameraAndShakeStepsWhichStillRun) {
    ArmedHeadquartersRig& hq = Headquarters();
    Frame();
    hq.base.AddDamage(40.0f);
    EXPECT_TRUE(hq.hpBar.gameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(hq.hpBar.value, 0.6f);
    RunFor(2.0f);  // the attack is over: noise back to 0
    ASSERT_EQ(rigCamera->noise.amplitudeGain, 0.0f);
    // Drops the signals of the first strike, so that attacksAtLoss counts those of the fatal one
    // alone.
    ear.attacks.clear();

    hq.base.AddDamage(60.0f);  // exactly to 0
    // An assertion that stops the test: without a loss the values copied by the ear would be its
    // defaults and the checks below would mean nothing.
    ASSERT_THAT(ear.states, ElementsAre(false));
    EXPECT_FLOAT_EQ(ear.barAtLoss, 0.6f) << "the bar is refreshed after the loss";
    EXPECT_TRUE(ear.barShownAtLoss) << "the bar is switched on before";
    EXPECT_EQ(ear.noiseAtLoss, 0.0f) << "the camera shakes after the loss";
    EXPECT_EQ(ear.attacksAtLoss, 0u) << "the attack is signalled after the loss";

    EXPECT_EQ(hq.base.CurrentHp(), 0.0f);
    EXPECT_EQ(hq.hpBar.value, 0.0f);
    EXPECT_EQ(rigCamera->noise.amplitudeGain, 2.0f);
    EXPECT_THAT(ear.attacks, ElementsAre(true));
    EXPECT_EQ(DesignEvents("lose_base"), 1);
    EXPECT_FALSE(vault->IsPlayerBaseAlive());
    EXPECT_TRUE(hq.ruin.ActiveSelf());
    EXPECT_FALSE(hq.alive.ActiveSelf());
    EXPECT_TRUE(hq.recovery.gameObject().ActiveSelf());
    Frame();
    // A single hit effect: the one of the fatal strike, with none left from the strike two seconds
    // earlier.
    EXPECT_EQ(Named("Hit"), 1);
    EXPECT_EQ(Named("Puff"), 1) << "the loss effect";

    hq.base.AddDamage(30.0f);
    EXPECT_EQ(hq.base.CurrentHp(), 0.0f) << "a lost headquarters takes no strikes";
    EXPECT_EQ(DesignEvents("lose_base"), 1) << "and is not lost a second time";
}

// Strikes fall at 0, 0.5 and 1.0 s and the attack ends 1.5 s after the last, at about 2.5 s. A
// delay counted from the first strike would end it only 0.5 s after the last and fail the lower
// bound.
TEST_F(PlayerBaseTest, CloseStrikesRaiseTheAttackOnceAndItEndsTheDelayAfterTheLastOne) {
    ArmedHeadquartersRig& hq = Headquarters();
    Frame();
    hq.base.AddDamage(1.0f);
    RunFor(0.5f);
    hq.base.AddDamage(1.0f);
    RunFor(0.5f);
    hq.base.AddDamage(1.0f);
    const double last = Clock::Now();
    EXPECT_THAT(ear.attacks, ElementsAre(true));
    ASSERT_TRUE(RunUntil([&] { return ear.attacks.size() == 2; }, 3.0f));
    EXPECT_THAT(ear.attacks, ElementsAre(true, false));
    EXPECT_GT(Clock::Now(), last + 1.5);
    // The end is noticed in a frame, so it may come up to one frame late; the 1e-6 covers
    // rounding.
    EXPECT_LE(Clock::Now(), last + 1.5 + kFrame + 1e-6);
    EXPECT_EQ(rigCamera->noise.amplitudeGain, 0.0f);
    EXPECT_FALSE(hq.base.IsAttack());

    // Once the attack has ended, the next strike is a new one and is signalled again.
    hq.base.AddDamage(1.0f);
    EXPECT_THAT(ear.attacks, ElementsAre(true, false, true));
}

// The scale is uneven and not 1, so a shake that ended at a default scale would be noticed. The
// second strike comes in the middle of the first shake; if it took the scale of that moment as its
// resting scale, the building would stay deformed, a little more with every strike.
TEST_F(PlayerBaseTest, EveryShakeEndsAtTheScaleTheHeadquartersWokeWith) {
    ArmedHeadquartersRig& hq = Headquarters(100.0f, Vec3{2.0f, 3.0f, 2.0f});
    Frame();
    Transform& body = hq.base.transform();
    hq.base.AddDamage(1.0f);
    Frame();
    EXPECT_NE(body.LocalScale(), Vec3(2.0f, 3.0f, 2.0f)) << "shaking";
    RunFor(0.1f);
    hq.base.AddDamage(1.0f);  // stops the running shake where it stands and starts anew
    // The first shake would have ended by now, about 0.3 s after its strike, so any movement left
    // belongs to the second one.
    RunFor(0.2f);
    EXPECT_NE(body.LocalScale(), Vec3(2.0f, 3.0f, 2.0f)) << "the second shake runs its full 0.3 s";
    RunFor(0.12f);
    EXPECT_EQ(body.LocalScale(), Vec3(2.0f, 3.0f, 2.0f));
}

// Takes one full round of loss and rebuild past everything that listens to the vault: the screen's
// panels, the screen effect, another point, a walking enemy and the recovery point. Then it loses
// the headquarters again, to show that the round can repeat.
TEST_F(PlayerBaseTest, LosingAndRebuildingReachesEveryListener) {
    ArmedHeadquartersRig& hq = Headquarters();
    GameObject& attackPanel = CreateObject("Attack Panel");
    GameObject& recoveryPanel = CreateObject("Recovery Panel");
    GameObject& winPanel = CreateObject("Win Panel");
    LevelUIController& screen = CreateObject("Level Screen").AddComponent<LevelUIController>();
    SetField(screen, "vaultManager", vault);
    SetField(screen, "savePlayerBaseObject", &attackPanel);
    SetField(screen, "recoveryPlayerBaseObject", &recoveryPanel);
    SetField(screen, "winContainer", &winPanel);
    PostProcess& effect = Camera::Main()->gameObject().AddComponent<PostProcess>();
    SetField(effect, "shader", std::string("shaders/lost_base.frag"));
    SetField(effect, "vaultManager", vault);
    PointRig<TakeDrop> gate = SpawnPoint("gate", {-4.0f, 0.0f, 0.0f}, {{stone, 3}});
    WalkableEnemy& walker = SpawnWalker({0.0f, 0.0f, 14.0f}, hq.base, 2.0f);
    // Lets every object start, and so begin listening, before the loss is raised.
    Frame();
    EXPECT_EQ(effect.ChooseScreenMaterial(), nullptr)
        << "the image passes unchanged while the headquarters stands";

    hq.base.AddDamage(100.0f);
    EXPECT_TRUE(recoveryPanel.ActiveSelf());
    EXPECT_TRUE(attackPanel.ActiveSelf()) << "the attack signal of the fatal strike comes after the loss";
    const ScreenMaterial* lost = effect.ChooseScreenMaterial();
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->shaderFile, "shaders/lost_base.frag");
    EXPECT_FALSE(gate.point.CanAddDrop());
    EXPECT_FALSE(gate.marker.ActiveSelf());
    EXPECT_TRUE(hq.recovery.gameObject().ActiveSelf());
    // Long enough for the walker to shrink away and for the recovery point to show its cost of two
    // wood.
    RunFor(0.5f);
    EXPECT_THAT(RowTexts(hq.recoveryRows), ElementsAre("2"));
    EXPECT_TRUE(LiveWalkers().empty()) << "walking enemies vanish";
    EXPECT_TRUE(LooseDrops().empty()) << "without loot";
    (void)walker;
    // Two seconds after the strike in all, past the attack delay of 1.5 s.
    RunFor(1.5f);
    EXPECT_FALSE(attackPanel.ActiveSelf()) << "the attack ends after its delay";

    CompletionCounter completions;
    hq.recovery.OnCompleteAction.AddListener<&CompletionCounter::Completed>(&completions);
    // One of the two wood needed: a part payment must not bring the headquarters back.
    hq.recovery.AddToStore(wood);
    EXPECT_FALSE(vault->IsPlayerBaseAlive());
    hq.recovery.AddToStore(wood);
    EXPECT_EQ(completions.heard, 2) << "before and after the rebuild";
    EXPECT_TRUE(vault->IsPlayerBaseAlive());
    EXPECT_THAT(ear.states, ElementsAre(false, true));
    EXPECT_EQ(hq.base.CurrentHp(), 100.0f);
    EXPECT_FALSE(hq.hpBar.gameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(hq.hpBar.value, 1.0f);
    EXPECT_TRUE(hq.alive.ActiveSelf());
    EXPECT_FALSE(hq.ruin.ActiveSelf());
    EXPECT_FALSE(hq.recovery.gameObject().ActiveSelf());
    EXPECT_EQ(hq.recovery.NeedDropCount(wood), 0) << "switched off full";
    EXPECT_FALSE(recoveryPanel.ActiveSelf());
    EXPECT_EQ(effect.ChooseScreenMaterial(), nullptr);
    EXPECT_TRUE(gate.point.CanAddDrop());
    EXPECT_TRUE(gate.marker.ActiveSelf());
    // The filled recovery point is written to the save's list of bought objects, yet the second
    // loss below has to open it again.
    EXPECT_THAT(SaveDataManager::LevelBuyObjects(), ElementsAre("recovery"));
    // The counter is a local variable while the recovery point lives until teardown, so it has to
    // be taken off before the test returns.
    hq.recovery.OnCompleteAction.RemoveListener<&CompletionCounter::Completed>(&completions);

    hq.base.AddDamage(100.0f);
    EXPECT_EQ(hq.recovery.NeedDropCount(wood), 2) << "a second loss asks for the full cost again";
    Frame();
    EXPECT_THAT(RowTexts(hq.recoveryRows), ElementsAre("2"));
}

// The turret's target and the target of the bullet in flight are checked separately, since a gun
// could aim at one thing and fire at another.
TEST_F(PlayerBaseTest, TheHeadquartersShootsWalkersLikeATower) {
    ArmedHeadquartersRig& hq = Headquarters();
    WalkableEnemy& walker = SpawnWalker({0.0f, 0.0f, 6.0f}, hq.base, 0.0f);
    ASSERT_TRUE(RunUntil([&] { return !LiveBullets().empty(); }, 3.0f));
    EXPECT_EQ(hq.guns.turret.Target(), &walker);
    EXPECT_EQ(LiveBullets().front()->Target(), &walker);
}

// Two starts work against each other here: the player's marks the headquarters as alive, and the
// headquarters' own finds a fraction of 0 and loses it. The loss must come last, whatever order
// the objects were made in, or the scene would run with a living headquarters at 0 hit points.
TEST_F(PlayerBaseTest, ASavedFractionOfZeroLosesTheHeadquartersAgainAfterThePlayerStarted) {
    settings.values.SetFloat(SaveDataManager::PLAYER_BASE_HP, 0.0f);
    ArmedHeadquartersRig& hq = Headquarters();  // made before the player: the start order still holds
    SpawnPlayer({5.0f, 0.0f, -5.0f});
    GameObject& recoveryPanel = CreateObject("Recovery Panel");  // the screen is made last, and hears it all
    LevelUIController& screen = CreateObject("Level Screen").AddComponent<LevelUIController>();
    SetField(screen, "vaultManager", vault);
    SetField(screen, "recoveryPlayerBaseObject", &recoveryPanel);
    Frame();
    EXPECT_FALSE(vault->IsPlayerBaseAlive());
    EXPECT_THAT(ear.states, ElementsAre(true, false))
        << "the player's start revived it, the headquarters' lost it";
    EXPECT_TRUE(recoveryPanel.ActiveSelf()) << "the screen shows the loss and the way to rebuild";
    EXPECT_TRUE(hq.ruin.ActiveSelf());
    EXPECT_FALSE(hq.alive.ActiveSelf());
    EXPECT_TRUE(hq.recovery.gameObject().ActiveSelf());
    // The loss at start goes the same way as a loss by a strike, and is reported once.
    EXPECT_EQ(DesignEvents("lose_base"), 1);
    Frame();
    EXPECT_THAT(RowTexts(hq.recoveryRows), ElementsAre("2"));
    EXPECT_EQ(hq.recovery.NeedDropCount(wood), 2);
}

// The save lists the recovery point as bought while the headquarters is at 0. If the point stayed
// complete there would be nothing left to pay into and no way to rebuild, so it must ask for its
// two wood again.
TEST_F(PlayerBaseTest, ARecoveryPointFilledBeforeAsksAgainWhenTheHeadquartersStartsLost) {
    settings.values.SetFloat(SaveDataManager::PLAYER_BASE_HP, 0.0f);
    SaveDataManager::SetLevelBuyObjects({"recovery"});
    ArmedHeadquartersRig& hq = Headquarters();
    SpawnPlayer({5.0f, 0.0f, -5.0f});
    RunFor(0.1f);
    EXPECT_EQ(hq.recovery.NeedDropCount(wood), 2);
    EXPECT_THAT(RowTexts(hq.recoveryRows), ElementsAre("2"));
    hq.recovery.AddToStore(wood);
    hq.recovery.AddToStore(wood);
    EXPECT_TRUE(vault->IsPlayerBaseAlive());
}

// Follows the fraction of 200 points: 50 damage leaves 150, saved as 0.75 when the game is paused,
// and 50 more leaves 100, saved as 0.5 when the scene is torn down.
TEST_F(PlayerBaseTest, TheFractionIsSavedWhenPausedAndAtTeardownAndAWinLeavesItWhole) {
    ArmedHeadquartersRig& hq = Headquarters(200.0f);
    world().RegisterScene("Empty", [] {});
    Frame();
    hq.base.AddDamage(50.0f);
    world().SetPaused(true);
    Frame();
    EXPECT_FLOAT_EQ(SavedFraction(), 0.75f);
    hq.base.AddDamage(50.0f);
    // Cleared after the pause has written its value, so that any write found below comes from
    // resuming.
    settings.journal.clear();
    world().SetPaused(false);
    Frame();
    EXPECT_TRUE(std::find(settings.journal.begin(), settings.journal.end(), "set player_base_hp") ==
                settings.journal.end())
        << "resuming saves nothing";

    ASSERT_TRUE(world().LoadSceneNow("Empty"));
    EXPECT_FLOAT_EQ(SavedFraction(), 0.5f);
    // The vault outlasts the scene, so the headquarters must have taken its win listener off
    // during teardown.
    EXPECT_EQ(vault->OnPlayerWin.ListenerCount(), 0u);
}

// The strike leaves 30 of 100 points. Without the win, teardown would save 0.3, and the next level
// would begin with a damaged headquarters.
TEST_F(PlayerBaseTest, AWonLevelSavesTheHeadquartersWhole) {
    ArmedHeadquartersRig& hq = Headquarters();
    world().RegisterScene("Empty", [] {});
    Frame();
    hq.base.AddDamage(70.0f);
    vault->OnPlayerWin.Invoke();
    ASSERT_TRUE(world().LoadSceneNow("Empty"));
    EXPECT_FLOAT_EQ(SavedFraction(), 1.0f);
}

}  // namespace
}  // namespace sf::test
