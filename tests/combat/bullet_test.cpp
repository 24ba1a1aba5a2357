// Bullets in flight and on hitting: homing on the authored arc, the strict hit distance, the hit and its
// effect, splash on the "Enemy" layer, slowing, and a target that dies before the bullet arrives.
#include "tower_scene.h"

#include "combat/range_bullet.h"
#include "combat/slow_bullet.h"
#include "platform/navigation.h"

#include <gtest/gtest.h>

namespace sf::test {
namespace {

// Fixture for firing bullets by hand, with no tower involved. Templates and spawners come from
// TowerSceneTest, and each test places the bullet and its target itself to control the distance.
class BulletTest : public TowerSceneTest {
protected:
    // Makes a plain Enemy, which stays where it is put, so distances can be worked out beforehand.
    // Tests of moving targets use a WalkableEnemy instead.
    Enemy& StandingEnemy(Vec3 at, float hp = 30.0f) {
        return SpawnEnemy<Enemy>(at, [hp](Enemy& enemy) { SetField(enemy, "hp", hp); }).enemy;
    }
    // Copies the pattern and aims the copy. The returned reference is good only while the bullet
    // lives, so tests that look at it after a hit keep a Ref to its object.
    template <class T = Bullet>
    T& Fire(T& pattern, Vec3 from, Enemy& target, float damage = 10.0f) {
        T& bullet = Instantiate(pattern, from, kIdentity);
        bullet.SetTarget(target, damage);
        return bullet;
    }
};

TEST_F(BulletTest, FliesStraightAtItsTargetAndHitsInTheFirstFrameThatStartsCloserThanTheHitDistance) {
    Enemy& target = StandingEnemy({0.0f, 0.0f, 5.0f});
    Frame();  // the enemy starts
    Bullet& bullet = Fire(*plainBullet, {0.0f, 0.0f, -5.0f}, target);
    // Turns false once the object is destroyed, so it can be asked after the hit, when `bullet` no
    // longer may.
    const Ref<GameObject> flying(&bullet.gameObject());

    Frame();
    EXPECT_NEAR(bullet.transform().Position().z, -4.8f, 1e-5f) << "10 units a second, 0.02 s";
    EXPECT_NEAR(bullet.transform().Position().y, 0.0f, 1e-6f);
    EXPECT_GT(glm::dot(bullet.transform().Forward(), kForward), 0.9999f);

    // 0.2 a frame from -4.8: 48 frames later it is 0.2 short, still flying; the next frame hits.
    for (int i = 0; i < 48; ++i) Frame();
    // 48 frames of 0.2 cover 9.6, from -4.8 to 4.8, which leaves 0.2 to the target at 5.
    EXPECT_NEAR(target.transform().Position().z - bullet.transform().Position().z, 0.2f, 1e-4f);
    EXPECT_EQ(target.CurrentHp(), 30.0f);
    EXPECT_EQ(HitEffects(), 0);
    // Taken before the hitting frame, because the bullet is gone after it. The effect must appear
    // at this very spot, so the bullet does not move on in the frame it hits.
    const Vec3 hitAt = bullet.transform().Position();
    Frame();
    EXPECT_EQ(target.CurrentHp(), 20.0f);
    EXPECT_FALSE(flying) << "removed at the end of the frame of its hit";
    ASSERT_EQ(HitEffects(), 1);
    for (ParticleSystem* effect : FindObjectsOfType<ParticleSystem>()) {
        if (effect->gameObject().Name() != "Hit") continue;
        EXPECT_NEAR(glm::distance(effect->transform().Position(), hitAt), 0.0f, 1e-5f);
        EXPECT_LT(AngleDegrees(effect->transform().Rotation(), kIdentity), 0.01f);
    }
    RunFor(0.5f);
    EXPECT_EQ(HitEffects(), 0) << "the effect goes after its duration";
    EXPECT_EQ(target.ShotsInFlight(), 0u) << "the bullet's teardown took it off its target's list";
}

// The start is 5.0 - 4.5 = 0.5 away, equal to the hit distance and exact in floats. The first
// frame therefore only moves the bullet 0.2 closer, and the second starts at 0.3 and hits.
TEST_F(BulletTest, ABulletExactlyAtTheHitDistanceDoesNotHitYet) {
    Bullet& close = MakeBulletTemplate("Close", 10.0f, 0.5f);
    Enemy& target = StandingEnemy({0.0f, 0.0f, 5.0f});
    Frame();
    Fire(close, {0.0f, 0.0f, 4.5f}, target);
    Frame();
    EXPECT_EQ(target.CurrentHp(), 30.0f);
    Frame();
    EXPECT_EQ(target.CurrentHp(), 20.0f);
}

TEST_F(BulletTest, TheArcAddsItsValuePerFrameSoTheHeightGainedDependsOnTheFrameRate) {
    Bullet& lobbed =
        MakeBulletTemplate("Lobbed", 1.0f, 0.3f, AnimationCurve({{0.0f, 0.05f}, {10.0f, 0.05f}}));
    // 500 units off at 1 unit a second, so no bullet arrives while the heights are measured.
    Enemy& far = StandingEnemy({0.0f, 0.0f, 500.0f});
    Frame();
    Bullet& bullet = Fire(lobbed, {0.0f, 0.0f, 0.0f}, far);
    RunFor(0.2f, 0.02f);
    EXPECT_NEAR(bullet.transform().Position().y, 10 * 0.05f, 1e-3f) << "ten frames";
    // Frames twice as long give half as many in the same time: 5 x 0.05 adds 0.25, for 0.75 in
    // all. A rise tied to time would have reached 1.0.
    RunFor(0.2f, 0.04f);
    EXPECT_NEAR(bullet.transform().Position().y, 15 * 0.05f, 1e-3f) << "five more frames in the same time";

    // This curve returns its own time. After one frame of 0.04 s the height is 0.04, so the flight
    // time is advanced before the curve is read, and it counts from this bullet's own start, not
    // from the earlier one's.
    const AnimationCurve linear({{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}});
    Bullet& rising = MakeBulletTemplate("Rising", 1.0f, 0.3f, linear);
    Bullet& second = Fire(rising, {3.0f, 0.0f, 0.0f}, far);
    Frame(0.04f);
    EXPECT_NEAR(second.transform().Position().y, 0.04f, 1e-5f) << "the curve read at the flight time";
}

TEST_F(BulletTest, WhenTheFirstOfTwoBulletsKillsTheTargetTheSecondVanishesWithoutAHit) {
    // 10 hp against the default damage of 10, so a single hit kills.
    Enemy& target = StandingEnemy({0.0f, 0.0f, 0.0f}, 10.0f);
    Frame();
    Fire(*plainBullet, {0.0f, 0.0f, -0.5f}, target);
    // Starts 3 units away and is still in flight when the first bullet hits, whereas the one below
    // starts about as near as the first and is due at nearly the same moment.
    const Ref<GameObject> second(&Fire(*plainBullet, {0.0f, 0.0f, -3.0f}, target).gameObject());
    const Ref<GameObject> sameFrame(&Fire(*plainBullet, {0.1f, 0.0f, -0.5f}, target).gameObject());
    ASSERT_TRUE(RunUntil([&] { return HitEffects() > 0; }, 1.0f));
    EXPECT_EQ(HitEffects(), 1) << "a bullet whose target died in the same frame does not hit it";
    EXPECT_FALSE(second);
    EXPECT_FALSE(sameFrame);
}

TEST_F(BulletTest, ASplashDamagesTheTargetOnceAndEveryOtherEnemyInRangeOnceWithTheFullDamage) {
    RangeBullet& splash = MakeBulletTemplate<RangeBullet>("Splash");
    // Within 2 units lie `near` at 1 and the walker at 1.5. `beyond` stands 3 away on the side
    // opposite the shot, so it is out of range from the target and from the bullet alike.
    SetField(splash, "damageRange", 2.0f);
    Enemy& target = StandingEnemy({0.0f, 0.0f, 0.0f});
    Enemy& near = StandingEnemy({1.0f, 0.0f, 0.0f});
    EnemyRig<WalkableEnemy> walker = SpawnEnemy<WalkableEnemy>({-1.5f, 0.0f, 0.0f});
    Enemy& beyond = StandingEnemy({0.0f, 0.0f, -3.0f});
    // Has the right layer and a collider but no Enemy component, so the splash has to pass over it
    // without failing.
    GameObject& crate = CreateObject("Crate on the enemy layer");
    crate.transform().SetPosition({0.0f, 0.0f, 1.0f});
    crate.SetLayer(*Layers::IndexOf("Enemy"));
    crate.AddComponent<BoxCollider>();
    Enemy& otherLayer = StandingEnemy({0.0f, 0.0f, 0.8f});
    otherLayer.gameObject().SetLayer(*Layers::IndexOf("Resource"));
    SpawnFloor();
    Frame();

    Fire(splash, {0.0f, 0.0f, 2.0f}, target, 7.0f);
    ASSERT_TRUE(RunUntil([&] { return target.CurrentHp() < 30.0f; }, 1.0f));
    // 30 - 7 = 23. The target lies inside its own splash, and being hit both directly and by the
    // splash would leave 16.
    EXPECT_EQ(target.CurrentHp(), 23.0f);
    EXPECT_EQ(near.CurrentHp(), 23.0f);
    EXPECT_EQ(walker.enemy.CurrentHp(), 23.0f);
    EXPECT_EQ(beyond.CurrentHp(), 30.0f);
    EXPECT_EQ(otherLayer.CurrentHp(), 30.0f) << "only the \"Enemy\" layer is splashed";
}

TEST_F(BulletTest, ASlowingHitSlowsAWalkerAndAnotherRestartsTheSlowWithItsOwnFactor) {
    SpawnFloor();
    PlayerBase& headquarters = SpawnHeadquarters({0.0f, 0.0f, 15.0f}).base;
    WalkableEnemy& walker = SpawnWalker({0.0f, 0.0f, 0.0f}, headquarters, 3.0f);
    NavMeshAgent& agent = *walker.gameObject().GetComponent<NavMeshAgent>();
    // A plain Enemy, kept for the last shot, which must do its damage although there is no walking
    // speed to slow.
    Enemy& boss = StandingEnemy({6.0f, 0.0f, 0.0f});
    SlowBullet& strong = MakeBulletTemplate<SlowBullet>("Frost", 40.0f);
    SetField(strong, "slowTime", 2.0f);
    SetField(strong, "slowModifier", 0.25f);
    SlowBullet& mild = MakeBulletTemplate<SlowBullet>("Chill", 40.0f);
    SetField(mild, "slowTime", 2.0f);
    SetField(mild, "slowModifier", 0.5f);
    Frame();

    Fire(strong, walker.transform().Position() + Vec3{0.0f, 0.0f, 1.0f}, walker, 5.0f);
    ASSERT_TRUE(RunUntil([&] { return walker.IsSlowed(); }, 0.5f));
    Frame();
    // 3.0 x 0.25 = 0.75.
    EXPECT_FLOAT_EQ(agent.speed, 0.75f);
    EXPECT_EQ(walker.CurrentHp(), 25.0f);

    RunFor(1.5f);
    Fire(mild, walker.transform().Position() + Vec3{0.0f, 0.0f, 1.0f}, walker, 5.0f);
    // Waits for the health to drop, since IsSlowed() is still true from the first shot and would
    // end the wait at once.
    ASSERT_TRUE(RunUntil([&] { return walker.CurrentHp() < 25.0f; }, 0.5f));
    Frame();
    // 3.0 x 0.5 = 1.5, taken from the walker's full speed. Stacked on the first slow it would be
    // 0.375.
    EXPECT_FLOAT_EQ(agent.speed, 1.5f);
    // Now over 3 seconds since the first hit, whose 2 seconds have run out, but only about 1.5
    // since the second. The further 0.6 below passes the second's end as well.
    RunFor(1.5f);
    EXPECT_TRUE(walker.IsSlowed()) << "the slow restarted at its full time instead of running out";
    RunFor(0.6f);
    EXPECT_FALSE(walker.IsSlowed());
    EXPECT_FLOAT_EQ(agent.speed, 3.0f);

    Fire(strong, boss.transform().Position() + Vec3{0.0f, 0.0f, 1.0f}, boss, 5.0f);
    ASSERT_TRUE(RunUntil([&] { return boss.CurrentHp() < 30.0f; }, 0.5f));
    EXPECT_EQ(boss.CurrentHp(), 25.0f) << "an enemy that does not walk is only damaged";
}

TEST_F(BulletTest, ASlowingShotWithoutDamageShowsTheWordSlow) {
    SpawnFloor();
    PlayerBase& headquarters = SpawnHeadquarters({0.0f, 0.0f, 15.0f}).base;
    WalkableEnemy& walker = SpawnWalker({0.0f, 0.0f, 0.0f}, headquarters, 3.0f);
    SlowBullet& frost = MakeBulletTemplate<SlowBullet>("Frost", 40.0f);
    Frame();
    Fire(frost, walker.transform().Position() + Vec3{0.0f, 0.0f, 1.0f}, walker, 0.0f);
    ASSERT_TRUE(RunUntil([&] { return walker.IsSlowed(); }, 0.5f));
    std::vector<std::string> labels;
    for (DamageEffect* number : FindObjectsOfType<DamageEffect>())
        if (number->GetText()) labels.push_back(number->GetText()->text);
    // Comparing the whole list also rules out a "0" shown beside the word.
    EXPECT_EQ(labels, std::vector<std::string>{"slow"});
    EXPECT_EQ(walker.CurrentHp(), 30.0f);
}

// Goes through the ways a bullet can lose its target, one after another in the same scene. The
// targets stand apart, and no part may leave a hit effect, since the later checks count them all.
TEST_F(BulletTest, ABulletWhoseTargetDiesInFlightVanishesWithoutEffectAndStaysIdleWithoutOne) {
    Enemy& target = StandingEnemy({0.0f, 0.0f, 5.0f});
    Frame();
    const Ref<GameObject> flying(&Fire(*plainBullet, {0.0f, 0.0f, -5.0f}, target).gameObject());
    // After 0.1 seconds the bullet has covered about 1 of its 10 units, so it is well short of a
    // hit when the target dies.
    RunFor(0.1f);
    target.Kill(false);
    Frame();
    EXPECT_FALSE(flying);
    EXPECT_EQ(HitEffects(), 0);

    // Fired at an enemy that is already vanishing: its death was raised before the bullet listened.
    Enemy& vanishing = StandingEnemy({3.0f, 0.0f, 5.0f});
    Frame();
    vanishing.Kill(false);
    const Ref<GameObject> late(&Fire(*plainBullet, {3.0f, 0.0f, -5.0f}, vanishing).gameObject());
    RunFor(1.0f);
    EXPECT_FALSE(late) << "gone once its target is gone, not hanging in the air";
    EXPECT_EQ(HitEffects(), 0);

    // Removed outright, without a death: the shot must not touch it afterwards (the sanitizer build would
    // catch that) and goes once it finds its target gone.
    Enemy& removed = StandingEnemy({-3.0f, 0.0f, 5.0f});
    Frame();
    const Ref<GameObject> orphan(&Fire(*plainBullet, {-3.0f, 0.0f, -5.0f}, removed).gameObject());
    Destroy(removed.gameObject());
    RunFor(0.1f);
    EXPECT_FALSE(orphan);

    // A copy of an enemy under fire has no shots at it: killing the copy leaves the original's shot flying.
    Enemy& original = StandingEnemy({6.0f, 0.0f, 50.0f});
    Frame();
    const Ref<GameObject> atOriginal(&Fire(*plainBullet, {6.0f, 0.0f, -5.0f}, original).gameObject());
    // Copied while the shot is in the air, so a list of shots carried over by the copy would show
    // up in the counts below.
    Enemy& copy = Instantiate(original, {9.0f, 0.0f, 50.0f}, kIdentity);
    EXPECT_EQ(original.ShotsInFlight(), 1u);
    EXPECT_EQ(copy.ShotsInFlight(), 0u);
    copy.Kill(false);
    Frame();
    EXPECT_TRUE(atOriginal);
    original.Kill(false);
    Frame();
    EXPECT_FALSE(atOriginal);
    EXPECT_EQ(HitEffects(), 0);

    // Never given a target. Unlike a bullet whose target is gone, it must neither move nor vanish.
    Bullet& unarmed = Instantiate(*plainBullet, {1.0f, 2.0f, 3.0f}, kIdentity);
    RunFor(0.2f);
    EXPECT_EQ(unarmed.transform().Position(), Vec3(1.0f, 2.0f, 3.0f));
}

}  // namespace
}  // namespace sf::test
