// What carries between the bundled levels: tougher waves once the levels cycle, coins for a defeated enemy,
// stars for a win, and upgrades that strengthen the fields they name.
#include "bundled_content_test.h"
#include "combat/enemy.h"
#include "combat/player_base.h"
#include "combat/walkable_enemy.h"
#include "core/game_vault_manager.h"
#include "core/progression.h"
#include "core/save_data_manager.h"
#include "platform/scene.h"
#include "player/player_move_controller.h"

#include <vector>

namespace sf {
namespace {

class CampaignProgressTest : public BundledContentTest {
protected:
    void Play(int savedLevel, const char* scene) {
        SaveDataManager::SetLastLevel(savedLevel);
        ASSERT_TRUE(runtime.world().LoadSceneNow(scene));
        Frames(2);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) runtime.world().RunFrame(1.0f / 60.0f);
    }
    /// Steps until the camps have sent their first wave; the walking enemies then on their way.
    std::vector<WalkableEnemy*> FirstWave() {
        for (int frame = 0; frame < 60 * 60; ++frame) {
            Frames(1);
            std::vector<WalkableEnemy*> wave = FindObjectsOfType<WalkableEnemy>();
            if (!wave.empty()) return wave;
        }
        return {};
    }
    Progression& progression() { return *runtime.world().FindAsset<Progression>("Progression"); }
};

TEST_F(CampaignProgressTest, LevelSevenIsLevelThreeWithBiggerWavesOfTougherEnemies) {
    Play(3, "Level 3");
    const std::vector<WalkableEnemy*> authored = FirstWave();
    ASSERT_FALSE(authored.empty());
    const float authoredHp = authored.front()->MaxHp();
    const std::size_t authoredCount = authored.size();

    Play(7, "Level 3");
    const std::vector<WalkableEnemy*> cycled = FirstWave();
    ASSERT_FALSE(cycled.empty());
    EXPECT_GT(cycled.front()->MaxHp(), authoredHp);
    EXPECT_EQ(cycled.front()->CurrentHp(), cycled.front()->MaxHp())
        << "a tougher enemy starts at full health";
    EXPECT_GE(cycled.size(), authoredCount);
    EXPECT_EQ(SaveDataManager::LastLevel(), 7) << "the saved number stays what the player reached";
}

TEST_F(CampaignProgressTest, ADefeatedEnemyPaysCoinsAtTheNextSaveAndOneThatVanishesPaysNone) {
    Play(3, "Level 3");
    std::vector<WalkableEnemy*> wave = FirstWave();
    ASSERT_GE(wave.size(), 1u);
    wave.front()->AddDamage(wave.front()->MaxHp());
    EXPECT_GT(progression().Coins(), 0);
    EXPECT_EQ(SaveDataManager::Coins(), 0) << "a kill is not worth a write of its own";
    const int earned = progression().Coins();

    for (WalkableEnemy* enemy : FindObjectsOfType<WalkableEnemy>()) enemy->Kill(false);
    EXPECT_EQ(progression().Coins(), earned);
    FindObjectOfType<PlayerMoveController>()->OnPauseChange(true);
    EXPECT_EQ(SaveDataManager::Coins(), earned) << "the player's own save takes the coins along";
}

TEST_F(CampaignProgressTest, AWinKeepsTheBestStarsAndPaysMoreForMore) {
    struct Case {
        float seconds;
        bool headquartersLost;
        int stars;
    };
    // Level 3's par is 110 s.
    const Case cases[] = {{100.0f, false, 3}, {400.0f, false, 2}, {100.0f, true, 2}, {400.0f, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        store.DeleteAll();
        const Progression::WinResult result = progression().RecordWin(3, c.seconds, c.headquartersLost);
        EXPECT_EQ(result.stars, c.stars);
        EXPECT_EQ(SaveDataManager::BestStars(3), c.stars);
        EXPECT_EQ(SaveDataManager::Coins(), result.coins);
    }
    EXPECT_GT(progression().WinCoins(3), progression().WinCoins(1));
    progression().RecordWin(3, 100.0f, false);
    progression().RecordWin(3, 400.0f, true);
    EXPECT_EQ(SaveDataManager::BestStars(3), 3) << "a worse win later never lowers the best";
}

TEST_F(CampaignProgressTest, ALossOfTheKeepCostsItsStarEvenAfterARestartAndARebuild) {
    Play(3, "Level 3");
    GameVaultManager* vault = runtime.world().FindAsset<GameVaultManager>("Vault");
    ASSERT_NE(vault, nullptr);
    vault->LosePlayerBase();
    vault->RecoveryPlayerBase();
    Play(3, "Level 3");
    EXPECT_TRUE(SaveDataManager::LevelBaseLost());
    vault->PlayerWin(60, 0);
    EXPECT_EQ(SaveDataManager::BestStars(3), 2);
    EXPECT_FALSE(SaveDataManager::LevelBaseLost()) << "the next level starts with its keep unbroken";
}

TEST_F(CampaignProgressTest, BoughtUpgradesStrengthenTheFieldsTheyNameAndCostTheirPrice) {
    Play(3, "Level 3");
    const float authoredKeep = FindObjectOfType<PlayerBase>()->BaseHp();

    SaveDataManager::SetCoins(1000);
    const int price = *progression().NextPrice(UpgradeKind::KeepHealth);
    ASSERT_TRUE(progression().Buy(UpgradeKind::KeepHealth));
    EXPECT_EQ(SaveDataManager::Coins(), 1000 - price);
    EXPECT_EQ(SaveDataManager::UpgradeLevelOf("KeepHealth"), 1);
    EXPECT_GT(*progression().NextPrice(UpgradeKind::KeepHealth), price) << "each level costs more";

    Play(3, "Level 3");
    const PlayerBase* keep = FindObjectOfType<PlayerBase>();
    EXPECT_FLOAT_EQ(keep->BaseHp(), authoredKeep * progression().Strength(UpgradeKind::KeepHealth));
    EXPECT_GT(keep->BaseHp(), authoredKeep);
    EXPECT_FLOAT_EQ(keep->CurrentHp(), keep->BaseHp()) << "a stronger keep starts full";

    SaveDataManager::SetCoins(0);
    EXPECT_FALSE(progression().Buy(UpgradeKind::SwingDamage)) << "no coins, no purchase";
    EXPECT_EQ(SaveDataManager::UpgradeLevelOf("SwingDamage"), 0);
}

}  // namespace
}  // namespace sf
