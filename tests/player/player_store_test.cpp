// The carried store in a running scene: counts, the saved records, the panel rows, the floating label, the
// change event and the stack on the back.
#include "../game_fixture/game_scene.h"

#include "core/save_data_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Reads the store from two sides, as the running player holds it and as the save text records it,
// because the two may list the kinds in different orders.
class PlayerStoreTest : public GameSceneTest {
protected:
    std::string SavedStore() const { return settings.values.GetString(SaveDataManager::PLAYER_STORE); }
    // Flattens the store into kind and count pairs in its own iteration order, so that a test can
    // check the positions of the kinds as well as their counts.
    static std::vector<std::pair<const DropInfo*, int>> Carried(const PlayerMoveController& player) {
        std::vector<std::pair<const DropInfo*, int>> carried;
        player.Store().ForEach([&](const DropInfo* kind, int count) { carried.emplace_back(kind, count); });
        return carried;
    }
    // Adds one item per call, so each one goes through its own save, pulse and change event.
    void Add(PlayerMoveController& player, const DropInfo* kind, int times) {
        for (int i = 0; i < times; ++i) player.AddToStore(kind);
    }
};

// Follows one store through adding, over-removal, reuse of a freed position and emptying. The
// totals at the end count the whole run: 2 + 1 + 1 + 3 = 7 items entered, and 4 removals took
// something.
TEST_F(PlayerStoreTest, CountsRowsAndSavedRecordsFollowEveryChangeInStoreOrder) {
    PlayerRig rig = SpawnPlayer({0, 0, 0});
    Frame();
    PlayerMoveController& player = rig.controller;
    EXPECT_FALSE(rig.storePanel.ActiveSelf()) << "an empty store hides its panel";

    Add(player, wood, 2);
    Add(player, stone, 1);
    EXPECT_THAT(Carried(player), ElementsAre(std::pair{wood, 2}, std::pair{stone, 1}));
    EXPECT_EQ(SavedStore(), R"({"Elements":[{"Count":2,"DropName":"Wood"},{"Count":1,"DropName":"Stone"}]})");
    EXPECT_THAT(RowTexts(rig.storePanel), ElementsAre("2", "1"));
    EXPECT_THAT(RowIcons(rig.storePanel), ElementsAre(woodIcon, stoneIcon));
    EXPECT_TRUE(rig.storePanel.ActiveSelf());

    player.RemoveFromStore(wood, 5);  // more than carried: the whole kind goes
    Add(player, crystal, 1);          // takes the freed first position in the store, not in the save
    EXPECT_THAT(Carried(player), ElementsAre(std::pair{crystal, 1}, std::pair{stone, 1}));
    EXPECT_THAT(RowIcons(rig.storePanel), ElementsAre(crystalIcon, stoneIcon));
    // The save dropped the wood record and appended crystal behind stone, while the store put
    // crystal in the position wood had left. The rows follow the store.
    EXPECT_EQ(SavedStore(),
              R"({"Elements":[{"Count":1,"DropName":"Stone"},{"Count":1,"DropName":"Crystal"}]})");

    Add(player, crystal, 3);
    player.RemoveFromStore(crystal, 2);
    EXPECT_THAT(Carried(player), ElementsAre(std::pair{crystal, 2}, std::pair{stone, 1}));
    EXPECT_THAT(RowTexts(rig.storePanel), ElementsAre("2", "1"));
    EXPECT_EQ(SavedStore(),
              R"({"Elements":[{"Count":1,"DropName":"Stone"},{"Count":2,"DropName":"Crystal"}]})");

    // Both counts are taken just before the removal that finds nothing, so that one stray write or
    // pulse would show.
    const std::size_t writes = settings.journal.size();
    const std::size_t buzzes = haptics.calls.size();
    player.RemoveFromStore(wood, 1);  // not carried
    EXPECT_EQ(settings.journal.size(), writes) << "a removal of what is not carried saves nothing";
    EXPECT_EQ(haptics.calls.size(), buzzes);

    player.RemoveFromStore(crystal, 2);
    player.RemoveFromStore(stone, 1);
    EXPECT_THAT(Carried(player), IsEmpty());
    EXPECT_EQ(SavedStore(), R"({"Elements":[]})");
    EXPECT_FALSE(rig.storePanel.ActiveSelf());
    // The panel is hidden at once, but the row objects are checked only after a frame has run,
    // when their destruction is complete.
    Frame();
    EXPECT_THAT(LiveChildren(rig.storePanel), IsEmpty()) << "the last rows are gone with the frame";
    EXPECT_EQ(Vibrations(20), 7) << "one 20 ms pulse per item that entered";
    EXPECT_EQ(Vibrations(10), 4) << "one 10 ms pulse per removal";
}

// Records the count of one kind at the moment the change event fires, which shows whether the
// event comes before or after the store changes.
struct StoreProbe {
    const PlayerMoveController* player = nullptr;
    const DropInfo* kind = nullptr;
    std::vector<int> seen;
    void Heard() { seen.push_back(player->Store().Count(kind)); }
};

// The adds are heard as 1, 2, 3. Removing 2 from 3 is heard as 3 and removing the last one as 1,
// because the event fires before the count goes down. A listener that needs the count after a
// removal can't read it from the store during the event.
TEST_F(PlayerStoreTest, ListenersSeeTheNewCountAfterAnAddAndTheOldCountDuringARemoval) {
    PlayerRig rig = SpawnPlayer({0, 0, 0});
    Frame();
    StoreProbe probe{&rig.controller, wood, {}};
    rig.controller.OnChangeStore.AddListener<&StoreProbe::Heard>(&probe);

    Add(rig.controller, wood, 3);
    rig.controller.RemoveFromStore(wood, 2);
    rig.controller.RemoveFromStore(wood, 1);
    rig.controller.RemoveFromStore(wood, 1);  // gone already: no event
    EXPECT_THAT(probe.seen, ElementsAre(1, 2, 3, 3, 1));
    // The listener is registered by the address of a local, so it is taken off while the probe
    // still exists.
    rig.controller.OnChangeStore.RemoveListener<&StoreProbe::Heard>(&probe);
}

TEST_F(PlayerStoreTest, AnItemThatEntersShowsAFloatingPlusOneThatRisesAndGoesAfterASecond) {
    PlayerRig rig = SpawnPlayer({3, 0, 2});
    SpawnCamera();
    Frame();
    rig.controller.AddToStore(stone);

    std::vector<LootEffect*> labels = FindObjectsOfType<LootEffect>();
    ASSERT_EQ(labels.size(), 1u);
    GameObject& label = labels[0]->gameObject();
    const Text* text = label.GetComponentInChildren<Text>();
    const Image* icon = label.GetComponentInChildren<Image>();
    ASSERT_TRUE(text && icon);
    EXPECT_EQ(text->text, "+1");
    EXPECT_EQ(icon->sprite, stoneIcon);
    const Vec3 born = label.transform().Position();
    EXPECT_LE(glm::length(born - Vec3(3, 2, 2)), 1.0f) << "within a unit ball around 2 above the character";
    // A Ref turns false once its object is destroyed, so it can still be asked when the plain
    // reference must no longer be used.
    const Ref<GameObject> alive = &label;

    RunFor(0.5f);
    ASSERT_TRUE(alive);
    EXPECT_GT(label.transform().Position().y, born.y + 0.5f) << "rising by 1 with a bounce";
    // 0.5 s + 0.52 s is just past the second the label lives.
    RunFor(0.52f);
    EXPECT_FALSE(alive) << "destroyed when its second-long tween ends";
}

// With 2 items per shown one, the quotients are 0.5, 1.5, 2.5 and 3.5, and halves go to the even
// neighbour: 0, 2, 2 and 4. A single carried item therefore shows nothing.
TEST_F(PlayerStoreTest, TheStackShowsOneItemPerStackPerDropRoundedHalfToEven) {
    struct Case {
        int carried;
        std::size_t shown;
    };
    const std::vector<Case> cases = {{1, 0}, {3, 2}, {5, 2}, {7, 4}};
    std::vector<PlayerRig> players;
    for (std::size_t i = 0; i < cases.size(); ++i)
        players.push_back(SpawnPlayer({5.0f * static_cast<float>(i), 0, 0},
                                      [](PlayerMoveController& p) { SetField(p, "stackPerDrop", 2); }));
    // The four players start together, before anything is added. A player starting later would
    // load the store that an earlier one had already saved.
    Frame();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Add(players[i].controller, wood, cases[i].carried);
        EXPECT_EQ(LiveChildren(players[i].stack).size(), cases[i].shown) << cases[i].carried << " carried";
    }
}

// Three different offsets make each axis recognisable in the positions. A layer holds 2 x 2 items
// and fills along z first, then x. The 4 wood fill the lower layer, so the 2 stone go on at y =
// 0.25 instead of starting a stack of their own.
TEST_F(PlayerStoreTest, StackItemsFillLayersOfTheGridAcrossKindsAndCannotBePickedUp) {
    PlayerRig rig = SpawnPlayer({0, 0, 0}, [](PlayerMoveController& p) {
        SetField(p, "xOffset", 0.5f);
        SetField(p, "yOffset", 0.25f);
        SetField(p, "zOffset", 0.75f);
    });
    // Taken before anything is added, because adding an item punches the scale.
    const Vec3 startScale = rig.stack.transform().LocalScale();
    Frame();
    Add(rig.controller, wood, 4);
    Add(rig.controller, stone, 2);

    std::vector<Vec3> positions;
    std::vector<const DropInfo*> kinds;
    for (GameObject* item : LiveChildren(rig.stack)) {
        positions.push_back(item->transform().LocalPosition());
        kinds.push_back(item->GetComponent<Drop>()->GetDropInfo());
        EXPECT_FALSE(item->GetComponent<Collider>()->Enabled()) << "physics removed";
    }
    EXPECT_THAT(positions, ElementsAre(Vec3(0, 0, 0), Vec3(0, 0, 0.75f), Vec3(0.5f, 0, 0),
                                       Vec3(0.5f, 0, 0.75f), Vec3(0, 0.25f, 0), Vec3(0, 0.25f, 0.75f)));
    EXPECT_THAT(kinds, ElementsAre(wood, wood, wood, wood, stone, stone));

    // Gives the punch time to end before the scale is compared.
    RunFor(0.4f);
    EXPECT_EQ(rig.stack.transform().LocalScale(), startScale) << "the punch ends at the start scale";
    EXPECT_THAT(LooseDrops(), IsEmpty()) << "nothing on the back was claimed as a loose drop";
    EXPECT_EQ(rig.controller.Store().Count(wood), 4);
}

// With the stack switched off, the container keeps the child and the scale it was given, through
// adds and removals alike.
TEST_F(PlayerStoreTest, WithoutTheStackTheContainerIsNeverTouched) {
    PlayerRig rig =
        SpawnPlayer({0, 0, 0}, [](PlayerMoveController& p) { SetField(p, "isNeedStack", false); });
    GameObject& authored = CreateObject("Authored", &rig.stack.transform());
    rig.stack.transform().SetLocalScale(Vec3(2.0f));
    Frame();
    Add(rig.controller, wood, 3);
    rig.controller.RemoveFromStore(wood, 1);
    // Looked at after each frame, since a punch ends at the start scale and a single check at the
    // end could miss it.
    for (int i = 0; i < 10; ++i) {
        Frame();
        ASSERT_EQ(rig.stack.transform().LocalScale(), Vec3(2.0f)) << "no punch";
    }
    EXPECT_THAT(LiveChildren(rig.stack), ElementsAre(&authored));
}

// The catalogue has no "Gold", so that record is skipped and the kinds around it keep their order.
TEST_F(PlayerStoreTest, TheSavedStoreIsCarriedAgainAtStartAndNamesTheCatalogueLacksAreLeftOut) {
    settings.values.SetString(SaveDataManager::PLAYER_STORE,
                              R"({"Elements":[{"Count":3,"DropName":"Stone"},{"Count":4,"DropName":"Gold"},)"
                              R"({"Count":2,"DropName":"Wood"}]})");
    PlayerRig rig = SpawnPlayer({0, 0, 0});
    Frame();
    EXPECT_THAT(Carried(rig.controller), ElementsAre(std::pair{stone, 3}, std::pair{wood, 2}));
    EXPECT_THAT(RowTexts(rig.storePanel), ElementsAre("3", "2"));
    // One shown item for each of the 3 stone and 2 wood that were loaded.
    EXPECT_EQ(LiveChildren(rig.stack).size(), 5u);

    rig.controller.AddToStore(wood);
    // The next save is written from what is carried, so the skipped record disappears from it for
    // good.
    EXPECT_EQ(SavedStore(), R"({"Elements":[{"Count":3,"DropName":"Stone"},{"Count":3,"DropName":"Wood"}]})");
}

}  // namespace
}  // namespace sf::test
