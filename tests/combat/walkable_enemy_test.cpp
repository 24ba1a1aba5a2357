// Walking enemies on a real navigation mesh: the remaining path, the walk to the headquarters and its
// strikes, standing to fight the player, slows, and vanishing when the vault hides them.
#include "../game_fixture/combat_scene.h"

#include "combat/path_distance.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sf::test {
namespace {

class WalkableEnemyTest : public CombatSceneTest {
protected:
    void SetUp() override {
        CombatSceneTest::SetUp();
        SpawnCamera();
        SpawnFloor();
    }
    /// A walking enemy at `at` sent to the headquarters, as an enemy base sends it.
    EnemyRig<WalkableEnemy> SendWalker(Vec3 at, PlayerBase& target,
                                       const std::function<void(WalkableEnemy&)>& configure = {}) {
        auto rig = SpawnEnemy<WalkableEnemy>(at, configure);
        // Given after `configure` has run, so the walker sets off with its fields already in
        // place.
        rig.enemy.SetTarget(target);
        return rig;
    }
    static NavMeshAgent& AgentOf(WalkableEnemy& enemy) {
        return *enemy.gameObject().GetComponent<NavMeshAgent>();
    }
};

TEST_F(WalkableEnemyTest, TheRemainingDistanceIsThePathAlongItsCornersAroundAWall) {
    // A wall across the straight way: x in [-1, 1], z in [-6, 6].
    SpawnWall({0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 12.0f});
    HeadquartersRig hq = SpawnHeadquarters({5.0f, 0.0f, 0.0f});
    auto rig = SpawnEnemy<WalkableEnemy>({-5.0f, 0.0f, 0.0f},
                                         [](WalkableEnemy& e) { SetField(e, "visionDistance", 0.0f); });
    EXPECT_EQ(rig.enemy.RemainingDistance(), std::numeric_limits<float>::max()) << "no path yet";
    rig.enemy.SetTarget(hq.base);
    NavMeshAgent& agent = AgentOf(rig.enemy);
    // SetTarget asks for a path but does not wait for it. Until it is ready the distance is -1,
    // which is distinct from the largest float that stands for no path.
    EXPECT_TRUE(agent.PathPending());
    EXPECT_EQ(GetPathRemainingDistance(agent), -1.0f) << "pending";

    ASSERT_TRUE(RunUntil([&] { return agent.HasPath() && !agent.PathPending(); }, 1.0f));
    const std::span<const Vec3> corners = agent.PathCorners();
    // A straight path has two corners, its start and its end; a third shows that it bends.
    ASSERT_GE(corners.size(), 3u) << "round the wall";
    float sum = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) sum += glm::distance(corners[i - 1], corners[i]);
    EXPECT_FLOAT_EQ(rig.enemy.RemainingDistance(), sum);
    // Round the end of the wall, kept an agent radius (0.5) off it: two legs of (3.5, 6.5) and one of 3.
    const float around = 2.0f * std::hypot(3.5f, 6.5f) + 3.0f;
    // 2 * 7.38 + 3 is about 17.8. The tolerance leaves room for corners of the mesh that do not
    // sit exactly an agent radius off the wall.
    EXPECT_NEAR(sum, around, 0.6f);
    EXPECT_GT(sum, 10.0f + 4.0f) << "longer than the straight way";

    RunFor(1.0f);
    // At 3 m/s a second covers up to 3, so asking for 2 leaves a margin for getting up to speed.
    EXPECT_LT(rig.enemy.RemainingDistance(), sum - 2.0f) << "shrinks as it walks";
}

TEST_F(WalkableEnemyTest, ItWalksToTheHeadquartersAndStrikesItEveryAttackDelayWhileInReach) {
    HeadquartersRig hq = SpawnHeadquarters({8.0f, 0.0f, 0.0f});
    auto rig = SendWalker({-8.0f, 0.0f, 0.0f}, hq.base,
                          [](WalkableEnemy& e) { SetField(e, "visionDistance", 0.0f); });
    EXPECT_TRUE(rig.animator.GetBool("IsRun"));
    double firstStrike = -1.0;
    // Going frame by frame lets the distance be read in the very frame in which the hit points
    // first drop. If no strike comes by 10 s, firstStrike stays -1 and the ASSERT_GT below ends
    // the test.
    while (Clock::Now() < 10.0 && firstStrike < 0.0) {
        Frame();
        if (hq.base.CurrentHp() < 100.0f) {
            firstStrike = Clock::Now();
            const float distance =
                glm::distance(rig.enemy.transform().Position(), hq.base.transform().Position());
            EXPECT_LT(distance, 2.5f) << "struck from within distanceToAddDamage";
            EXPECT_GT(distance, 2.3f) << "on its first step into reach";
        }
    }
    // The two start 16 apart and the reach is 2.5, which leaves 13.5 to walk: at 3 m/s no strike
    // can come before 4.5 s.
    ASSERT_GT(firstStrike, 13.5 / 3.0) << "walked the 13.5 m at 3 m/s";
    EXPECT_FLOAT_EQ(hq.base.CurrentHp(), 90.0f);
    // Three more strikes of 10 take 90 to 60. Each may land up to a frame past its second and
    // these delays add up, so 0.1 is allowed for them, too little for a fourth strike.
    RunFor(3.1f);
    EXPECT_FLOAT_EQ(hq.base.CurrentHp(), 60.0f) << "one strike in the first frame past each second";
    EXPECT_LT(glm::distance(rig.enemy.transform().Position(), hq.base.transform().Position()), 2.5f);
}

TEST_F(WalkableEnemyTest, AnEnemyThatSeesThePlayerStandsStillStrikesItAndLeavesTheHeadquartersAlone) {
    HeadquartersRig hq = SpawnHeadquarters({0.0f, 0.0f, 0.0f});
    PlayerRig player = SpawnPlayer({0.0f, 0.0f, 2.0f}, [](PlayerMoveController& p) {
        SetField(p, "collectDistance", 0.1f);  // the player does not swing back
    });
    // Within reach of the headquarters (2.5) and of the player (1.5) at once.
    auto rig = SendWalker({1.0f, 0.0f, 1.5f}, hq.base);
    // The enemy stands about 1.8 from the headquarters and 1.1 from the player, so distance rules
    // out neither; what is struck depends on which target it holds.
    RunFor(0.2f);
    EXPECT_TRUE(rig.enemy.IsPlayerTarget());
    const Vec3 standing = rig.enemy.transform().Position();
    RunFor(3.0f);
    EXPECT_LT(glm::distance(rig.enemy.transform().Position(), standing), 0.3f) << "stands to fight";
    EXPECT_FLOAT_EQ(hq.base.CurrentHp(), 100.0f);
    // A bound and not an exact value, since the number of strikes depends on when the first one
    // fell.
    EXPECT_LE(player.controller.CurrentHp(), 80.0f);

    // The player leaves: the enemy goes back to the headquarters, and the shared timer lets it strike at
    // once.
    player.controller.transform().SetPosition({0.0f, 0.0f, 12.0f});
    // The limit is one attack delay of a second plus some slack. The enemy has hardly moved, so it
    // is still within reach and needs no walk before it strikes.
    ASSERT_TRUE(RunUntil([&] { return hq.base.CurrentHp() < 100.0f; }, 1.1f));
    EXPECT_FALSE(rig.enemy.IsPlayerTarget());
}

TEST_F(WalkableEnemyTest, ASlowSlowsTheAgentAndASecondReplacesIt) {
    HeadquartersRig hq = SpawnHeadquarters({15.0f, 0.0f, 0.0f});
    auto rig = SendWalker({-15.0f, 0.0f, 0.0f}, hq.base);
    NavMeshAgent& agent = AgentOf(rig.enemy);
    ParticleSystem& slowed = *rig.enemy.gameObject().GetComponentInChildren<ParticleSystem>();
    // Lets the agent get up to full speed, so that the lower velocity measured later is due to the
    // slow.
    RunFor(1.0f);
    EXPECT_FLOAT_EQ(agent.speed, 3.0f);
    EXPECT_FALSE(rig.enemy.IsSlowed());

    rig.enemy.SetSlowTime(1.0f, 0.5f);
    EXPECT_TRUE(slowed.IsPlaying());
    EXPECT_TRUE(rig.enemy.IsSlowed());
    RunFor(0.5f);
    EXPECT_FLOAT_EQ(agent.speed, 1.5f);
    EXPECT_NEAR(glm::length(agent.Velocity()), 1.5f, 0.1f) << "walks at the slowed speed";
    rig.enemy.SetSlowTime(0.4f, 0.25f);  // replaced, not added to
    RunFor(0.1f);
    // 0.25 of the full speed of 3. Applied on top of the first slow it would be 0.25 * 1.5 =
    // 0.375.
    EXPECT_FLOAT_EQ(agent.speed, 0.75f);
    // Now 0.42 s into the second slow of 0.4 s. The first had 0.5 s left when it was replaced, so
    // if it still counted the walker would be slowed here.
    RunFor(0.32f);
    EXPECT_FALSE(rig.enemy.IsSlowed());
    // IsSlowed is already false by now; the agent's speed and the effect are checked after one
    // more frame, which gives the enemy an update to put them back.
    Frame();
    EXPECT_FLOAT_EQ(agent.speed, 3.0f);
    EXPECT_FALSE(slowed.IsPlaying());
}

TEST_F(WalkableEnemyTest, HidingAllWalkingEnemiesKillsThemWithoutLootAndLeavesOtherEnemies) {
    HeadquartersRig hq = SpawnHeadquarters({10.0f, 0.0f, 0.0f});
    // Given to all three enemies, so that finding no drops at the end means the loot was withheld
    // and not that there was none.
    const std::vector<DropCount> loot{{wood, 3}};
    auto first =
        SendWalker({-5.0f, 0.0f, 0.0f}, hq.base, [&](WalkableEnemy& e) { SetField(e, "loots", loot); });
    auto second =
        SendWalker({-5.0f, 0.0f, 4.0f}, hq.base, [&](WalkableEnemy& e) { SetField(e, "loots", loot); });
    auto guard = SpawnEnemy<Enemy>({0.0f, 0.0f, -8.0f}, [&](Enemy& e) { SetField(e, "loots", loot); });
    RunFor(0.2f);
    int deaths = 0;
    struct Listener {
        int* deaths;
        void OnDead(Enemy&) { ++*deaths; }
    } listener{&deaths};
    first.enemy.OnDead.AddListener<&Listener::OnDead>(&listener);
    second.enemy.OnDead.AddListener<&Listener::OnDead>(&listener);

    vault->HideAllWalkableEnemies();
    // Checked before another frame runs, so OnDead has to be raised within the call itself.
    EXPECT_EQ(deaths, 2);
    // The walkers are not expected to be gone at once, so the scene gets 0.4 s before walkers and
    // drops are looked for.
    RunFor(0.4f);
    EXPECT_TRUE(LiveWalkers().empty());
    EXPECT_TRUE(LooseDrops().empty());
    EXPECT_FALSE(guard.enemy.gameObject().IsDestroyRequested());
}

TEST_F(WalkableEnemyTest, LosingTheHeadquartersMakesWalkersVanishWithoutLootAndStillEnemiesIdle) {
    HeadquartersRig hq = SpawnHeadquarters({6.0f, 0.0f, 0.0f}, 25.0f);
    auto walker = SendWalker({0.0f, 0.0f, 0.0f}, hq.base, [&](WalkableEnemy& e) {
        SetField(e, "loots", std::vector<DropCount>{{wood, 2}});
        SetField(e, "damage", 25.0f);
        SetField(e, "visionDistance", 0.0f);
    });
    auto guard = SpawnEnemy<Enemy>({-6.0f, 0.0f, 0.0f});
    // The walker has 6 - 2.5 = 3.5 to go before it is in reach, a little over a second at 3 m/s,
    // so 5 s is ample.
    ASSERT_TRUE(RunUntil([&] { return !vault->IsPlayerBaseAlive(); }, 5.0f))
        << "one strike of 25 takes all 25";
    EXPECT_TRUE(hq.ruin.ActiveSelf());
    EXPECT_FALSE(hq.alive.ActiveSelf());
    EXPECT_FALSE(guard.collider.Enabled());
    // Taken while the walker still exists. A Ref can be tested after the object is destroyed,
    // whereas the plain reference in the rig must not be used from then on.
    const Ref<GameObject> walkerObject(&walker.enemy.gameObject());
    RunFor(0.4f);
    EXPECT_FALSE(walkerObject) << "vanished";
    EXPECT_TRUE(LooseDrops().empty());
    // One call in all: the loss is reported once and not again in the 0.4 s that follow. Being an
    // ASSERT, it also guards the access to calls[0].
    ASSERT_EQ(progression.calls.size(), 1u);
    EXPECT_EQ(progression.calls[0].text, "lose_base");
}

}  // namespace
}  // namespace sf::test
