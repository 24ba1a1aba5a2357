// Teaching after the tutorial, in the bundled levels: each one-time hint of a fight level shows the first
// time it matters, points the tutorial's arrow at its pad and leaves the hint line as it found it, and never
// shows again in the save, also after a restart; the hand over the stick on Level 1 goes with the first move.
#include "bundled_content_test.h"
#include "combat/build_tower.h"
#include "combat/player_base.h"
#include "core/save_data_manager.h"
#include "economy/take_drop.h"
#include "items/drop_info.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "player/player_move_controller.h"
#include "tutorial/drag_hand.h"
#include "tutorial/one_time_hints.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sf {
namespace {

constexpr float kDt = 1.0f / 60.0f;

float FlatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2{a.x - b.x, a.z - b.z}); }

class LevelHintsTest : public BundledContentTest {
public:  // the cases' steps use these too
    /// Loads the scene afresh, as a restart of the game does (the save stays).
    void Load(const char* scene) {
        ASSERT_TRUE(runtime.world().LoadSceneNow(scene));
        Frames(2);
        player = FindObjectOfType<PlayerMoveController>();
        hints = FindObjectOfType<OneTimeHints>();
        keep = FindObjectOfType<PlayerBase>();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(hints, nullptr);
        ASSERT_NE(keep, nullptr);
        line = &Named<Text>("Hint");
        arrow = &ChildOf(hints->gameObject(), "Arrow");
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) runtime.world().RunFrame(kDt);
    }
    /// The active component of type T on the object called `name`.
    template <class T>
    static T& Named(std::string_view name) {
        for (T* found : FindObjectsOfType<T>())
            if (found->gameObject().Name() == name) return *found;
        ADD_FAILURE() << "no " << name;
        throw std::runtime_error("missing object");
    }
    static GameObject& ChildOf(GameObject& parent, std::string_view name) {
        for (Transform* child : parent.transform().Children())
            if (child->gameObject().Name() == name) return child->gameObject();
        ADD_FAILURE() << "no " << name << " under " << parent.Name();
        throw std::runtime_error("missing object");
    }
    void Carry(std::string_view kind, int count) {
        const DropInfo* drop = runtime.world().FindAsset<DropInfo>(kind);
        ASSERT_NE(drop, nullptr);
        for (int i = 0; i < count; ++i) player->AddToStore(drop);
    }
    /// The player stands `offset` from `pad` (a teleport at the next physics step).
    void StandBy(const TakeDrop& pad, Vec3 offset) {
        player->transform().SetPosition(pad.transform().Position() + offset);
        Frames(3);
    }
    /// The player puts down all it carries, so that no other pad's hint comes due.
    void PutDownAll() {
        while (!player->Store().Empty())
            player->RemoveFromStore(player->Store().Entries().front().kind, 1000);
    }
    /// One unit of the pad's first need arrives, as from a hand-over.
    static void HandOne(TakeDrop& pad) { pad.AddToStore(pad.NeedDrops().front().Drop); }

    PlayerMoveController* player = nullptr;
    OneTimeHints* hints = nullptr;
    PlayerBase* keep = nullptr;
    Text* line = nullptr;
    GameObject* arrow = nullptr;
};

struct HintCase {
    std::string id;
    std::string pad;  // the object the arrow must hover over
    /// Makes the hint due on the loaded Level 3.
    std::function<void(LevelHintsTest&)> bringAbout;
};

TEST_F(LevelHintsTest, EachHintShowsTheFirstTimeItMattersThenNeverAgainInTheSave) {
    const std::vector<HintCase> cases = {
        {"frost_tower", "Frost East",
         [](LevelHintsTest& t) {
             t.Carry("Stone", 2);
             t.StandBy(Named<TakeDrop>("Frost East"), {0.0f, 0.0f, 4.0f});
         }},
        // The east crossbow stands from the start; its next level wants wood.
        {"tower_upgrade", "Crossbow East",
         [](LevelHintsTest& t) {
             t.Carry("Wood", 2);
             t.StandBy(Named<TakeDrop>("Crossbow East"), {2.0f, 0.0f, -4.0f});
         }},
        {"ruins", "Recovery Point",
         [](LevelHintsTest& t) {
             t.keep->AddDamage(t.keep->BaseHp());
             t.Frames(3);
         }},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.id);
        store.DeleteAll();
        Load("Level 3");
        const std::string authored = line->text;
        // A copy: the restart below makes the scene's hints anew.
        std::optional<OneTimeHint> expected;
        for (const OneTimeHint& hint : hints->Hints())
            if (hint.Id == c.id) expected = hint;
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(hints->Shown(), nullptr) << "nothing is due at the start";
        EXPECT_FALSE(arrow->ActiveSelf());

        c.bringAbout(*this);
        TakeDrop& pad = Named<TakeDrop>(c.pad);
        ASSERT_NE(hints->Shown(), nullptr);
        ASSERT_EQ(hints->Shown()->Id, c.id);
        EXPECT_EQ(line->text, expected->Text);
        EXPECT_TRUE(arrow->ActiveSelf());
        EXPECT_LT(FlatDistance(arrow->transform().Position(), pad.transform().Position()), 0.05f);
        EXPECT_TRUE(SaveDataManager::HasSeenHint(c.id)) << "saved as it shows";
        const std::string lineUnder = c.id == "ruins" ? "Rebuild the keep at its ruins" : authored;

        // Doing the thing takes it down, and the line says again what it said.
        PutDownAll();
        HandOne(pad);
        Frames(2);
        EXPECT_EQ(hints->Shown(), nullptr);
        EXPECT_FALSE(arrow->ActiveSelf());
        EXPECT_EQ(line->text, lineUnder);

        // A restart (the save kept, the level progress too), and the same moment again: not this hint
        // (another not yet seen may come due for a pad nearby).
        Load("Level 3");
        c.bringAbout(*this);
        Frames(60);
        if (hints->Shown() != nullptr) {
            EXPECT_NE(hints->Shown()->Id, c.id);
        }
        EXPECT_EQ(arrow->ActiveSelf(), hints->Shown() != nullptr);
        EXPECT_NE(line->text, expected->Text);
    }
}

TEST_F(LevelHintsTest, AHintLeftAloneGoesAfterItsSecondsAndTheKeepsFallTakesAPadHintDown) {
    Load("Level 3");
    const std::string authored = line->text;
    TakeDrop& frost = Named<TakeDrop>("Frost East");
    Carry("Stone", 2);
    StandBy(frost, {0.0f, 0.0f, 4.0f});
    const OneTimeHint* shown = hints->Shown();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Id, "frost_tower");
    PutDownAll();  // the crossbow nearby would want the stones next
    Frames(static_cast<int>(shown->Seconds / kDt) - 10);
    EXPECT_EQ(hints->Shown(), shown) << "stands for its seconds";
    Frames(20);
    EXPECT_EQ(hints->Shown(), nullptr);
    EXPECT_EQ(line->text, authored);

    // The next hint is due by the crossbow; the keep falls while it shows. The pads are locked now: the pad
    // hint goes at once, and the line tells of the keep (then of the ruins, the first time).
    StandBy(Named<TakeDrop>("Crossbow East"), {2.0f, 0.0f, -4.0f});
    Carry("Wood", 1);
    Frames(2);
    ASSERT_NE(hints->Shown(), nullptr);
    EXPECT_EQ(hints->Shown()->Id, "tower_upgrade");
    keep->AddDamage(keep->BaseHp());
    EXPECT_EQ(hints->Shown(), nullptr);
    EXPECT_EQ(line->text, "Rebuild the keep at its ruins");
    Frames(2);
    ASSERT_NE(hints->Shown(), nullptr);
    EXPECT_EQ(hints->Shown()->Id, "ruins");
    EXPECT_EQ(line->text, hints->Shown()->Text);

    // Rebuilt: the ruins hint goes and the keep's hint gives the line back as it was before the fall.
    auto& ruins = Named<TakeDrop>("Recovery Point");
    for (const DropCount& need : ruins.NeedDrops())
        for (int i = 0; i < need.Count; ++i) ruins.AddToStore(need.Drop);
    Frames(3);
    EXPECT_GT(keep->CurrentHp(), 0.0f);
    EXPECT_EQ(hints->Shown(), nullptr);
    EXPECT_EQ(line->text, authored);
}

TEST_F(LevelHintsTest, TheHandShowsTheFirstDragUntilThePlayerMovesThenNeverAgain) {
    ASSERT_TRUE(runtime.world().LoadSceneNow("Level 1"));
    Frames(2);
    DragHand* hand = FindObjectOfType<DragHand>();
    ASSERT_NE(hand, nullptr);
    GameObject& picture = ChildOf(hand->gameObject(), "Hand");
    ASSERT_TRUE(hand->IsShowing());
    EXPECT_TRUE(picture.ActiveInHierarchy());

    // It drags: the picture travels up over the stick's place and comes back for the next drag.
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        lowest = std::min(lowest, picture.transform().LocalPosition().y);
        highest = std::max(highest, picture.transform().LocalPosition().y);
    }
    EXPECT_LT(lowest, 10.0f);
    EXPECT_GT(highest, 150.0f);
    EXPECT_TRUE(hand->IsShowing()) << "standing still, the player still needs it";

    InputFrame walk;
    walk.move = {0.0f, 1.0f};
    Input::SetCurrent(walk);
    Frames(3);
    Input::SetCurrent({});
    EXPECT_FALSE(hand->IsShowing());
    EXPECT_FALSE(picture.ActiveInHierarchy());
    EXPECT_TRUE(SaveDataManager::HasSeenHint("first_drag"));

    // Level 1 again in the same save: the player has moved before.
    ASSERT_TRUE(runtime.world().LoadSceneNow("Level 1"));
    Frames(2);
    hand = FindObjectOfType<DragHand>();
    ASSERT_NE(hand, nullptr);
    EXPECT_FALSE(hand->IsShowing());
    EXPECT_FALSE(ChildOf(hand->gameObject(), "Hand").ActiveInHierarchy());
}

}  // namespace
}  // namespace sf
