// The ordinary bot in the bundled Level 1, stepped frame by frame on the real physics.
#include "app/autoplay.h"
#include "bundled_content_test.h"
#include "core/save_data_manager.h"
#include "economy/portal.h"
#include "platform/clock.h"
#include "platform/scene.h"
#include "player/player_move_controller.h"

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

}  // namespace
}  // namespace sf
