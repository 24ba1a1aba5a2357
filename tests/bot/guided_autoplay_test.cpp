// The guided bot in the bundled Level 1 with the tutorial held back, so the test alone decides what the
// arrows show: the bot goes where they are drawn and nowhere else.
#include "bot/guided_autoplay.h"
#include "bundled_content_test.h"
#include "engine/world.h"
#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/scene.h"
#include "player/player_move_controller.h"
#include "render/camera_system.h"
#include "tutorial/tutorial_controller.h"

#include <algorithm>
#include <optional>

namespace sf {
namespace {

constexpr Vec2 kScreen{540.0f, 960.0f};

float Flat(Vec3 a, Vec3 b) { return glm::length(Vec2{a.x - b.x, a.z - b.z}); }

class GuidedAutoplayTest : public BundledContentTest {
protected:
    void SetUp() override {
        BundledContentTest::SetUp();
        runtime.world().AddSubsystem(cameras);  // the camera follows the player, as in the game
        ASSERT_TRUE(runtime.world().LoadSceneNow("Level 1"));
        tutorial = FindObjectOfType<TutorialController>();
        ASSERT_NE(tutorial, nullptr);
        tutorial->SetEnabled(false);
        Play(0.1);
        player = FindObjectOfType<PlayerMoveController>();
        ASSERT_NE(player, nullptr);
        start = player->transform().Position();
    }
    void TearDown() override {
        runtime.world().RemoveSubsystem(cameras);
        BundledContentTest::TearDown();
    }
    /// Game seconds with the bot on the stick; returns how far from `start` the player got at most.
    float Play(double seconds) {
        float farthest = 0.0f;
        for (const double end = Clock::Now() + seconds; Clock::Now() < end;) {
            // Held on its heading the way the tutorial turns it each frame (it rides on the turning player).
            if (navigationHeading) {
                Transform& navigation = Navigation().transform();
                navigation.LookAt(navigation.Position() + *navigationHeading);
            }
            InputFrame input;
            input.move = bot.Steer(Clock::Now(), kScreen);
            Input::SetCurrent(input);
            runtime.world().RunFrame(1.0f / 60.0f);
            if (player) farthest = std::max(farthest, Flat(player->transform().Position(), start));
        }
        return farthest;
    }
    GameObject& Arrow() { return *tutorial->tutorialArrowTransform; }
    GameObject& Navigation() { return *tutorial->navigationArrowTransform; }

    CameraSystem cameras{runtime.world()};
    GuidedAutoplay bot;
    TutorialController* tutorial = nullptr;
    PlayerMoveController* player = nullptr;
    Vec3 start{0.0f};
    std::optional<Vec3> navigationHeading;
};

TEST_F(GuidedAutoplayTest, WalksToTheSpotUnderTheArrowOnScreenAndStaysThere) {
    const Vec3 spot = start + Vec3{2.0f, 0.0f, 3.0f};
    Arrow().SetActive(true);
    Arrow().transform().SetPosition(spot + Vec3{0.0f, 6.0f, 0.0f});
    ASSERT_TRUE(Camera::Main()->WorldToScreen(Arrow().transform().Position(), kScreen));
    Play(3.0);
    EXPECT_LT(Flat(player->transform().Position(), spot), 0.5f);
    Play(2.0);
    EXPECT_LT(Flat(player->transform().Position(), spot), 0.5f) << "it stands under the arrow";
}

TEST_F(GuidedAutoplayTest, OffScreenItFollowsTheArrowAtItsFeetNotWhereTheTargetIs) {
    // The target far up the level, the arrow at the feet turned east: only the drawn arrow says where to go.
    Arrow().SetActive(true);
    Arrow().transform().SetPosition(start + Vec3{0.0f, 6.0f, 80.0f});
    const auto drawn = Camera::Main()->WorldToScreen(Arrow().transform().Position(), kScreen);
    ASSERT_TRUE(!drawn || drawn->y < 0.0f) << "the target lies beyond the top of the screen";
    Navigation().SetActive(true);
    navigationHeading = Vec3{1.0f, 0.0f, 0.0f};
    Play(1.0);
    const Vec3 at = player->transform().Position();
    EXPECT_GT(at.x - start.x, 3.0f);
    EXPECT_LT(std::abs(at.z - start.z), 0.5f);
}

TEST_F(GuidedAutoplayTest, WithNoArrowItLooksAboutNearTheLastSpotAnArrowShowed) {
    const Vec3 spot = start + Vec3{-1.0f, 0.0f, 4.0f};
    Arrow().SetActive(true);
    Arrow().transform().SetPosition(spot + Vec3{0.0f, 6.0f, 0.0f});
    Play(3.0);
    ASSERT_LT(Flat(player->transform().Position(), spot), 0.5f);
    Arrow().SetActive(false);
    float farthest = 0.0f;
    float nearest = 1e9f;
    for (int look = 0; look < 40; ++look) {
        Play(0.25);
        const float d = Flat(player->transform().Position(), spot);
        farthest = std::max(farthest, d);
        nearest = std::min(nearest, d);
    }
    EXPECT_GT(farthest, 2.0f) << "it walks out to look about";
    EXPECT_LT(farthest, 8.0f) << "and never far from where it was sent";
    EXPECT_LT(nearest, 0.5f) << "and comes back to the spot, so it walks into a pad it stood on";
}

}  // namespace
}  // namespace sf
