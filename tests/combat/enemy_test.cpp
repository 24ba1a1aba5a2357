// Enemies in running scenes: hits (number, shake, flash, hit points), death with and without loot, engaging
// the player, the lost headquarters, and the player's swing and weapon contact.
#include "../game_fixture/combat_scene.h"

#include "platform/clock.h"
#include "platform/tween.h"
#include "player/player_collect_resources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace sf::test {
namespace {

using ::testing::ElementsAre;

// Compares with a tolerance, for a colour that a tween has brought back: its last step is
// arithmetic and may miss the target in the last bits. The tests compare the red of a fresh hit
// exactly instead.
void ExpectColor(const Color& actual, const Color& expected) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6f) << "channel " << i;
}

class EnemyTest : public CombatSceneTest {
protected:
    // The camera is kept because the hit points bar and the floating numbers are checked against
    // the direction it looks in.
    void SetUp() override {
        CombatSceneTest::SetUp();
        camera = &SpawnCamera();
    }
    /// The floating numbers alive now.
    static std::vector<DamageEffect*> Numbers() {
        std::vector<DamageEffect*> live;
        // An object may still be found after its removal was requested, so the flag is checked;
        // otherwise a number at the end of its life could be counted as alive.
        for (DamageEffect* number : FindObjectsOfType<DamageEffect>())
            if (!number->gameObject().IsDestroyRequested()) live.push_back(number);
        return live;
    }

    Camera* camera = nullptr;
};

// Follows one hit through its whole life, about 1.1 s. The text drops the fraction of the damage
// but the hit points do not: 12.7 shows "-12" and leaves 30 - 12.7 = 17.3. Zero or negative damage
// shows "slow" instead of a number, and negative damage adds hit points, even beyond the 30 the
// enemy started with.
TEST_F(EnemyTest, AHitShowsItsNumberShakesFlashesAndTakesHitPoints) {
    struct Case {
        float damage;
        const char* text;
        float hpAfter;
    };
    for (const Case c : {Case{12.7f, "-12", 17.3f}, Case{0.0f, "slow", 30.0f}, Case{-3.0f, "slow", 33.0f}}) {
        SCOPED_TRACE(c.text);
        auto rig = SpawnEnemy<Enemy>({2.0f, 0.0f, 3.0f});
        // The first frame has to pass before the hit, so that the enemy has started and hidden its
        // bar.
        Frame();
        EXPECT_FALSE(rig.hpBar.gameObject().ActiveSelf()) << "hidden until the first hit";
        const Vec3 startScale = rig.model.transform().LocalScale();

        rig.enemy.AddDamage(c.damage);
        EXPECT_TRUE(rig.hpBar.gameObject().ActiveSelf());
        // Shown, the bar faces the camera at once, as every step keeps it.
        const Transform& canvas = *rig.hpBar.transform().Parent();
        const Quat shownFacing = canvas.Rotation();
        // A negative dot product means the two look against each other, which is how the canvas
        // turns its face to the viewer.
        EXPECT_LT(glm::dot(canvas.Forward(), camera->transform().Forward()), -0.5f);
        EXPECT_FLOAT_EQ(rig.enemy.CurrentHp(), c.hpAfter);
        // The value is not held to 1: after damage of -3 it is 33 / 30 = 1.1.
        EXPECT_FLOAT_EQ(rig.hpBar.value, c.hpAfter / 30.0f);
        // No frame has run since the hit, so the red must be set by AddDamage itself and not by
        // the first step of the tween.
        EXPECT_EQ(rig.renderer.color, (Color{1.0f, 0.0f, 0.0f, 1.0f}));

        const std::vector<DamageEffect*> numbers = Numbers();
        ASSERT_EQ(numbers.size(), 1u);
        DamageEffect& number = *numbers[0];
        EXPECT_EQ(number.GetText()->text, c.text);
        // The number appears half a metre above the enemy's position.
        EXPECT_NEAR(glm::distance(number.transform().Position(), Vec3(2.0f, 0.5f, 3.0f)), 0.0f, 1e-4f);
        // Turned about the vertical only, facing back toward the camera.
        const Vec3 facing = number.transform().Forward();
        EXPECT_NEAR(facing.y, 0.0f, 1e-4f);
        EXPECT_LT(glm::dot(facing, camera->transform().Forward()), -0.5f);

        Frame();
        // A quaternion and its negative are the same rotation, hence the absolute value; 1 means
        // that the canvas has not turned since it was shown.
        EXPECT_NEAR(std::abs(glm::dot(canvas.Rotation(), shownFacing)), 1.0f, 1e-5f);
        EXPECT_NE(rig.model.transform().LocalScale(), startScale) << "shaking";
        RunFor(0.3f);
        ExpectColor(rig.renderer.color, {0.4f, 0.7f, 0.3f, 1.0f});  // back to its colour in 0.3 s
        RunFor(0.3f);
        EXPECT_EQ(rig.model.transform().LocalScale(), startScale) << "the shake ends at the start scale";
        EXPECT_GT(number.transform().Position().y, 1.2f) << "risen";
        // With InQuart over 1 s the text has lost 0.6^4, about 0.13, after 0.6 s, so alpha is near
        // 0.87. A linear fade would be near 0.4 by now and fail the lower bound below.
        EXPECT_LT(number.GetText()->Alpha(), 0.95f) << "fading, late (InQuart)";
        EXPECT_GT(number.GetText()->Alpha(), 0.7f);
        RunFor(0.5f);
        EXPECT_TRUE(Numbers().empty()) << "destroyed after its 1 s";
        // Each case spawns its enemy at the same spot, so this one is removed, and a frame run to
        // carry that out, before the next case begins.
        Destroy(rig.enemy.gameObject());
        Frame();
    }
}

// The text must hold the exact whole value of the float, also past the range of a 32-bit integer,
// where a plain conversion to int would be undefined. Infinity has no digits and is shown as the
// largest finite float.
TEST_F(EnemyTest, AHitOfAnySizeShowsItsWholeNumber) {
    const struct {
        float damage;
        const char* text;
    } cases[] = {{2147483647.0f, "-2147483648"},  // the nearest float is 2^31
                 {3e9f, "-3000000000"},
                 {1e20f, "-100000002004087734272"},
                 {std::numeric_limits<float>::infinity(), "-340282346638528859811704183484516925440"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto rig = SpawnEnemy<Enemy>({2.0f, 0.0f, 3.0f});
        Frame();
        // Each of these hits is far above the 30 hit points, so the number must appear even though
        // the same call kills the enemy.
        rig.enemy.AddDamage(c.damage);
        const std::vector<DamageEffect*> numbers = Numbers();
        ASSERT_EQ(numbers.size(), 1u);
        EXPECT_EQ(numbers[0]->GetText()->text, c.text);
        RunFor(1.1f);  // the number has gone, and the enemy with it
    }
}

// The second hit lands at 0.2 s, while the colour is still on its way back. At 0.4 s the first
// flash would be over, so a colour still off proves the restart; at 0.52 s the second is over too.
// The end colour must be the enemy's own, not the reddish mix the renderer had when the second hit
// came.
TEST_F(EnemyTest, AFlashDuringAFlashStartsAgainFromRed) {
    auto rig = SpawnEnemy<Enemy>({0.0f, 0.0f, 3.0f});
    Frame();
    rig.enemy.AddDamage(1.0f);
    RunFor(0.2f);
    rig.enemy.AddDamage(1.0f);
    EXPECT_EQ(rig.renderer.color, (Color{1.0f, 0.0f, 0.0f, 1.0f}));
    RunFor(0.2f);
    EXPECT_NE(rig.renderer.color, (Color{0.4f, 0.7f, 0.3f, 1.0f})) << "the second flash runs its full 0.3 s";
    RunFor(0.12f);
    ExpectColor(rig.renderer.color, {0.4f, 0.7f, 0.3f, 1.0f});
}

// Covers the order of a death within one call: the hit points reach 0, listeners hear it while the
// object is not yet marked as complete, then the loot lies on the ground and the removal is
// requested. Further hits and kills in the same frame must change nothing, or loot and rewards
// would be given twice.
TEST_F(EnemyTest, KilledByDamageItDiesOnceIntoEveryLootEntryAndIsRemovedAtOnce) {
    auto rig = SpawnEnemy<Enemy>({1.0f, 0.0f, 2.0f}, [&](Enemy& e) {
        SetField(e, "loots", std::vector<DropCount>{{wood, 2}, {stone, 1}});
    });
    Frame();
    std::vector<float> heard;  // hit points seen by OnDead listeners, and whether the object still stood
    bool standingWhenHeard = false;
    // The listener is bound through a member function pointer, so it needs a named type; a local
    // struct cannot use the test's variables directly and is given pointers to them.
    struct Listener {
        std::vector<float>* heard;
        bool* standing;
        void OnDead(Enemy& enemy) {
            heard->push_back(enemy.CurrentHp());
            *standing = !enemy.IsPreComplete();
        }
    } listener{&heard, &standingWhenHeard};
    rig.enemy.OnDead.AddListener<&Listener::OnDead>(&listener);
    bool tutorialHeard = false;
    struct Tutorial {
        bool* heard;
        void Done() { *heard = true; }
    } tutorial{&tutorialHeard};
    rig.enemy.OnCompleteAction.AddListener<&Tutorial::Done>(&tutorial);

    // Leaves 10 of 30 hit points, so no death may be heard yet.
    rig.enemy.AddDamage(20.0f);
    EXPECT_TRUE(heard.empty());
    rig.enemy.AddDamage(10.0f);  // exactly 0: dead
    rig.enemy.AddDamage(10.0f);  // a second bullet of the same frame
    rig.enemy.Kill(false);
    EXPECT_THAT(heard, ElementsAre(0.0f)) << "OnDead once";
    EXPECT_TRUE(standingWhenHeard) << "raised before the removal";
    EXPECT_TRUE(tutorialHeard);
    EXPECT_TRUE(rig.enemy.IsPreComplete());
    // The loot is there before any frame has run. Two wood and one stone make three single drops;
    // six would mean that a later hit or the Kill had dropped it again.
    const std::vector<Drop*> loot = LooseDrops();
    ASSERT_EQ(loot.size(), 3u);
    int woods = 0;
    for (Drop* drop : loot) {
        EXPECT_EQ(drop->transform().Position(), Vec3(1.0f, 0.0f, 2.0f));
        if (drop->GetDropInfo() == wood) ++woods;
    }
    EXPECT_EQ(woods, 2);
    // The reference turns false once the object is gone. It is taken while the enemy still exists,
    // because rig.enemy may not be touched after the next frame.
    const Ref<GameObject> object(&rig.enemy.gameObject());
    Frame();
    EXPECT_FALSE(object) << "removed at the end of the frame";
}

// Kill(false) on a living enemy still raises OnDead, but leaves no loot although the enemy has
// some, and the object stays for the length of its shrinking instead of going at the end of the
// frame.
TEST_F(EnemyTest, VanishingDropsNoLootShowsItsEffectAndShrinksAwayIn0_3Seconds) {
    auto rig = SpawnEnemy<Enemy>({1.0f, 0.0f, 2.0f}, [&](Enemy& e) {
        SetField(e, "loots", std::vector<DropCount>{{wood, 2}});
    });
    Frame();
    int deaths = 0;
    struct Listener {
        int* deaths;
        void OnDead(Enemy&) { ++*deaths; }
    } listener{&deaths};
    rig.enemy.OnDead.AddListener<&Listener::OnDead>(&listener);
    // Counted before and after, since the scene may hold other particle systems already.
    const std::size_t effectsBefore = FindObjectsOfType<ParticleSystem>().size();
    rig.enemy.Kill(false);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(FindObjectsOfType<ParticleSystem>().size(), effectsBefore + 1) << "the vanish effect";
    const Ref<GameObject> object(&rig.enemy.gameObject());
    // About half of the 0.3 s, so the scale must lie clearly between 1 and 0.
    RunFor(0.16f);
    ASSERT_TRUE(object);
    EXPECT_GT(object->transform().LocalScale().x, 0.05f);
    EXPECT_LT(object->transform().LocalScale().x, 0.95f);
    // The object still exists while it shrinks, so it can be hit; the hit may not count as a
    // second death, nor bring the loot after all.
    rig.enemy.AddDamage(100.0f);  // a bullet still on its way
    EXPECT_EQ(deaths, 1);
    RunFor(0.2f);
    EXPECT_FALSE(object);
    EXPECT_TRUE(LooseDrops().empty());
}

// The enemy starts 180 degrees away from its aim and turns slowly, so that the frames before the
// first strike can be checked one by one.
TEST_F(EnemyTest, AnEnemyTurnedAwayTurnsTowardThePlayerAndStrikesOnlyOnceItFacesIt) {
    // Without recovery the hit points read exactly 90 and 80 after one and two strikes of 10. The
    // short collect distance keeps the player from swinging at the enemy and killing it first.
    PlayerRig player = SpawnPlayer({0.0f, 0.0f, 0.0f}, [](PlayerMoveController& p) {
        SetField(p, "hpRecoverySpeed", 0.0f);
        SetField(p, "collectDistance", 0.1f);
    });
    // One metre in front of the player, looking away from it, turning slowly.
    auto rig = SpawnEnemy<Enemy>({0.0f, 0.0f, 1.0f}, [](Enemy& e) { SetField(e, "rotationSpeed", 1.0f); });
    rig.enemy.transform().SetRotation(LookRotation({0.0f, 0.0f, 1.0f}));
    Frame();
    const Quat aim = LookRotation({0.0f, 0.0f, -1.0f});
    float lastAngle = 180.0f;
    double firstStrike = -1.0;
    // Runs until the first strike, or gives up at 5 s on the clock, which the ASSERT_GT below then
    // reports.
    while (Clock::Now() < 5.0 && firstStrike < 0.0) {
        const float angle = AngleDegrees(rig.enemy.transform().Rotation(), aim);
        Frame();
        EXPECT_LE(AngleDegrees(rig.enemy.transform().Rotation(), aim), angle + 1e-3f)
            << "turns toward the player";
        lastAngle = AngleDegrees(rig.enemy.transform().Rotation(), aim);
        if (player.controller.CurrentHp() < 100.0f)
            firstStrike = Clock::Now();
        else
            EXPECT_GE(lastAngle, 44.0f) << "no strike while turned away by 45 degrees or more";
    }
    EXPECT_TRUE(rig.enemy.IsPlayerTarget());
    ASSERT_GT(firstStrike, 0.0);
    EXPECT_LT(lastAngle, 45.0f);
    EXPECT_FLOAT_EQ(player.controller.CurrentHp(), 90.0f);
    // Facing now: the next strike comes in the first frame past attackDelay.
    RunFor(0.98f);
    // Together with the step of 0.06 s below, this places the second strike between 0.98 s and
    // 1.04 s after the first.
    EXPECT_FLOAT_EQ(player.controller.CurrentHp(), 90.0f);
    RunFor(0.06f);
    EXPECT_FLOAT_EQ(player.controller.CurrentHp(), 80.0f);
}

// Takes the conditions in turn: in vision but out of reach, out of vision, and in reach of a dead
// player. The recovery delay of 100 s keeps the dead player from reviving during the last wait.
TEST_F(EnemyTest, OnlyAPlayerInVisionThatCanMoveIsEngagedAndOnlyWithinReachStruck) {
    PlayerRig player = SpawnPlayer(
        {0.0f, 0.0f, 0.0f}, [](PlayerMoveController& p) { SetField(p, "playerRecoveryDelay", 100.0f); });
    auto rig = SpawnEnemy<Enemy>({0.0f, 0.0f, 3.0f});  // in vision (4), out of reach (1.5)
    RunFor(2.0f);
    EXPECT_TRUE(rig.enemy.IsPlayerTarget());
    EXPECT_GT(glm::dot(rig.enemy.transform().Forward(), Vec3(0.0f, 0.0f, -1.0f)), 0.99f)
        << "faces the player";
    EXPECT_FLOAT_EQ(player.controller.CurrentHp(), 100.0f) << "out of reach";

    rig.enemy.transform().SetPosition({0.0f, 0.0f, 4.5f});
    Frame();
    EXPECT_FALSE(rig.enemy.IsPlayerTarget()) << "out of vision";

    rig.enemy.transform().SetPosition({0.0f, 0.0f, 1.0f});
    player.controller.AddDamage(100.0f);  // dead: cannot move
    // The value after death is remembered, so the check below holds whatever number a dead player
    // is left with.
    const float hp = player.controller.CurrentHp();
    RunFor(2.0f);
    EXPECT_FALSE(rig.enemy.IsPlayerTarget());
    EXPECT_FLOAT_EQ(player.controller.CurrentHp(), hp) << "a dead player is left alone";
}

// At 40 a strike the third one is fatal if nothing is recovered in between: 100, 60, 20, dead.
TEST_F(EnemyTest, EnemyStrikesKillThePlayerWhoRespawnsAtTheStart) {
    PlayerRig player = SpawnPlayer({0.0f, 0.0f, 0.0f});
    auto rig = SpawnEnemy<Enemy>({0.0f, 0.0f, 1.2f}, [](Enemy& e) {
        SetField(e, "damage", 40.0f);
        SetField(e, "hp", 1000.0f);  // outlives the player's swings
    });
    ASSERT_TRUE(RunUntil([&] { return !player.controller.IsCanMove(); }, 5.0f));
    EXPECT_EQ(player.controller.DeathCount(), 1);
    Frame();
    EXPECT_FALSE(rig.enemy.IsPlayerTarget()) << "a dead player is not engaged";
    // The player is moved off the start, otherwise the position check after the respawn would pass
    // without any move back.
    player.controller.transform().SetPosition({3.0f, 0.0f, 3.0f});
    ASSERT_TRUE(RunUntil([&] { return player.controller.IsCanMove(); }, 4.0f));
    EXPECT_EQ(player.controller.transform().Position(), Vec3(0.0f));
    EXPECT_FLOAT_EQ(player.controller.CurrentHp(), 100.0f);
}

// The reaction to both events must come inside the call on the vault, with no frame in between.
// The 3 s wait is long enough for several strikes of an enemy one metre away, so full hit points
// show that it really stopped. The high hit points let it survive the player's swings.
TEST_F(EnemyTest, WhileTheHeadquartersIsLostItsColliderAndPartsAreOffAndItLeavesThePlayerAlone) {
    PlayerRig player = SpawnPlayer({0.0f, 0.0f, 0.0f});
    auto rig = SpawnEnemy<Enemy>({0.0f, 0.0f, 1.0f}, [](Enemy& e) { SetField(e, "hp", 1000.0f); });
    Frame();
    vault->LosePlayerBase();
    EXPECT_FALSE(rig.collider.Enabled());
    EXPECT_FALSE(rig.banner.ActiveSelf());
    EXPECT_TRUE(rig.enemy.gameObject().ActiveSelf()) << "a plain enemy does not vanish";
    RunFor(3.0f);
    EXPECT_FLOAT_EQ(player.controller.CurrentHp(), 100.0f);

    vault->RecoveryPlayerBase();
    EXPECT_TRUE(rig.collider.Enabled());
    EXPECT_TRUE(rig.banner.ActiveSelf());
    RunFor(1.5f);
    EXPECT_LT(player.controller.CurrentHp(), 100.0f);
}

// The loss was signalled before this enemy existed, so it cannot rely on the event and has to read
// the vault's state when it starts.
TEST_F(EnemyTest, AnEnemyStartedWhileTheHeadquartersIsLostStartsWithItsColliderOff) {
    vault->LosePlayerBase();
    auto rig = SpawnEnemy<Enemy>({0.0f, 0.0f, 1.0f});
    Frame();
    EXPECT_FALSE(rig.collider.Enabled());
    EXPECT_FALSE(rig.banner.ActiveSelf());
}

// The vault outlives the enemy, so a listener left behind would be called on a destroyed object at
// the next loss. The count is taken relative to the start because others may listen as well.
TEST_F(EnemyTest, TheListenerOnTheVaultGoesWithTheEnemy) {
    const std::size_t before = vault->OnPlayerBaseChangeState.ListenerCount();
    auto rig = SpawnEnemy<Enemy>({0.0f, 0.0f, 1.0f});
    Frame();
    EXPECT_EQ(vault->OnPlayerBaseChangeState.ListenerCount(), before + 1);
    Destroy(rig.enemy.gameObject());
    Frame();
    EXPECT_EQ(vault->OnPlayerBaseChangeState.ListenerCount(), before);
}

// With a vision of 0 the enemy does not fight back. The pickaxe is switched on by hand so that its
// change to the sword can be seen.
TEST_F(EnemyTest, ThePlayersSwingShowsTheSwordAndStrikesAfterTheWindUpUntilTheEnemyDies) {
    PlayerRig player = SpawnPlayer({0.0f, 0.0f, 0.0f});
    auto rig = SpawnEnemy<Enemy>({0.0f, 0.0f, 1.5f}, [&](Enemy& e) {
        SetField(e, "visionDistance", 0.0f);
        SetField(e, "loots", std::vector<DropCount>{{crystal, 1}});
    });
    player.pickaxe.SetActive(true);
    // The first scan comes once the clock is past collectDelay.
    ASSERT_TRUE(RunUntil([&] { return player.sword.ActiveSelf(); }, 1.0f));
    EXPECT_FALSE(player.pickaxe.ActiveSelf());
    EXPECT_FLOAT_EQ(rig.enemy.CurrentHp(), 30.0f) << "the strike comes after the wind-up";
    // The strike falls between 0.22 s and 0.26 s after the sword appears; the two short runs hold
    // the wind-up to that window.
    RunFor(0.22f);
    EXPECT_FLOAT_EQ(rig.enemy.CurrentHp(), 30.0f);
    RunFor(0.04f);
    EXPECT_FLOAT_EQ(rig.enemy.CurrentHp(), 20.0f);
    EXPECT_EQ(Vibrations(10), 1);
    const Ref<GameObject> enemy(&rig.enemy.gameObject());
    ASSERT_TRUE(RunUntil([&] { return !enemy; }, 3.0f)) << "two more swings kill it";
    // The crystal lies at the enemy's feet, within the pickup radius: the player claims it.
    ASSERT_TRUE(RunUntil([&] { return player.controller.Store().Count(crystal) == 1; }, 3.0f));
}

// The same distance as in the swing test above, but on the other side. The wait of 1 s is well
// past the wind-up, so a strike would have landed by now if direction did not matter.
TEST_F(EnemyTest, AnEnemyBehindThePlayerShowsTheSwordButIsNotStruck) {
    PlayerRig player = SpawnPlayer({0.0f, 0.0f, 0.0f});
    auto rig = SpawnEnemy<Enemy>({0.0f, 0.0f, -1.5f}, [](Enemy& e) { SetField(e, "visionDistance", 0.0f); });
    RunFor(1.0f);
    EXPECT_TRUE(player.sword.ActiveSelf());
    EXPECT_FLOAT_EQ(rig.enemy.CurrentHp(), 30.0f);
}

TEST_F(EnemyTest, TheWeaponContactDamagesEnemiesOnlyWhileCollecting) {
    PlayerRig player = SpawnPlayer({0.0f, 0.0f, 0.0f}, [](PlayerMoveController& p) {
        SetField(p, "collectDistance", 0.1f);  // no swings: only the contact volume
    });
    // The blade hangs beside the sword and not under it, so that switching the sword off does not
    // switch the contact volume off too.
    GameObject& blade = CreateObject("Blade", player.sword.transform().Parent());
    blade.transform().SetLocalPosition({0.0f, 1.0f, 0.8f});
    SphereCollider& volume = blade.AddComponent<SphereCollider>();
    volume.isTrigger = true;
    volume.radius = 0.3f;
    PlayerCollectResources& contact = blade.AddComponent<PlayerCollectResources>();
    SetField(contact, "enemyDamagePrefab", puffTemplate);
    SetField(player.controller, "playerCollectResources", &contact);
    auto rig = SpawnEnemy<Enemy>({0.0f, 0.0f, 3.0f}, [](Enemy& e) { SetField(e, "visionDistance", 0.0f); });
    RunFor(0.1f);

    rig.enemy.transform().SetPosition({0.0f, 0.0f, 1.0f});  // into the blade, not collecting
    RunFor(0.1f);
    EXPECT_FLOAT_EQ(rig.enemy.CurrentHp(), 30.0f);
    // Taken out of the volume again, so that the next move in is a new contact, made with the flag
    // already set.
    rig.enemy.transform().SetPosition({0.0f, 0.0f, 3.0f});
    RunFor(0.1f);

    contact.IsCollecting = true;
    rig.enemy.transform().SetPosition({0.0f, 0.0f, 1.0f});
    // The enemy stays inside the volume for several frames, yet loses 10 hit points once: entering
    // counts, staying does not.
    RunFor(0.1f);
    EXPECT_FLOAT_EQ(rig.enemy.CurrentHp(), 20.0f) << "one contact, one hit of the player's damage";
    EXPECT_EQ(Vibrations(10), 1);
}

}  // namespace
}  // namespace sf::test
