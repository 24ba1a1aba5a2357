// Enemy bases in running scenes: wave sizes, the per-part schedule gated by location unlocks, the boss kill
// that destroys the base for good (across a restart), and no waves while the headquarters is lost.
#include "../game_fixture/combat_scene.h"

#include "core/save_data_manager.h"
#include "economy/open_location_trigger.h"
#include "platform/clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace sf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Runs enemy bases on the scene's clock and counts the walkers they send out. Two walker patterns,
// named "A" and "B", tell the parts of a base apart. Part describes one stage of the schedule,
// TakeSpawned counts and removes the walkers present, and Waves repeats that count to list wave
// sizes with their times. Periods count from the start of the clock and not from the moment a base
// appears, so some tests let time pass before they spawn one.
class EnemyBaseTest : public CombatSceneTest {
protected:
    void SetUp() override {
        CombatSceneTest::SetUp();
        SpawnCamera();
        walkerA = &SpawnEnemy<WalkableEnemy>({0.0f, 0.0f, 0.0f}, {}, true).enemy;
        walkerA->gameObject().SetName("A");
        walkerB = &SpawnEnemy<WalkableEnemy>({0.0f, 0.0f, 0.0f}, {}, true).enemy;
        walkerB->gameObject().SetName("B");
    }
    /// A part of walkers from `pattern`, one wave a second unless told otherwise.
    static EnemyBase::EnemyBasePart Part(WalkableEnemy* pattern, int min, int step, int max, int steps,
                                         OpenLocationTrigger* gate = nullptr, float delay = 1.0f) {
        EnemyBase::EnemyBasePart part;
        part.EnemyPrefab = pattern;
        part.SpawnDelay = delay;
        part.MinSpawnCount = min;
        part.SpawnCountStep = step;
        part.MaxSpawnCount = max;
        part.StepsToIncreaseSpawnCount = steps;
        // Null leaves the part without a gate, so it is open from the start.
        part.OpenLocationTrigger = gate;
        return part;
    }
    /// Walkers spawned since the last call, by template name, then removed so each wave counts alone.
    std::map<std::string, int> TakeSpawned() {
        std::map<std::string, int> spawned;
        for (WalkableEnemy* enemy : LiveWalkers()) {
            ++spawned[enemy->gameObject().Name()];
            // Without the removal, walkers of earlier waves would be counted again.
            Destroy(enemy->gameObject());
        }
        return spawned;
    }
    struct Wave {
        double time;
        int size;
    };
    /// The first `count` waves that spawned anybody (at most `limitSeconds` of frames).
    std::vector<Wave> Waves(std::size_t count, float limitSeconds) {
        std::vector<Wave> waves;
        // The condition also does the collecting: each check empties the scene, so what it finds
        // is one wave. If the time runs out first, the list is shorter and the size comparison in
        // the test fails.
        RunUntil(
            [&] {
                int n = 0;
                for (const auto& [name, spawned] : TakeSpawned()) n += spawned;
                // Waves of nobody leave no entry, so their number shows only in the time of the
                // next one.
                if (n > 0) waves.push_back({Clock::Now(), n});
                return waves.size() >= count;
            },
            limitSeconds);
        return waves;
    }
    static std::vector<int> Sizes(const std::vector<Wave>& waves) {
        std::vector<int> sizes;
        for (const Wave& wave : waves) sizes.push_back(wave.size);
        return sizes;
    }

    WalkableEnemy* walkerA = nullptr;
    WalkableEnemy* walkerB = nullptr;
};

TEST_F(EnemyBaseTest, WavesGrowInStepsUpToTheCap) {
    struct Case {
        int min, step, max, steps;
        std::vector<int> waves;
    };
    // In the second case growth comes after every wave: 1, 3, 5, and then 7 is cut to the cap of
    // 6. In the first, each size lasts for three waves.
    const Case cases[] = {
        {2, 1, 4, 3, {2, 2, 2, 3, 3, 3, 4, 4, 4, 4}},
        {1, 2, 6, 1, {1, 3, 5, 6, 6, 6, 6, 6, 6, 6}},
        {1, 1, 9, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 9}},  // steps of 1 or less: growth after every wave
        {5, 1, 3, 2, {5, 5, 3, 3, 3, 3, 3, 3, 3, 3}},  // above the cap: the first growth drops to it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.min << " +" << c.step << " up to " << c.max << " every " << c.steps);
        // Registered again for every case under the same name. The builder refers to the loop's
        // case, which is fine because the load runs it within the same round.
        world().RegisterScene("Waves", [&] {
            SpawnEnemyBase("base", {0, 0, 0}, {Part(walkerA, c.min, c.step, c.max, c.steps)}, nullptr,
                           nullptr);
        });
        ASSERT_TRUE(world().LoadSceneNow("Waves"));
        // Ten waves of a little over a second need about 10.2 s, so 12 s leaves room.
        const std::vector<Wave> waves = Waves(c.waves.size(), 12.0f);
        EXPECT_THAT(Sizes(waves), ElementsAreArray(c.waves));
        // Waves come on frames, so a gap is longer than the period by at most one frame.
        for (std::size_t i = 1; i < waves.size(); ++i) {
            EXPECT_GT(waves[i].time - waves[i - 1].time, 1.0 - 1e-9) << "the first frame past the period";
            EXPECT_LT(waves[i].time - waves[i - 1].time, 1.0 + kFrame + 1e-9);
        }
    }
}

TEST_F(EnemyBaseTest, AWaveOfZeroSpawnsNobodyButCountsForTheGrowthAndTheTimer) {
    SpawnEnemyBase("base", {0, 0, 0}, {Part(walkerA, 0, 2, 4, 2)}, nullptr, nullptr);
    // The waves are 0, 0, 2, 2, 4: the two empty ones use up the first growth step, and only the
    // last three are listed.
    const std::vector<Wave> waves = Waves(3, 8.0f);
    EXPECT_THAT(Sizes(waves), ElementsAre(2, 2, 4));
    ASSERT_FALSE(waves.empty());
    EXPECT_GT(waves[0].time, 3.0) << "after two empty waves at about 1 s and 2 s";
    // Each of the three periods may run over by up to one frame, hence three frames of slack.
    EXPECT_LT(waves[0].time, 3.0 + 3.0 * kFrame + 1e-9);
}

TEST_F(EnemyBaseTest, TheNextPartTakesOverFromTheFirstTickAfterItsLocationIsUnlocked) {
    auto gate = SpawnPoint<OpenLocationTrigger>("gate", {10, 0, 10}, {{wood, 1}});
    EnemyBase& base = SpawnEnemyBase(
        "base", {0, 0, 0}, {Part(walkerA, 1, 0, 1, 1), Part(walkerB, 2, 0, 2, 1, &gate.point, 2.5f)}, nullptr,
        nullptr);
    RunFor(3.1f);  // waves come in the first frame past each period: 1.02, 2.04, 3.06 s
    EXPECT_EQ(TakeSpawned(), (std::map<std::string, int>{{"A", 3}}));
    EXPECT_EQ(base.CurrentPartIndex(), 0);

    // One wood is the whole price, so the gate opens inside this call.
    gate.point.AddToStore(wood);
    ASSERT_TRUE(gate.point.IsOpen());
    Frame();
    // More than 2.5 s have passed without a wave of B, so it is due at once. No A appears beside
    // it, because the change of part happens in the same tick.
    EXPECT_EQ(TakeSpawned(), (std::map<std::string, int>{{"B", 2}}))
        << "B's period has passed: a wave at once";
    EXPECT_EQ(base.CurrentPartIndex(), 1);
    RunFor(5.1f);
    // Two periods of 2.5 s plus a frame each end at about 5.04 s, just inside the 5.1 s.
    EXPECT_EQ(TakeSpawned(), (std::map<std::string, int>{{"B", 4}})) << "two more waves of B; A never again";
}

TEST_F(EnemyBaseTest, TwoUngatedPartsBothSpawnInTheFirstTickAndOnlyTheLastFromThenOn) {
    RunFor(1.1f);  // the level is entered after both periods
    EnemyBase& base = SpawnEnemyBase(
        "base", {0, 0, 0}, {Part(walkerA, 1, 0, 1, 1), Part(walkerB, 1, 0, 1, 1)}, nullptr, nullptr);
    Frame();
    // In a single tick the first part sends its wave, and the base then moves on to the second,
    // which is due as well.
    EXPECT_EQ(TakeSpawned(), (std::map<std::string, int>{{"A", 1}, {"B", 1}}));
    EXPECT_EQ(base.CurrentPartIndex(), 1);
    RunFor(3.1f);
    EXPECT_EQ(TakeSpawned(), (std::map<std::string, int>{{"B", 3}}));
}

TEST_F(EnemyBaseTest, APartUnlockedFromTheSaveRulesFromTheStart) {
    RunFor(1.1f);  // entered after A's period: A would be due in the first tick
    // Written before the gate is spawned, so the gate finds itself already bought when it starts.
    SaveDataManager::SetLevelBuyObjects({"gate"});
    auto gate = SpawnPoint<OpenLocationTrigger>("gate", {10, 0, 10}, {{wood, 1}});
    SpawnEnemyBase("base", {0, 0, 0}, {Part(walkerA, 1, 0, 1, 1), Part(walkerB, 1, 0, 1, 1, &gate.point)},
                   nullptr, nullptr);
    RunFor(3.1f);
    // Had the base begun with its first part, the overdue A would show up here.
    EXPECT_EQ(TakeSpawned(), (std::map<std::string, int>{{"B", 4}})) << "at once, then three more";
}

TEST_F(EnemyBaseTest, SpawnedWalkersStartAtTheBaseAndWalkToTheHeadquartersItNames) {
    SpawnFloor();
    HeadquartersRig hq = SpawnHeadquarters({10.0f, 0.0f, 0.0f});
    EnemyBase& base = SpawnEnemyBase("base", {-10.0f, 0.0f, 0.0f}, {Part(walkerA, 1, 0, 1, 1, nullptr, 0.5f)},
                                     &hq.base, nullptr);
    // Turned after spawning but before the first wave at about 0.5 s, so a walker that copied the
    // rotation would be noticed.
    base.transform().SetRotation(EulerDegrees({0.0f, 90.0f, 0.0f}));
    ASSERT_TRUE(RunUntil([&] { return !LiveWalkers().empty(); }, 1.0f));
    WalkableEnemy& first = *LiveWalkers()[0];
    EXPECT_EQ(first.transform().Position(), Vec3(-10.0f, 0.0f, 0.0f));
    EXPECT_EQ(first.transform().Rotation(), kIdentity) << "not the base's rotation";
    // Held through a Ref because the walker may be gone while the frames run; the condition asks
    // for it before using it.
    const Ref<GameObject> walker(&first.gameObject());
    ASSERT_TRUE(RunUntil(
        [&] { return walker && glm::distance(walker->transform().Position(), Vec3(10, 0, 0)) < 2.6f; },
        10.0f));
}

TEST_F(EnemyBaseTest, NoWavesWhileTheHeadquartersIsLostAndADueWaveComesAtOnceAfterTheRecovery) {
    EnemyBase& base = SpawnEnemyBase("base", {0, 0, 0}, {Part(walkerA, 1, 0, 1, 1)}, nullptr, nullptr);
    RunFor(1.01f);
    EXPECT_EQ(TakeSpawned(), (std::map<std::string, int>{{"A", 1}}));
    vault->LosePlayerBase();
    RunFor(3.0f);
    // The loss stops the waves without destroying the base.
    EXPECT_TRUE(TakeSpawned().empty());
    EXPECT_TRUE(base.IsBaseAlive());
    vault->RecoveryPlayerBase();
    Frame();
    // About three waves were missed during the loss, but only one comes: they do not pile up.
    EXPECT_EQ(TakeSpawned(), (std::map<std::string, int>{{"A", 1}}));
}

/// "Level 3" holds the base "north" and its boss; each load builds them afresh with the same settings store.
class EnemyBaseRestartTest : public EnemyBaseTest {
protected:
    void SetUp() override {
        EnemyBaseTest::SetUp();
        world().RegisterScene("Level 3", [this] {
            // Clears the rig of the previous load before a new boss is spawned. The boss has to
            // exist before the base, which is given a pointer to it.
            boss.reset();
            boss.emplace(SpawnEnemy<Enemy>({2.0f, 0.0f, 0.0f}, [&](Enemy& e) {
                SetField(e, "loots", std::vector<DropCount>{{crystal, 1}});
                SetField(e, "visionDistance", 0.0f);
            }));
            base = &SpawnEnemyBase("north", {0, 0, 0}, {Part(walkerA, 1, 0, 1, 1)}, nullptr, &boss->enemy,
                                   {{wood, 2}, {stone, 1}});
        });
    }
    // The frame after the load lets the base and its boss start.
    void LoadLevel() {
        ASSERT_TRUE(world().LoadSceneNow("Level 3"));
        Frame();
    }

    std::optional<EnemyRig<Enemy>> boss;
    // Points at the base of the latest load and must not be used once that base has been removed.
    // Tests keep a Ref for such checks.
    EnemyBase* base = nullptr;
};

TEST_F(EnemyBaseRestartTest, KillingTheBossDestroysTheBaseForGoodAndItStaysDestroyedAfterARestart) {
    // An entry from another base shows that the kill adds to the list and does not replace it.
    SaveDataManager::SetDestroyedEnemyBases({"south"});
    LoadLevel();
    RunFor(1.0f);
    // Clears away what the first second has spawned, so the empty result after the kill speaks for
    // itself.
    TakeSpawned();
    const Ref<GameObject> baseObject(&base->gameObject());

    boss->enemy.AddDamage(30.0f);
    // Read with no frame in between: the base falls within the call that kills the boss, and by
    // then it is also in the save.
    EXPECT_FALSE(base->IsBaseAlive()) << "destroyed inside the boss's death";
    EXPECT_THAT(SaveDataManager::DestroyedEnemyBases(), ElementsAre("south", "north"));
    EXPECT_EQ(HapticCalls(RecordingHaptics::Kind::Pop), 1);
    // Two wood, one stone and one crystal.
    EXPECT_EQ(LooseDrops().size(), 4u) << "the base's wood and stone and the boss's crystal";
    RunFor(0.4f);
    // At 0.4 s the base is still there but visibly smaller; the next 0.12 s carry it past the half
    // second.
    ASSERT_TRUE(baseObject);
    EXPECT_LT(baseObject->transform().LocalScale().x, 0.8f);
    RunFor(0.12f);
    EXPECT_FALSE(baseObject) << "shrunk away in 0.5 s";
    RunFor(3.0f);
    EXPECT_TRUE(TakeSpawned().empty());

    // The app starts again on the same save.
    for (Drop* drop : LooseDrops()) Destroy(drop->gameObject());
    // Loaded directly and not through LoadLevel, whose extra frame would already remove the base
    // before a Ref to it could be taken.
    ASSERT_TRUE(world().LoadSceneNow("Level 3"));
    const Ref<GameObject> bossObject(&boss->enemy.gameObject());
    const Ref<GameObject> restoredBase(&base->gameObject());
    Frame();
    EXPECT_FALSE(restoredBase) << "removed at start";
    // Long enough for several waves at one a second.
    RunFor(3.0f);
    EXPECT_TRUE(TakeSpawned().empty()) << "a destroyed base spawns nothing, not even in its first frame";
    EXPECT_FALSE(bossObject) << "the boss vanished";
    EXPECT_TRUE(LooseDrops().empty()) << "no loot again";
    EXPECT_THAT(SaveDataManager::DestroyedEnemyBases(), ElementsAre("south", "north")) << "not saved again";
    // Still the one Pop from the kill, since the recorder was not cleared: the restart removes the
    // base without another.
    EXPECT_EQ(HapticCalls(RecordingHaptics::Kind::Pop), 1);
}

}  // namespace
}  // namespace sf::test
