// What the save holds while items are handed over, and after a win: a kill at any instant loses no item and
// duplicates none, and what lands after a win does not bring the reset progress back.
#include "../game_fixture/game_scene.h"
#include "engine/current_world.h"

#include "core/save_data_manager.h"
#include "platform/clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace sf::test {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const char* kEmptyList = R"({"Elements":[]})";

/// "Level" holds the point "gate", needing 4 wood and 3 stone, and the player at `playerAt`; "Elsewhere"
/// holds nothing. A restart loads "Elsewhere" with a store that nobody reads again (a killed process runs no
/// teardown, so nothing it would write reaches the save), then "Level" on the store as the kill left it.
class HandOverSaveTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        world().RegisterScene("Elsewhere", [] {});
        world().RegisterScene("Level", [this] {
            gate.reset();
            player.reset();
            gate.emplace(SpawnPoint("gate", {0, 0, 0}, {{wood, 4}, {stone, 3}}));
            player.emplace(SpawnPlayer(playerAt));
        });
    }

    void RestartOn(const MemorySettingsStore& save) {
        detail::CurrentWorld().services().SetSettings(&lostWrites);
        ASSERT_TRUE(world().LoadSceneNow("Elsewhere"));
        restarted = save;
        detail::CurrentWorld().services().SetSettings(&restarted);
        playerAt = {10, 0, 0};  // off the pad: the restarted level hands nothing over by itself
        ASSERT_TRUE(world().LoadSceneNow("Level"));
        Frame();
    }

    /// Carried plus counted at the point (all of its need once it is complete).
    int Held(const DropInfo* kind) const {
        const int need = kind == wood ? 4 : 3;
        return player->controller.Store().Count(kind) + need - gate->point.NeedDropCount(kind);
    }

    Vec3 playerAt{0, 0, 0};
    std::optional<PointRig<TakeDrop>> gate;
    std::optional<PlayerRig> player;
    MemorySettingsStore lostWrites;
    MemorySettingsStore restarted;
};

TEST_F(HandOverSaveTest, AKillAtAnyInstantOfAHandOverFindsEveryItemAfterARestart) {
    settings.values.SetString(
        SaveDataManager::PLAYER_STORE,
        R"({"Elements":[{"Count":5,"DropName":"Wood"},{"Count":3,"DropName":"Stone"}]})");
    ASSERT_TRUE(world().LoadSceneNow("Level"));  // standing on the pad: the first physics step enters it
    Frame();
    ASSERT_TRUE(player->controller.IsHandingOverTo(gate->point));
    ASSERT_EQ(player->controller.Store().Count(wood), 1);

    // The store as it is after every frame of the window, from the hand-over's start to past its settle.
    struct Instant {
        double time;
        MemorySettingsStore save;
    };
    std::vector<Instant> instants{{Clock::Now(), settings.values}};
    bool settledOnce = false;
    for (int frame = 0; frame < 250 && !settledOnce; ++frame) {
        Frame();
        instants.push_back({Clock::Now(), settings.values});
        settledOnce = !player->controller.IsHandingOverTo(gate->point) && LooseDrops().empty();
    }
    ASSERT_TRUE(settledOnce);
    ASSERT_GT(instants.size(), 150u)
        << "the window lasts from the first launch to the settle, 3 s after the last";
    ASSERT_TRUE(gate->point.IsPreComplete()) << "the live run delivered everything";

    for (const Instant& at : instants) {
        SCOPED_TRACE("killed at " + std::to_string(at.time) + " s");
        RestartOn(at.save);
        EXPECT_EQ(Held(wood), 5);
        EXPECT_EQ(Held(stone), 3);
        EXPECT_TRUE(gate->point.IsPreComplete()) << "everything handed over counts at the point";
        EXPECT_THAT(LooseDrops(), IsEmpty());
        if (::testing::Test::HasFailure()) break;  // one instant tells the story
    }
}

TEST_F(HandOverSaveTest, TheHandOverTakesFromTheStoreAndCountsAtThePointInOneChange) {
    settings.values.SetString(
        SaveDataManager::PLAYER_STORE,
        R"({"Elements":[{"Count":5,"DropName":"Wood"},{"Count":3,"DropName":"Stone"}]})");
    ASSERT_TRUE(world().LoadSceneNow("Level"));
    settings.journal.clear();
    Frame();
    ASSERT_TRUE(player->controller.IsHandingOverTo(gate->point));
    const std::vector<std::string> expected = {"begin", "set player_store",       "flush", "set player_store",
                                               "flush", "set level_drop_objects", "flush", "commit"};
    ASSERT_GE(settings.journal.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(settings.journal.begin(), settings.journal.begin() + 8), expected);
    EXPECT_EQ(
        settings.values.GetString(SaveDataManager::LEVEL_DROP_OBJECTS),
        R"({"Elements":[{"Id":"gate","Store":[{"Count":4,"DropName":"Wood"},{"Count":3,"DropName":"Stone"}]}]})");
}

// The portal's win resets the level progress while copies are still on their way: to the player (a loose item
// it claimed) and to the point (the last items of a hand-over, whose arrival completes it). Neither they, the
// point's settle nor the teardown of the won level may write the progress again; the next level's player
// starts a level that saves as usual.
TEST_F(HandOverSaveTest, ItemsThatLandAfterAWinLeaveTheResetProgressAlone) {
    settings.values.SetString(
        SaveDataManager::PLAYER_STORE,
        R"({"Elements":[{"Count":4,"DropName":"Wood"},{"Count":3,"DropName":"Stone"}]})");
    ASSERT_TRUE(world().LoadSceneNow("Level"));
    Frame();
    ASSERT_TRUE(player->controller.IsHandingOverTo(gate->point));
    Drop& loose = Instantiate(*woodDrop, Vec3{0, 0, 3}, kIdentity);
    loose.SetTarget(player->controller, false);

    vault->PlayerWin(0, 0);
    settings.journal.clear();
    ASSERT_TRUE(RunUntil([&] { return !player->controller.IsHandingOverTo(gate->point); }, 8.0f));
    ASSERT_THAT(LooseDrops(), IsEmpty());
    EXPECT_TRUE(gate->point.IsPreComplete());
    EXPECT_EQ(player->controller.Store().Count(wood), 1) << "the loose item landed";
    ASSERT_TRUE(world().LoadSceneNow("Elsewhere"));  // the won level's teardown

    for (std::string_view key : {SaveDataManager::PLAYER_STORE, SaveDataManager::LEVEL_DROP_OBJECTS,
                                 SaveDataManager::LEVEL_BUY_OBJECTS}) {
        EXPECT_THAT(settings.journal, Not(Contains("set " + std::string(key))));
        EXPECT_EQ(settings.values.GetString(key), kEmptyList) << key;
    }

    playerAt = {10, 0, 0};
    ASSERT_TRUE(world().LoadSceneNow("Level"));
    Frame();
    player->controller.AddToStore(stone);
    EXPECT_EQ(settings.values.GetString(SaveDataManager::PLAYER_STORE),
              R"({"Elements":[{"Count":1,"DropName":"Stone"}]})")
        << "the next level is in play again";
}

}  // namespace
}  // namespace sf::test
