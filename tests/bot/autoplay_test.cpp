// The ordinary bot in the bundled levels, stepped frame by frame on the real physics.
#include "bot/autoplay.h"
#include "bot/bot_moves.h"
#include "bot/bot_view.h"
#include "bundled_content_test.h"
#include "combat/enemy.h"
#include "core/save_data_manager.h"
#include "economy/open_location_trigger.h"
#include "economy/portal.h"
#include "economy/resource.h"
#include "items/drop.h"
#include "items/drop_info.h"
#include "platform/clock.h"
#include "platform/scene.h"
#include "player/player_move_controller.h"

#include <algorithm>

namespace sf {
namespace {

class AutoplayTest : public BundledContentTest {
protected:
    /// Game seconds with the bot on the stick, until `done` holds; false if it never did.
    template <class Done>
    bool PlayUntil(double seconds, Done done) {
        for (const double end = Clock::Now() + seconds; Clock::Now() < end;) {
            InputFrame input;
            input.move = bot.Steer(Clock::Now());
            Input::SetCurrent(input);
            runtime.world().RunFrame(1.0f / 60.0f);
            if (done()) return true;
        }
        return false;
    }

    Autoplay bot;
};

TEST_F(AutoplayTest, APortalThatTurnsOnUnderThePlayerIsWalkedIntoAgainAndWins) {
    // The gate already open and the portal's needs in the player's store; the player starts in the portal, so
    // its hand-over starts at once and the portal turns on while the player still stands inside it, which
    // is no entry: the level is won only by walking out and in again.
    SaveDataManager::SetLevelBuyObjects({"gate"});
    SaveDataManager::SetPlayerStore({{3, "Crystal"}, {3, "Wood"}});
    ASSERT_TRUE(runtime.world().LoadSceneNow("Level 1"));
    PlayerMoveController* player = FindObjectOfType<PlayerMoveController>();
    Portal* portal = FindObjectOfType<Portal>();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(portal, nullptr);
    player->transform().SetPosition(portal->transform().Position());

    ASSERT_TRUE(PlayUntil(10.0, [&] { return portal->IsActive(); })) << "the hand-over fills the portal";
    EXPECT_TRUE(player->IsCanMove()) << "turning on under the player does not win by itself";
    EXPECT_TRUE(PlayUntil(10.0, [&] { return !player->IsCanMove(); })) << "the bot walks out and in again";
    EXPECT_EQ(SaveDataManager::LastLevel(), 2);
}

TEST_F(AutoplayTest, RocksATowerHidesFromThePlayerStillPayForTheGate) {
    // Level 3 with both new towers standing and the gate short of stone alone. From just west of the new
    // crossbow tower every rock is hidden, though rocks are in view from where the level began. The bot heads
    // for one and walks round the tower. Taking the gate for unpayable from there, it used to turn for home,
    // and a step later, with rocks in view again, turn back, for good.
    SaveDataManager::SetLevelBuyObjects({"crossbow-west", "frost-east"});
    SaveDataManager::SetLevelDropObjects({{"field-gate", {{6, "Wood"}}}});
    ASSERT_TRUE(runtime.world().LoadSceneNow("Level 3"));
    PlayerMoveController* player = FindObjectOfType<PlayerMoveController>();
    OpenLocationTrigger* gate = FindObjectOfType<OpenLocationTrigger>();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(gate, nullptr);
    const Vec3 home = player->transform().Position();
    PlayUntil(0.5, [] { return false; });  // the bot sees the player where the level begins; the towers rise

    const Vec3 behindTower{-5.0f, 0.0f, -9.5f};
    player->transform().SetPosition(behindTower);
    const DropInfo* stone = runtime.world().FindAsset<DropInfo>("Stone");
    float towardRock = -1.0f;  // how nearly the stick points at a rock, as the cosine to the nearest in angle
    const Vec2 stick = bot.Steer(Clock::Now());
    const View view;
    for (const NodeSight& node : view.Nodes()) {
        if (node.yields != stone) continue;
        const Vec3 rock = node.position;
        ASSERT_FALSE(view.WayClear(behindTower, rock, node.seen))
            << "the rock at " << rock.x << ", " << rock.z << " is in view from behind the tower";
        towardRock = std::max(towardRock, glm::dot(stick, Toward(behindTower, rock)));
    }
    EXPECT_GT(towardRock, 0.999f) << "the bot heads for a rock, not home (" << stick.x << ", " << stick.y
                                  << "; home lies at " << Toward(behindTower, home).x << ", "
                                  << Toward(behindTower, home).y << ")";
    EXPECT_TRUE(PlayUntil(60.0, [&] { return gate->IsOpen(); })) << "the stone reaches the gate";
}

TEST_F(AutoplayTest, AGoblinBeyondTheFordsWallOfLightIsLeftAloneAndOneOnThisSideIsFought) {
    // Level 3 with the ford's gate still shut and the player against the near side of its wall of light. A
    // grunt that stopped to fight the player on the far side stays there while the player is in sight, and
    // pushing toward it through the wall held the bot there for good; the same grunt on this side is fought.
    const struct {
        const char* where;
        Vec3 grunt;
        bool fought;
    } cases[] = {{"beyond the wall", {0.0f, 0.0f, 0.2f}, false}, {"on this side", {2.0f, 0.0f, -4.2f}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_TRUE(runtime.world().LoadSceneNow("Level 3"));
        PlayerMoveController* player = FindObjectOfType<PlayerMoveController>();
        ASSERT_NE(player, nullptr);
        PlayUntil(0.5, [] { return false; });
        const Vec3 atWall{0.0f, 0.0f, -2.6f};
        player->transform().SetPosition(atWall);
        const GameObject* grunt = bundled.Template("Grunt");
        ASSERT_NE(grunt, nullptr);
        Instantiate(*grunt, c.grunt, kIdentity);
        runtime.world().RunFrame(1.0f / 60.0f);

        const Vec2 stick = bot.Steer(Clock::Now());
        EXPECT_EQ(glm::dot(stick, Toward(atWall, c.grunt)) > 0.9f, c.fought)
            << "stick " << stick.x << ", " << stick.y;
        if (!c.fought) {
            EXPECT_TRUE(PlayUntil(5.0, [&] {
                return FlatDistance(player->transform().Position(), atWall) > 2.0f;
            })) << "the bot goes on with its work";
        }
    }
}

}  // namespace
}  // namespace sf
