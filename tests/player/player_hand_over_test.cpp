// Walking into a deposit point: what leaves the store, when the copies are launched, when the point saves.
#include "../game_fixture/game_scene.h"

#include "core/save_data_manager.h"
#include "platform/clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace sf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Runs a point and a player through real frames and follows a hand-over in its three stages: the
// store gives items up in the frame of entry, copies fly to the point, and the pair stays
// registered until the point has saved. Carry writes the saved store, so it has to come before the
// frame in which the player starts. After that the tests watch the loose drops, the point's
// remaining need and IsHandingOverTo. A position on the pad at spawn counts as walking in.
class PlayerHandOverTest : public GameSceneTest {
protected:
    void Carry(const std::string& savedStore) {
        settings.values.SetString(SaveDataManager::PLAYER_STORE, savedStore);
    }

    /// Clock times at which copies near `around` (within 2 units, horizontally) appeared, frame by frame.
    struct LaunchLog {
        // Both parts form the key, so a copy with an index seen before still counts as new if its
        // generation differs.
        std::set<std::pair<uint32_t, uint32_t>> seen;  // index, generation
        std::vector<double> times;
    };
    // Has to be called after each frame: a copy is logged at the clock time of the first call that
    // finds it, and insert reports true just once per id, so later calls add nothing. The distance
    // is tested first, so a copy still outside the radius is not marked as seen.
    void NoteLaunches(LaunchLog& log, Vec3 around) {
        for (Drop* drop : LooseDrops()) {
            Vec3 offset = drop->transform().Position() - around;
            // Height is ignored, so a copy high in its flight still belongs to its point.
            offset.y = 0.0f;
            if (glm::length(offset) < 2.0f &&
                log.seen.insert({drop->objectId().index, drop->objectId().generation}).second)
                log.times.push_back(Clock::Now());
        }
    }
};

TEST_F(PlayerHandOverTest, TheStoreGivesUpAtOnceWhatThePointStillNeedsAndNoMore) {
    Carry(R"({"Elements":[{"Count":5,"DropName":"Wood"},{"Count":2,"DropName":"Stone"}]})");
    PointRig<TakeDrop> depot = SpawnPoint("depot", {0, 0, 0}, {{wood, 3}, {stone, 4}});
    PlayerRig rig = SpawnPlayer({0, 0, 0});  // standing on the pad: the first physics step enters it
    Frame();

    // Of 5 wood the point needs 3, so 2 stay; of 2 stone it needs 4, so both go and the kind
    // leaves the store.
    EXPECT_EQ(rig.controller.Store().Count(wood), 2);
    EXPECT_FALSE(rig.controller.Store().Contains(stone));
    // The save shrinks in the same frame, while the copies are still on their way.
    EXPECT_EQ(settings.values.GetString(SaveDataManager::PLAYER_STORE),
              R"({"Elements":[{"Count":2,"DropName":"Wood"}]})");
    EXPECT_TRUE(rig.controller.IsHandingOverTo(depot.point));

    ASSERT_TRUE(RunUntil([&] { return LooseDrops().empty(); }, 4.0f));
    EXPECT_EQ(depot.point.NeedDropCount(wood), 0);
    EXPECT_EQ(depot.point.NeedDropCount(stone), 2);
    // Further frames would reveal a late copy or one counted twice.
    RunFor(0.5f);
    EXPECT_THAT(LooseDrops(), IsEmpty()) << "five copies, each counted once and gone";
    EXPECT_EQ(depot.point.NeedDropCount(stone), 2);
    EXPECT_EQ(rig.controller.Store().Count(wood), 2);
}

// giveDropDelay 0.5 and step 0.2: pauses of 0.5 and 0.3, then nothing left above the step. With 0.1 and 0.2
// there is never a pause. Each wait ends in the first frame at or past its due time.
TEST_F(PlayerHandOverTest, CopiesLeaveWithShrinkingPausesAndThePointSavesThreeSecondsAfterTheLast) {
    // Launch and settle times are seconds after the frame of entry. The settle is the last launch
    // plus 3 s: 0.8 + 3 = 3.8 in the first case, 0 + 3 in the second.
    struct Case {
        float giveDropDelay;
        std::string carried;
        std::vector<double> launches;
        double settled;
    };
    const std::vector<Case> cases = {
        {0.5f,
         R"({"Elements":[{"Count":4,"DropName":"Wood"},{"Count":2,"DropName":"Stone"}]})",
         {0, 0.5, 0.8, 0.8, 0.8, 0.8},
         3.8},
        {0.1f, R"({"Elements":[{"Count":3,"DropName":"Wood"}]})", {0, 0, 0}, 3.0},
    };
    std::vector<PointRig<TakeDrop>> points;
    std::vector<PlayerRig> players;
    std::vector<LaunchLog> logs(cases.size());
    // A negative time marks a point that has not settled yet.
    std::vector<double> entered, settled(cases.size(), -1.0);
    const auto note = [&] {
        for (std::size_t i = 0; i < cases.size(); ++i)
            NoteLaunches(logs[i], {30.0f * static_cast<float>(i), 0, 0});
    };
    // Players start one frame apart because they share one saved store: each Carry replaces it
    // just before the next player reads it. The 30 units between points keep their copies out of
    // each other's 2 unit radius.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Vec3 at{30.0f * static_cast<float>(i), 0, 0};
        Carry(cases[i].carried);
        points.push_back(SpawnPoint("depot " + std::to_string(i), at, {{wood, 10}, {stone, 5}}));
        players.push_back(SpawnPlayer(at, [&](PlayerMoveController& p) {
            SetField(p, "giveDropDelay", cases[i].giveDropDelay);
            SetField(p, "giveDropDelayStep", 0.2f);
        }));
        Frame();  // this player starts with its saved store and, standing on its point's pad, enters it
        // Taken after the frame, so the first copy, launched on entry, lies at time 0.
        entered.push_back(Clock::Now());
        note();
    }
    for (int f = 0; f < 250; ++f) {
        Frame();
        note();
        for (std::size_t i = 0; i < cases.size(); ++i) {
            // The guard keeps the first settle time. The record is looked up in that same frame,
            // so a save that came a frame later would fail here.
            if (settled[i] < 0.0 && !players[i].controller.IsHandingOverTo(points[i].point)) {
                settled[i] = Clock::Now();
                std::vector<LevelDrops> records = SaveDataManager::LevelDropObjects();
                EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const LevelDrops& r) {
                    return r.Id == points[i].point.Id();
                })) << "saved in the frame it unregisters";
            }
        }
    }

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].giveDropDelay);
        ASSERT_EQ(logs[i].times.size(), cases[i].launches.size());
        for (std::size_t k = 0; k < logs[i].times.size(); ++k) {
            const double at = logs[i].times[k] - entered[i];
            EXPECT_GE(at, cases[i].launches[k] - 1e-4) << "copy " << k;
            // Each wait can end up to a frame late and two waits precede the last launches, hence
            // two frames of slack. The settle adds a third wait and gets three.
            EXPECT_LE(at, cases[i].launches[k] + 2 * kFrame + 1e-4) << "copy " << k;
        }
        EXPECT_GE(settled[i] - entered[i], cases[i].settled - 1e-4);
        EXPECT_LE(settled[i] - entered[i], cases[i].settled + 3 * kFrame + 1e-4);
    }
    std::map<std::string, std::vector<StoreData>> saved;
    for (const LevelDrops& record : SaveDataManager::LevelDropObjects()) saved[record.Id] = record.Store;
    EXPECT_THAT(saved["depot 0"], UnorderedElementsAre(StoreData{4, "Wood"}, StoreData{2, "Stone"}));
    EXPECT_THAT(saved["depot 1"], ElementsAre(StoreData{3, "Wood"}));
}

TEST_F(PlayerHandOverTest, EnteringAgainWhileAHandOverIsRegisteredStartsNothing) {
    Carry(R"({"Elements":[{"Count":2,"DropName":"Wood"}]})");
    PointRig<TakeDrop> depot = SpawnPoint("depot", {0, 0, 0}, {{wood, 10}});
    PlayerRig rig = SpawnPlayer({0, 0, 0});
    Frame();
    ASSERT_FALSE(rig.controller.Store().Contains(wood));
    // Gives a second hand-over something to take; without these items the count below would prove
    // nothing.
    for (int i = 0; i < 3; ++i) rig.controller.AddToStore(wood);  // picked up meanwhile

    Stick({1, 0});
    RunFor(0.8f);  // off the pad
    Stick({-1, 0});
    RunFor(0.8f);  // and back on, well within the 3 s wait
    Stick({0, 0});
    ASSERT_LT(glm::length(rig.controller.transform().Position()), 1.0f);
    EXPECT_EQ(rig.controller.Store().Count(wood), 3) << "the second entry took nothing";

    ASSERT_TRUE(RunUntil([&] { return !rig.controller.IsHandingOverTo(depot.point); }, 3.0f));
    // Leaves and enters anew after the settle. The point still needs 10 - 2 = 8 wood, so all 3
    // carried now go.
    Stick({1, 0});
    RunFor(0.8f);
    Stick({-1, 0});
    RunFor(0.8f);
    EXPECT_FALSE(rig.controller.Store().Contains(wood)) << "once settled, the point is served again";
    EXPECT_TRUE(rig.controller.IsHandingOverTo(depot.point));
}

TEST_F(PlayerHandOverTest, AnOverDeliveredKindIsNotGivenAndAPointNeedingNothingIsStillRegistered) {
    PointRig<TakeDrop> depot = SpawnPoint("depot", {0, 0, 0}, {{wood, 2}, {stone, 1}});
    Frame();
    // Added straight to the point, without a player: need 2 minus 3 delivered gives -1.
    for (int i = 0; i < 3; ++i) depot.point.AddToStore(wood);
    EXPECT_EQ(depot.point.NeedDropCount(wood), -1);
    EXPECT_THAT(RowIcons(depot.rows), ElementsAre(stoneIcon))
        << "no row for a kind delivered beyond its need";
    EXPECT_THAT(RowTexts(depot.rows), ElementsAre("1"));

    Carry(R"({"Elements":[{"Count":4,"DropName":"Wood"}]})");
    PlayerRig rig = SpawnPlayer({0, 0, 0});
    Frame();
    // A need of -1 must neither take from the store nor add to it, and the stone still needed is
    // not carried.
    EXPECT_EQ(rig.controller.Store().Count(wood), 4);
    EXPECT_TRUE(rig.controller.IsHandingOverTo(depot.point)) << "registered although nothing was handed";
    // With no copy launched, the 3 s run from the entry: still registered after 2.9 s, released by
    // 3.1 s.
    RunFor(2.9f);
    EXPECT_TRUE(rig.controller.IsHandingOverTo(depot.point));
    RunFor(0.2f);
    EXPECT_FALSE(rig.controller.IsHandingOverTo(depot.point));
    EXPECT_THAT(LooseDrops(), IsEmpty());
}

}  // namespace
}  // namespace sf::test
