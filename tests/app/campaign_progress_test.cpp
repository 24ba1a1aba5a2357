// What carries between the bundled levels: tougher waves once the levels cycle, coins for a defeated enemy,
// stars for a win shown one by one, upgrades that strengthen the fields they name (at once, when bought
// during a level), and each scene growing by its own factors.
#include "bundled_content_test.h"
#include "combat/build_tower.h"
#include "combat/enemy.h"
#include "combat/player_base.h"
#include "combat/walkable_enemy.h"
#include "core/game_vault_manager.h"
#include "core/load_level_manager.h"
#include "core/progression.h"
#include "core/save_data_manager.h"
#include "economy/open_location_trigger.h"
#include "economy/take_drop.h"
#include "items/drop_info.h"
#include "platform/haptics.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "player/player_move_controller.h"
#include "ui/win_summary.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace sf {
namespace {

// Within a test the settings store and the loaded assets outlive a call to Play, so a second Play
// of the same level acts as a restart that finds what the first one saved.
class CampaignProgressTest : public BundledContentTest {
protected:
    // The saved number and the scene are given apart because they differ once the levels cycle:
    // Play(7, "Level 3") loads the third scene while the save says level 7. The number is set
    // before the load, so the scene already starts as that level. ASSERT_TRUE returns without a
    // value, so this has to stay a void function.
    void Play(int savedLevel, const char* scene) {
        SaveDataManager::SetLastLevel(savedLevel);
        ASSERT_TRUE(runtime.world().LoadSceneNow(scene));
        Frames(2);
    }
    // The step is fixed, so frame counts in these tests convert straight to game time: 60 frames
    // are one second, 30 are half a second.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) runtime.world().RunFrame(1.0f / 60.0f);
    }
    /// Steps until the camps have sent their first wave; the walking enemies then on their way.
    std::vector<WalkableEnemy*> FirstWave() {
        // Gives up after 3600 frames, which is one minute of game time.
        for (int frame = 0; frame < 60 * 60; ++frame) {
            Frames(1);
            std::vector<WalkableEnemy*> wave = FindObjectsOfType<WalkableEnemy>();
            if (!wave.empty()) return wave;
        }
        // Callers must check for this empty result before they take front().
        return {};
    }
    // Dereferences the lookup directly, so the content must hold a Progression asset of this name.
    // The asset is shared state: coins and upgrades that one step of a test changes are seen by
    // the next.
    Progression& progression() { return *runtime.world().FindAsset<Progression>("Progression"); }
    // Being a fixture member, it is still alive while TearDown empties the world and the services
    // that may hold it.
    RecordingHaptics haptics;
    /// How far the player runs in half a second with the stick held to the right, then back to the left.
    float Stride() {
        // Sets the stick once, lets five frames pass, then measures over the next 30. The
        // controller is looked up for both readings, so no pointer is kept from one Play to
        // another.
        const auto run = [&](float x) {
            InputFrame stick;
            stick.move = {x, 0.0f};
            Input::SetCurrent(stick);
            Frames(5);  // under way
            const Vec3 from = FindObjectOfType<PlayerMoveController>()->transform().Position();
            Frames(30);
            // No frame runs between letting go of the stick and reading the position, so the
            // distance is still that of the 30 frames.
            Input::SetCurrent({});
            const Vec3 to = FindObjectOfType<PlayerMoveController>()->transform().Position();
            // Height is left out, so a slope or step underfoot adds nothing to the distance.
            return glm::length(Vec3{to.x - from.x, 0.0f, to.z - from.z});
        };
        // The run back starts where the run out ended, which keeps the player near its starting
        // place for a later call. The shorter of the two distances is the result.
        const float out = run(1.0f);
        const float back = run(-1.0f);
        return std::min(out, back);
    }
    // Null when no text object has that name, so the caller asserts on it before reading the text.
    const Text* Title() {
        for (const Text* text : FindObjectsOfType<Text>())
            if (text->gameObject().Name() == "Title") return text;
        return nullptr;
    }
};

TEST_F(CampaignProgressTest, LevelSevenIsLevelThreeWithBiggerWavesOfTougherEnemies) {
    Play(3, "Level 3");
    const std::vector<WalkableEnemy*> authored = FirstWave();
    ASSERT_FALSE(authored.empty());
    // The health and the count are copied out now, because the enemies behind these pointers
    // belong to the first load and the second Play loads the scene again.
    const float authoredHp = authored.front()->MaxHp();
    const std::size_t authoredCount = authored.size();

    const LoadLevelManager* levels = runtime.world().FindAsset<LoadLevelManager>("Levels");
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->GetLevelToLoad(7), 3);
    Play(7, "Level 3");
    ASSERT_NE(Title(), nullptr);
    EXPECT_EQ(Title()->text, "Level 7") << "the screen names the player's level, not the scene's";
    const std::vector<WalkableEnemy*> cycled = FirstWave();
    ASSERT_FALSE(cycled.empty());
    EXPECT_GT(cycled.front()->MaxHp(), authoredHp);
    EXPECT_EQ(cycled.front()->CurrentHp(), cycled.front()->MaxHp())
        << "a tougher enemy starts at full health";
    // FirstWave returns on the first frame that has a walking enemy, so both counts are taken at
    // that same moment. Equal counts pass; the growth of a wave is pinned to exact numbers in
    // SceneTuningTest.
    EXPECT_GE(cycled.size(), authoredCount);
    EXPECT_EQ(SaveDataManager::LastLevel(), 7) << "the saved number stays what the player reached";
}

// What each deposit point in play asks for, by id and kind.
std::map<std::string, std::map<std::string, int>> NeedsInPlay() {
    // An entry arises with a point's first need, so a point that asks for nothing is absent from
    // the map. If two points shared an id, the later count would replace the earlier one for the
    // same kind.
    std::map<std::string, std::map<std::string, int>> needs;
    for (const TakeDrop* point : FindObjectsOfType<TakeDrop>())
        for (const DropCount& need : point->NeedDrops()) needs[point->Id()][need.Drop->Name] = need.Count;
    return needs;
}

TEST_F(CampaignProgressTest, LevelSevenAsksMoreForTheWayOnButTheTowersCostTheSame) {
    // The ids of the towers let the loop below tell the points whose price must stay from those
    // whose price must grow.
    const auto towers = [] {
        std::vector<std::string> ids;
        for (const BuildTower* pad : FindObjectsOfType<BuildTower>()) ids.push_back(pad->Id());
        return ids;
    };
    Play(3, "Level 3");
    const auto authored = NeedsInPlay();
    const std::vector<std::string> pads = towers();
    // These three make sure that both branches of the loop below have something to check: the
    // portal and the gate for growing needs, the crossbow for a fixed one.
    ASSERT_TRUE(authored.contains("portal-3"));
    ASSERT_TRUE(authored.contains("field-gate"));
    ASSERT_TRUE(authored.contains("crossbow-east")) << "a pre-built tower shows its first upgrade's cost";

    Play(7, "Level 3");
    const auto grown = NeedsInPlay();
    // Equal sizes, together with finding each authored id below, prove that the two loads have
    // exactly the same points.
    ASSERT_EQ(grown.size(), authored.size());
    for (const auto& [id, kinds] : authored) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(grown.contains(id));
        ASSERT_EQ(grown.at(id).size(), kinds.size()) << "the same kinds";
        const bool tower = std::find(pads.begin(), pads.end(), id) != pads.end();
        for (const auto& [kind, count] : kinds) {
            SCOPED_TRACE(kind);
            if (tower) {
                EXPECT_EQ(grown.at(id).at(kind), count);
            } else {
                // NeedCount alone would also match if the bundled growth were zero, so the next
                // line demands a real increase as well.
                EXPECT_EQ(grown.at(id).at(kind), progression().NeedCount(count, 7));
                EXPECT_GT(grown.at(id).at(kind), count);
            }
        }
    }
}

// Null when the scene has no such gate. It is looked up again after a Play, since the load brings
// a new gate object.
OpenLocationTrigger* FieldGate() {
    for (OpenLocationTrigger* point : FindObjectsOfType<OpenLocationTrigger>())
        if (point->Id() == "field-gate") return point;
    return nullptr;
}

TEST_F(CampaignProgressTest, ARestartedLaterPassCountsWhatWasDeliveredAgainstItsGrownNeed) {
    Play(3, "Level 3");
    // Held by value: NeedsInPlay returns a temporary map, and a reference into it would dangle
    // after this statement.
    const auto authored = NeedsInPlay().at("field-gate");

    // Level 7's gate is given what Level 3's gate needs, and the app ends: saved, that is not yet enough.
    Play(7, "Level 3");
    ASSERT_NE(FieldGate(), nullptr);
    for (const DropCount& need : FieldGate()->NeedDrops())
        for (int unit = 0; unit < authored.at(need.Drop->Name); ++unit) FieldGate()->AddToStore(need.Drop);
    // Still shut, since the grown need is larger than the authored one. With an authored need of
    // 10 and a growth of one half, 10 of 15 would have arrived here.
    ASSERT_FALSE(FieldGate()->IsOpen());
    Play(7, "Level 3");
    OpenLocationTrigger* gate = FieldGate();
    ASSERT_NE(gate, nullptr);
    EXPECT_FALSE(gate->IsOpen()) << "the level restarted asks what it asked before";
    for (const DropCount& need : gate->NeedDrops()) {
        SCOPED_TRACE(need.Drop->Name);
        ASSERT_EQ(need.Count, progression().NeedCount(authored.at(need.Drop->Name), 7));
        // What was delivered comes off the grown need, not the authored one: 15 asked and 10
        // delivered would leave 5. Measured against the authored need, nothing would be left and
        // the gate would already be open.
        EXPECT_EQ(gate->NeedDropCount(need.Drop), need.Count - authored.at(need.Drop->Name));
    }

    // The rest opens it.
    for (const DropCount& need : gate->NeedDrops())
        for (int left = gate->NeedDropCount(need.Drop); left > 0; --left) gate->AddToStore(need.Drop);
    EXPECT_TRUE(gate->IsOpen());
}

TEST_F(CampaignProgressTest, ADefeatedEnemyPaysCoinsAtTheNextSaveAndOneThatVanishesPaysNone) {
    Play(3, "Level 3");
    std::vector<WalkableEnemy*> wave = FirstWave();
    ASSERT_GE(wave.size(), 1u);
    // Damage equal to its full health is enough to defeat the enemy, whatever health it has left.
    wave.front()->AddDamage(wave.front()->MaxHp());
    // Progression counts the new coins at once, while the saved account lags behind until
    // something saves. The test follows both numbers.
    EXPECT_GT(progression().Coins(), 0);
    EXPECT_EQ(SaveDataManager::Coins(), 0) << "a kill is not worth a write of its own";
    const int earned = progression().Coins();

    // Kill(false) removes enemies without a reward, so the total must stay at what the one defeat
    // paid.
    for (WalkableEnemy* enemy : FindObjectsOfType<WalkableEnemy>()) enemy->Kill(false);
    EXPECT_EQ(progression().Coins(), earned);
    // Pausing is what makes the player save here, and the waiting coins must go into that same
    // save.
    FindObjectOfType<PlayerMoveController>()->OnPauseChange(true);
    EXPECT_EQ(SaveDataManager::Coins(), earned) << "the player's own save takes the coins along";
}

// No scene is played here: RecordWin needs just the level, the time and whether the headquarters
// fell.
TEST_F(CampaignProgressTest, AWinKeepsTheBestStarsAndPaysMoreForMore) {
    struct Case {
        float seconds;
        bool headquartersLost;
        int stars;
    };
    const float par = progression().ParSeconds(3);
    // Keeps the quick time below positive.
    ASSERT_GT(par, 10.0f);
    const float quick = par - 10.0f;
    const float slow = par + 300.0f;
    // A win is worth one star, a keep that never fell a second, and a time within par a third.
    // Finishing exactly at par still counts as within it.
    const Case cases[] = {
        {quick, false, 3}, {par, false, 3}, {slow, false, 2}, {quick, true, 2}, {slow, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Without a clean store the three stars of the first case would remain the best and hide
        // the lower results, and the coins of earlier cases would add up instead of matching one
        // result.
        store.DeleteAll();
        const Progression::WinResult result = progression().RecordWin(3, c.seconds, c.headquartersLost);
        EXPECT_EQ(result.stars, c.stars);
        EXPECT_EQ(SaveDataManager::BestStars(3), c.stars);
        EXPECT_EQ(SaveDataManager::Coins(), result.coins);
    }
    EXPECT_GT(progression().WinCoins(3), progression().WinCoins(1));
    // The last case above left a best of one star. This pair raises it to three and then tries a
    // one-star win against it.
    progression().RecordWin(3, quick, false);
    progression().RecordWin(3, slow, true);
    EXPECT_EQ(SaveDataManager::BestStars(3), 3) << "a worse win later never lowers the best";
}

TEST_F(CampaignProgressTest, ALossOfTheKeepCostsItsStarEvenAfterARestartAndARebuild) {
    Play(3, "Level 3");
    GameVaultManager* vault = runtime.world().FindAsset<GameVaultManager>("Vault");
    ASSERT_NE(vault, nullptr);
    // The loss must reach the save at once, because the rebuild and the second load that follow
    // must not wipe it out.
    vault->LosePlayerBase();
    vault->RecoveryPlayerBase();
    Play(3, "Level 3");
    EXPECT_TRUE(SaveDataManager::LevelBaseLost());
    // Two stars are right only if 60 seconds lie within the scene's par: one for the win and one
    // for the time. A slow win after the same loss would give one.
    vault->PlayerWin(60, 0);
    EXPECT_EQ(SaveDataManager::BestStars(3), 2);
    EXPECT_FALSE(SaveDataManager::LevelBaseLost()) << "the next level starts with its keep unbroken";
}

TEST_F(CampaignProgressTest, BoughtUpgradesStrengthenTheFieldsTheyNameAndCostTheirPrice) {
    Play(3, "Level 3");
    const float authoredKeep = FindObjectOfType<PlayerBase>()->BaseHp();

    SaveDataManager::SetCoins(1000);
    // Read before buying, since a purchase moves NextPrice on to the following level. The result
    // is dereferenced, so there must be a level left to buy.
    const int price = *progression().NextPrice(UpgradeKind::KeepHealth);
    ASSERT_TRUE(progression().Buy(UpgradeKind::KeepHealth));
    EXPECT_EQ(SaveDataManager::Coins(), 1000 - price);
    // The level is saved under the name of its kind, so renaming the kind's text would orphan
    // levels already bought.
    EXPECT_EQ(SaveDataManager::UpgradeLevelOf("KeepHealth"), 1);
    EXPECT_GT(*progression().NextPrice(UpgradeKind::KeepHealth), price) << "each level costs more";

    Play(3, "Level 3");
    const PlayerBase* keep = FindObjectOfType<PlayerBase>();
    // Strength is a factor on the authored health, so a strength of 1.2 would turn a keep of 100
    // into one of 120.
    EXPECT_FLOAT_EQ(keep->BaseHp(), authoredKeep * progression().Strength(UpgradeKind::KeepHealth));
    EXPECT_GT(keep->BaseHp(), authoredKeep);
    EXPECT_FLOAT_EQ(keep->CurrentHp(), keep->BaseHp()) << "a stronger keep starts full";

    SaveDataManager::SetCoins(0);
    // A refused purchase must leave the level untouched as well as return false.
    EXPECT_FALSE(progression().Buy(UpgradeKind::SwingDamage)) << "no coins, no purchase";
    EXPECT_EQ(SaveDataManager::UpgradeLevelOf("SwingDamage"), 0);
}

TEST_F(CampaignProgressTest, AnUpgradeBoughtMidLevelActsAtOnceAsARestartOfTheLevelWouldHaveIt) {
    Play(3, "Level 3");
    PlayerMoveController* player = FindObjectOfType<PlayerMoveController>();
    PlayerBase* keep = FindObjectOfType<PlayerBase>();
    // The baselines are taken before anything is bought, so the ratios below show the effect of
    // the purchases alone.
    const float stride = Stride();
    const float swing = player->Damage();
    const float walls = keep->BaseHp();
    // Half the health is taken away so that a refill, or a current health left behind by the new
    // maximum, would show below.
    keep->AddDamage(walls * 0.5f);

    // Has to cover twelve purchases, three levels of four kinds, and the further level of walls
    // bought at the end.
    SaveDataManager::SetCoins(100000);
    for (const UpgradeKind kind : {UpgradeKind::MoveSpeed, UpgradeKind::SwingDamage,
                                   UpgradeKind::HandOverSpeed, UpgradeKind::KeepHealth})
        for (int level = 0; level < 3; ++level) ASSERT_TRUE(progression().Buy(kind));

    const float fasterStride = Stride();
    // Distance is measured by running, so it gets a tolerance; the values read straight from
    // fields below must agree to within float rounding.
    EXPECT_NEAR(fasterStride / stride, progression().Strength(UpgradeKind::MoveSpeed), 0.02);
    EXPECT_FLOAT_EQ(player->Damage(), swing * progression().Strength(UpgradeKind::SwingDamage));
    EXPECT_FLOAT_EQ(keep->BaseHp(), walls * progression().Strength(UpgradeKind::KeepHealth));
    // With walls of 100 at 50 health and a strength of 1.3, the keep would now stand at 65 of 130.
    EXPECT_FLOAT_EQ(keep->CurrentHp() / keep->BaseHp(), 0.5f) << "stronger walls keep their share of health";

    // Quitting and coming back to the level changes nothing of it.
    FindObjectOfType<PlayerMoveController>()->OnPauseChange(true);
    // Player and keep save their own parts, so both are told of the pause before the level loads
    // again.
    keep->OnPauseChange(true);
    Play(3, "Level 3");
    player = FindObjectOfType<PlayerMoveController>();
    keep = FindObjectOfType<PlayerBase>();
    EXPECT_NEAR(Stride(), fasterStride, 0.02f * fasterStride);
    EXPECT_FLOAT_EQ(player->Damage(), swing * progression().Strength(UpgradeKind::SwingDamage));
    // The strength must be applied once to the authored value. Applied again to walls already
    // strengthened, 1.3 would become 1.69.
    EXPECT_FLOAT_EQ(keep->BaseHp(), walls * progression().Strength(UpgradeKind::KeepHealth));
    EXPECT_NEAR(keep->CurrentHp() / keep->BaseHp(), 0.5f, 1e-4f);

    // Walls bought for a keep in ruins do not rebuild it.
    keep->AddDamage(keep->BaseHp());
    ASSERT_TRUE(progression().Buy(UpgradeKind::KeepHealth));
    // Keeping the share of health also covers ruins: a share of zero stays zero of any larger
    // maximum.
    EXPECT_EQ(keep->CurrentHp(), 0.0f);
    EXPECT_FALSE(runtime.world().FindAsset<GameVaultManager>("Vault")->IsPlayerBaseAlive());
}

TEST_F(CampaignProgressTest, TheStarsAWinEarnedPopInOneByOneOnceTheAccountHasCountedUp) {
    // Set before the level loads, so the recorder is in place for whatever the scene does from its
    // first frame.
    runtime.services().SetHaptics(&haptics);
    Play(3, "Level 3");
    // Well past par with the keep standing: two stars of three.
    runtime.world().FindAsset<GameVaultManager>("Vault")->PlayerWin(3000, 0);
    Frames(1);
    const WinSummary* summary = FindObjectOfType<WinSummary>();
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(summary->EarnedStars(), 2);
    // The names form the outer loop, so index 0 is the first star whatever order the scene lists
    // its images in.
    std::vector<const Image*> stars;
    for (const char* name : {"First", "Second", "Third"})
        for (const Image* image : FindObjectsOfType<Image>())
            if (image->gameObject().Name() == name) stars.push_back(image);
    ASSERT_EQ(stars.size(), 3u);
    const auto pops = [&] {
        return std::count(haptics.calls.begin(), haptics.calls.end(),
                          RecordingHaptics::Call{RecordingHaptics::Kind::Pop});
    };
    // Pops made before the count ends are subtracted, so the later checks see just those of the
    // stars.
    const auto popsBefore = pops();
    // The third star is not earned in this test, so its colour serves as the dark one throughout.
    const Color missed = stars[2]->color;

    // The bundled panel counts up for 1.2 s and pops a star every 0.4 s after that.
    Frames(60);
    // With the frame run before, 61 frames or about 1.02 s have passed, short of 1.2 s.
    EXPECT_EQ(summary->StarsShown(), 0) << "no star while the numbers still count";
    EXPECT_EQ(stars[0]->color, missed);
    // Frame 75 is at 1.25 s: the first star came at 1.2 s and is still growing, and the second is
    // due at 1.6 s.
    Frames(14);
    EXPECT_EQ(summary->StarsShown(), 1);
    EXPECT_NE(stars[0]->color, missed);
    EXPECT_LT(stars[0]->transform().LocalScale().x, 0.9f) << "a star grows in";
    EXPECT_EQ(stars[1]->color, missed) << "the next waits its turn";
    EXPECT_EQ(pops() - popsBefore, 1);
    // Frame 99 is at 1.65 s, just past the second star.
    Frames(24);
    EXPECT_EQ(summary->StarsShown(), 2);
    EXPECT_EQ(stars[1]->color, stars[0]->color);
    // Two more seconds go well beyond 2.0 s, when a third star would have come.
    Frames(120);
    EXPECT_EQ(summary->StarsShown(), 2);
    EXPECT_EQ(stars[2]->color, missed) << "a star not earned stays dark";
    for (const Image* star : stars) EXPECT_NEAR(star->transform().LocalScale().x, 1.0f, 1e-4f);
    EXPECT_EQ(pops() - popsBefore, 2);
}

// The bundled levels with a progression of known numbers: Levels 3 and 4 grow by their own factors, Levels 5
// and 6 have no tuning at all.
class SceneTuningTest : public testing::Test {
protected:
    void SetUp() override {
        runtime.services().SetSettings(&store);
        RegisterGameTypes(types);
        ContentErrors errors;
        // The folder is read as text first, so one source can be exchanged in memory before
        // anything is loaded from it.
        std::vector<ContentSource> sources = ReadContentFolder(STACKFORT_CONTENT_DIR, errors);
        ASSERT_TRUE(errors.Empty());
        const auto file = std::find_if(sources.begin(), sources.end(), [](const ContentSource& source) {
            return source.name == "assets/progression.json";
        });
        // Without this stop the bundled numbers would stay in place and the expected values below
        // would not apply.
        ASSERT_NE(file, sources.end());
        // The scenes are matched by position, so the third entry tunes Level 3. A factor that is
        // left out means no growth: the fourth scene has just tougher enemies, and its waves,
        // needs and par stay as they are.
        file->text = R"({"assets": [
            {"type": "Sprite", "name": "Star", "file": ""},
            {"type": "Progression", "name": "Progression", "levels": "Levels",
             "scenes": [{"ParSeconds": 30}, {"ParSeconds": 45},
                        {"ParSeconds": 100, "CycleHealthGrowth": 1, "CycleWaveGrowth": 0.1, "CycleParGrowth": 0.5,
                         "CycleNeedGrowth": 0.5},
                        {"ParSeconds": 200, "CycleHealthGrowth": 0.25}],
             "coinsPerWin": 10, "coinsPerStar": 5, "upgrades": []}]})";
        const LoadedContent content = LoadContent(runtime.world(), sources, types);
        for (const ContentError& e : content.errors) ADD_FAILURE() << e.ToString();
        progression = runtime.world().FindAsset<Progression>("Progression");
        ASSERT_NE(progression, nullptr);
    }
    // The world is emptied while the settings store is still set, so anything that ends with it
    // can still reach the store.
    void TearDown() override {
        runtime.world().Reset();
        runtime.services().Reset();
    }

    Runtime runtime;
    MemorySettingsStore store;
    TypeRegistry types;
    // Owned by the world, so it must not be used after the world is reset.
    Progression* progression = nullptr;
};

TEST_F(SceneTuningTest, EachSceneGrowsByItsOwnFactorsEachPass) {
    struct Case {
        int level;
        float health;
        int waveOf25;
        int waveOf3;
        float par;
        int needOf5;
    };
    // Levels 7 and 11 are the second and third pass of the third scene, 8 and 12 those of the
    // fourth. Growth adds the factor once per pass and does not compound: with a par growth of
    // 0.5, a par of 100 becomes 150 and then 200, not 225.
    const Case cases[] = {
        {1, 1.0f, 25, 3, 30.0f, 5},
        {3, 1.0f, 25, 3, 100.0f, 5},
        {4, 1.0f, 25, 3, 200.0f, 5},
        {7, 2.0f, 28, 4, 150.0f, 8},  // half again as much as 5 is 7.5: a need rounds up
        {8, 1.25f, 25, 3, 200.0f, 5},
        {11, 3.0f, 30, 4, 200.0f, 10},  // a fifth more than 25 is 30, though 25 x 1.2 in floats is 30.000002
        {12, 1.5f, 25, 3, 200.0f, 5},
        {5, 1.0f, 25, 3, 0.0f, 5},
        {9, 1.0f, 25, 3, 0.0f, 5},  // no tuning: no growth and no par
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_FLOAT_EQ(progression->EnemyHealthFactor(c.level), c.health);
        // Wave sizes round up too: 25 x 1.1 is 27.5 and gives 28, 3 x 1.1 is 3.3 and gives 4. The
        // tiny float excess at level 11 must be absorbed, or 30.000002 would round up to 31.
        EXPECT_EQ(progression->WaveSize(25, c.level), c.waveOf25);
        EXPECT_EQ(progression->WaveSize(3, c.level), c.waveOf3);
        EXPECT_FLOAT_EQ(progression->ParSeconds(c.level), c.par);
        EXPECT_EQ(progression->NeedCount(5, c.level), c.needOf5);
    }
    EXPECT_EQ(progression->NeedCount(0, 11), 0) << "nothing asked stays nothing";
    // Twice two thousand million is beyond the range of an int, so the result has to be capped
    // before it is converted.
    EXPECT_EQ(progression->NeedCount(2'000'000'000, 11), std::numeric_limits<int>::max())
        << "a huge need stays the most a count holds";
    // The par of level 9 is 0, which means none rather than a time to beat. The two stars are for
    // the win and the standing keep.
    EXPECT_EQ(progression->StarsFor(9, 1.0f, false), 2) << "a scene without par has no par star";
    EXPECT_EQ(progression->StarsFor(7, 150.0f, false), 3);
    EXPECT_EQ(progression->StarsFor(7, 151.0f, false), 2);
}

}  // namespace
}  // namespace sf
