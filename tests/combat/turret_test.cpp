// Turret fire in real scenes on a real navigation mesh: the target is the walking enemy in range with the
// shortest remaining path, held until it leaves the range; heads turn toward it; shots keep their period.
#include "tower_scene.h"

#include "combat/path_distance.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>

namespace sf::test {
namespace {

// What RemainingDistance gives for a walker without a path. As the largest float it cannot win a
// search for the shortest one.
constexpr float kNoPath = std::numeric_limits<float>::max();

class TurretTest : public TowerSceneTest {
protected:
    void SetUp() override {
        TowerSceneTest::SetUp();
        SpawnFloor();
        headquarters = &SpawnHeadquarters({0.0f, 0.0f, 12.0f}).base;
    }
    /// Runs until every walker has planned its path to the headquarters.
    void WaitForPaths(std::initializer_list<WalkableEnemy*> walkers) {
        // Two values mean "not ready": a negative distance while a path is pending, and kNoPath
        // before there is one. The tests compare distances, so both must be gone before a turret
        // is spawned.
        ASSERT_TRUE(RunUntil(
            [&] {
                for (WalkableEnemy* w : walkers)
                    if (w->RemainingDistance() < 0.0f || w->RemainingDistance() == kNoPath) return false;
                return true;
            },
            2.0f));
    }
    /// The clock of every frame in which a new bullet appeared, over `seconds`.
    std::vector<double> ShotTimes(float seconds) {
        std::vector<double> times;
        // Bullets already in the scene are marked first, so that only later ones are timed. Ids
        // are kept because a pointer to a destroyed bullet could come to match a new one.
        std::vector<ObjectId> seen;
        for (Bullet* bullet : FindObjectsOfType<Bullet>()) seen.push_back(bullet->objectId());
        RunUntil(
            [&] {
                for (Bullet* bullet : FindObjectsOfType<Bullet>()) {
                    if (std::find(seen.begin(), seen.end(), bullet->objectId()) != seen.end()) continue;
                    seen.push_back(bullet->objectId());
                    times.push_back(Clock::Now());
                }
                // Never satisfied on purpose: RunUntil then goes on for the full time and the
                // lambda acts as a hook run between frames.
                return false;
            },
            seconds);
        return times;
    }

    PlayerBase* headquarters = nullptr;
};

TEST_F(TurretTest, TakesTheWalkerWithTheShortestRemainingPathNotTheNearestOne) {
    // A wall north of `blocked` sends it the long way round; `open` is farther from the turret but has the
    // shorter walk. A walker without a path and a plain enemy stand nearer still.
    SpawnWall({-4.5f, 0.0f, 6.0f}, {15.0f, 2.0f, 0.5f});
    // The wall spans x from -12 to 3, so this walker has to go round the end at x = 3: roughly 15
    // of path against roughly 12 for `open`. With speed 0 both keep those distances while the
    // turret chooses.
    WalkableEnemy& blocked = SpawnWalker({-4.0f, 0.0f, 4.0f}, *headquarters, 0.0f);
    WalkableEnemy& open = SpawnWalker({6.0f, 0.0f, 2.0f}, *headquarters, 0.0f);
    WalkableEnemy& pathless = SpawnEnemy<WalkableEnemy>({1.0f, 0.0f, 1.0f}).enemy;
    SpawnEnemy<Enemy>({-1.0f, 0.0f, 1.0f});
    WaitForPaths({&blocked, &open});
    ASSERT_LT(open.RemainingDistance(), blocked.RemainingDistance());
    EXPECT_EQ(pathless.RemainingDistance(), kNoPath);

    TurretRig rig = SpawnTurret({0.0f, 0.0f, 0.0f}, 10.0f, 0.2f);
    // In a straight line `blocked` is about 5.7 away and `open` about 6.3, both inside the radius
    // of 10, so a turret choosing by nearness would take the wrong one.
    ASSERT_LT(glm::distance(rig.turret.transform().Position(), blocked.transform().Position()),
              glm::distance(rig.turret.transform().Position(), open.transform().Position()));
    ASSERT_TRUE(RunUntil([&] { return rig.turret.Target() != nullptr; }, 1.0f));
    EXPECT_EQ(rig.turret.Target(), &open);
    ASSERT_TRUE(RunUntil([&] { return !LiveBullets().empty(); }, 1.0f));
    for (Bullet* bullet : LiveBullets()) EXPECT_EQ(bullet->Target(), &open);
}

/// Runs the turret's own query in every physics tick, just before the turrets do, and keeps the walking enemy
/// it returned first.
struct QueryProbe : Component {
    static constexpr int kExecutionOrder = -1000;
    void PhysicsTick(float /*stepSeconds*/) override {
        std::array<Collider*, 10> found{};
        // Cleared in each tick so that an earlier result cannot pass for this one when the query
        // finds nothing.
        first = nullptr;
        if (Physics::OverlapSphere(transform().Position(), radius, found, LayerMask::FromNames({"Enemy"})) >
            0)
            first = found[0]->gameObject().GetComponent<WalkableEnemy>();
    }
    float radius = 0.0f;
    WalkableEnemy* first = nullptr;
};

TEST_F(TurretTest, EqualRemainingPathsGoToTheWalkerTheQueryReturnsFirst) {
    WalkableEnemy& left = SpawnWalker({-3.0f, 0.0f, 2.0f}, *headquarters, 0.0f);
    WalkableEnemy& right = SpawnWalker({3.0f, 0.0f, 2.0f}, *headquarters, 0.0f);
    WaitForPaths({&left, &right});
    // Exact equality is needed: with the slightest difference the shorter path would decide, and
    // the tie would go untested.
    ASSERT_EQ(left.RemainingDistance(), right.RemainingDistance()) << "mirror images on an open floor";

    TurretRig rig = SpawnTurret({0.0f, 0.0f, 0.0f}, 6.0f, 0.2f);
    // Placed on the turret's own object and given the turret's radius, so that both queries cover
    // the same sphere.
    QueryProbe& probe = rig.turret.gameObject().AddComponent<QueryProbe>();
    probe.radius = 6.0f;
    ASSERT_TRUE(RunUntil([&] { return rig.turret.Target() != nullptr; }, 1.0f));
    ASSERT_NE(probe.first, nullptr);
    EXPECT_EQ(rig.turret.Target(), probe.first);
}

TEST_F(TurretTest, ATargetIsFiredAtFromTheNextTickEveryPeriodWhileTheHeadsTurnAndNeverTilt) {
    WalkableEnemy& walker = SpawnWalker({4.0f, 0.0f, 3.0f}, *headquarters, 0.0f);
    WaitForPaths({&walker});
    // At half a unit a second no bullet covers the more than four units to the walker during the
    // test, so the walker stays unhurt and the shots stay in the scene to be counted.
    Bullet& slow = MakeBulletTemplate("Slow Flyer", 0.5f);
    TurretRig rig = SpawnTurret({0.0f, 0.0f, 0.0f}, 10.0f, 0.3f, &slow);

    ASSERT_TRUE(RunUntil([&] { return rig.turret.Target() != nullptr; }, 1.0f));
    EXPECT_TRUE(LiveBullets().empty()) << "picked in this tick, fired at from the next";
    const Quat before = rig.head.transform().Rotation();
    const Vec3 head = rig.head.transform().Position();
    const Vec3 aim = walker.transform().Position();
    ASSERT_GT(head.y - aim.y, 1.0f) << "the head is above the walker";
    Frame();
    ASSERT_EQ(LiveBullets().size(), 1u);
    // One step of the turn: from the old rotation, 5.0 (the head speed set by ArmTurret) times
    // kStep of the way toward the walker. The direction has y = 0, so the height of the head above
    // the walker adds no tilt.
    const Quat expected =
        Nlerp(before, LookRotation({aim.x - head.x, 0.0f, aim.z - head.z}, kUp), 5.0f * kStep);
    EXPECT_LT(AngleDegrees(rig.head.transform().Rotation(), expected), 0.01f);
    const float kickback = rig.tower.FireKickback();
    EXPECT_GT(kickback, 0.9f);
    Frame();
    EXPECT_LT(rig.tower.FireKickback(), kickback);

    const std::vector<double> shots = ShotTimes(2.0f);
    // 2.0 / 0.3 is about 6.7, so at least six shots fall in the window wherever it starts within a
    // period.
    ASSERT_GE(shots.size(), 6u);
    for (std::size_t i = 1; i < shots.size(); ++i) {
        // Shots are seen frame by frame, so a gap may run up to one frame over the period but not
        // under it; 1e-6 absorbs rounding.
        EXPECT_GE(shots[i] - shots[i - 1], 0.3 - 1e-6) << "shot " << i;
        EXPECT_LE(shots[i] - shots[i - 1], 0.3 + kFrame + 1e-6) << "shot " << i;
    }
    const Vec3 forward = rig.head.transform().Forward();
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
    const Vec3 flat = glm::normalize(Vec3{aim.x - head.x, 0.0f, aim.z - head.z});
    EXPECT_GT(glm::dot(forward, flat), 0.9999f) << "turned all the way by now";
}

TEST_F(TurretTest, RotateToTargetWithoutLerpSnaps) {
    TurretRig rig = SpawnTurret({0.0f, 0.0f, 0.0f}, 10.0f, 0.3f);
    // The head is at (0, 2, 0), so this point lies 5 to the side and 5 above it, yet the expected
    // direction is plain -x: height is dropped here too. No frame runs in between, so the call
    // alone must do the whole turn.
    rig.tower.RotateToTarget({-5.0f, 7.0f, 0.0f}, false);
    EXPECT_LT(AngleDegrees(rig.head.transform().Rotation(), LookRotation({-1.0f, 0.0f, 0.0f}, kUp)), 0.01f);
}

TEST_F(TurretTest, AWalkerWhoseCentreIsExactlyAtTheRangeIsNeverFiredAt) {
    constexpr float kRadius = 5.0f;
    WalkableEnemy& edge = SpawnWalker({kRadius, 0.0f, 0.0f}, *headquarters, 0.0f);
    WaitForPaths({&edge});
    const Vec3 at = edge.transform().Position();
    ASSERT_EQ(at.x, kRadius);

    // Bullets this slow stay by the muzzle they left: x < 5 came from the turret at the range's edge.
    Bullet& slow = MakeBulletTemplate("Slow Flyer", 0.5f);
    // Sharing the walker's y and z leaves x as the whole distance: exactly 5 for this turret and
    // 9.99 - 5 = 4.99 for the next. The second one is the control, showing that the walker can be
    // shot at all when just inside the range.
    SpawnTurret({0.0f, at.y, at.z}, kRadius, 0.1f, &slow);
    SpawnTurret({2.0f * kRadius - 0.01f, at.y, at.z}, kRadius, 0.1f, &slow);
    RunFor(1.0f);
    int fromEdge = 0;
    int fromInside = 0;
    for (Bullet* bullet : FindObjectsOfType<Bullet>())
        ++(bullet->transform().Position().x < kRadius ? fromEdge : fromInside);
    EXPECT_EQ(fromEdge, 0);
    EXPECT_GT(fromInside, 0);
}

TEST_F(TurretTest, ATargetOutOfRangeIsDroppedAndAnotherTakenInTheSameTickWhenTheTimerAllows) {
    WalkableEnemy& first = SpawnWalker({2.0f, 0.0f, 0.0f}, *headquarters, 0.0f);
    WalkableEnemy& second = SpawnWalker({-12.0f, 0.0f, 0.0f}, *headquarters, 0.0f);
    WaitForPaths({&first, &second});
    constexpr double kRate = 0.5;
    TurretRig rig = SpawnTurret({0.0f, 0.0f, 0.0f}, 4.0f, static_cast<float>(kRate));
    ASSERT_TRUE(RunUntil([&] { return !LiveBullets().empty(); }, 2.0f));
    ASSERT_EQ(rig.turret.Target(), &first);
    const double shot = Clock::Now();

    // The next tick would fire again: the timer allows a search in it.
    while (Clock::Now() + kFrame <= shot + kRate) Frame();
    // Swaps the two walkers: `first` goes from 2 to 12 away and `second` from 12 to 2, with a
    // range of 4. The single frame that follows must therefore both drop the one and pick the
    // other.
    rig.turret.transform().SetPosition({-10.0f, 0.0f, 0.0f});
    Frame();
    EXPECT_EQ(rig.turret.Target(), &second);
}

TEST_F(TurretTest, AfterAShotNoNewTargetIsSoughtUntilThePeriodHasPassedEvenIfTheTargetDies) {
    WalkableEnemy& first = SpawnWalker({2.0f, 0.0f, 3.0f}, *headquarters, 0.0f);
    WalkableEnemy& second = SpawnWalker({-3.0f, 0.0f, 0.0f}, *headquarters, 0.0f);
    WaitForPaths({&first, &second});
    // Makes `first` the one shot at: its path is about 9.2 long, against about 12.4 for `second`.
    ASSERT_LT(first.RemainingDistance(), second.RemainingDistance());
    TurretRig rig = SpawnTurret({0.0f, 0.0f, 0.0f}, 8.0f, 1.0f);
    ASSERT_TRUE(RunUntil([&] { return !LiveBullets().empty(); }, 2.0f));
    const double shot = Clock::Now();
    // Far more than the walker's 30 hit points. `second` is already in range, 3 away with a radius
    // of 8, so the firing period is all that holds the turret back.
    first.AddDamage(1000.0f);
    ASSERT_TRUE(RunUntil([&] { return rig.turret.Target() != nullptr; }, 2.0f));
    EXPECT_EQ(rig.turret.Target(), &second);
    EXPECT_GE(Clock::Now(), shot + 1.0 - 1e-6);
    EXPECT_LE(Clock::Now(), shot + 1.0 + kFrame + 1e-6);
}

TEST_F(TurretTest, WithIgnoreSlowedASlowedTargetIsDroppedAndSlowedWalkersArePassedOver) {
    WalkableEnemy& first = SpawnWalker({2.0f, 0.0f, 3.0f}, *headquarters, 0.0f);
    WalkableEnemy& second = SpawnWalker({-3.0f, 0.0f, 0.0f}, *headquarters, 0.0f);
    WaitForPaths({&first, &second});
    TurretRig rig = SpawnTurret({0.0f, 0.0f, 0.0f}, 8.0f, 0.2f, nullptr,
                                [](GunTower& turret) { SetField(turret, "isIgnoreSlowed", true); });
    ASSERT_TRUE(RunUntil([&] { return rig.turret.Target() != nullptr; }, 1.0f));
    ASSERT_EQ(rig.turret.Target(), &first);

    // Five seconds outlast the frames below, so `first` is still slowed when the search runs. The
    // slow also comes before the first shot, which follows the pick by a tick, so no firing period
    // delays that search.
    first.SetSlowTime(5.0f, 0.5f);
    Frame();
    EXPECT_EQ(rig.turret.Target(), nullptr) << "dropped; no search in the tick that dropped it";
    Frame();
    EXPECT_EQ(rig.turret.Target(), &second) << "the slowed walker with the shorter path is passed over";
}

}  // namespace
}  // namespace sf::test
