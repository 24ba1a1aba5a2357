// The player's settings as the running game applies them (headless; the window's part is in
// game_loop_window_test).
#include "app/game_loop.h"

#include "engine/world.h"
#include "platform/camera.h"
#include "platform/display.h"
#include "platform/haptics.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "render/camera_system.h"
#include "runtime/runtime.h"
#include "storage/memory_settings_store.h"

#include <gtest/gtest.h>

namespace sf {
namespace {

// Runs a GameLoop with no render system over a memory settings store and a haptics recorder, and
// checks what each changed setting does. A test takes a copy of the loop's settings, edits it and
// hands it back through ChangeSettings, then looks at the effect from outside: the calls the
// device got, the frame cap or the camera's position. Building a second loop on the same store
// stands for a restart of the game.
constexpr float kDt = 1.0f / 60.0f;

class GameLoopTest : public testing::Test {
protected:
    void SetUp() override { runtime.world().AddSubsystem(cameras); }
    // The camera system is destroyed before the runtime, so it is taken out of the world here
    // while both still exist.
    void TearDown() override {
        runtime.world().Reset();
        runtime.world().RemoveSubsystem(cameras);
        runtime.services().Reset();
    }

    MemorySettingsStore store;
    RecordingHaptics device;
    Runtime runtime;                        // last, so it ends first
    CameraSystem cameras{runtime.world()};  // made for the runtime's world, and ends before it
};

TEST_F(GameLoopTest, HapticsOffMeansTheDeviceGetsNothing) {
    GameLoop loop(runtime.world(), cameras, nullptr, store, device);
    // The default settings let this call through; the count of 1 is the baseline for the checks
    // below.
    Services::Haptic().Vibrate(10);
    EXPECT_EQ(device.calls.size(), 1u);

    GameSettings off = loop.Settings();
    off.haptics = false;
    loop.ChangeSettings(off);
    Services::Haptic().Vibrate(10);
    Services::Haptic().Pop();
    Services::Haptic().Nope();
    EXPECT_EQ(device.calls.size(), 1u);
    EXPECT_EQ(store.GetString("settings_haptics"), "off");

    GameLoop restarted(runtime.world(), cameras, nullptr, store, device);
    Services::Haptic().Pop();
    EXPECT_EQ(device.calls.size(), 1u) << "the setting is restored at start";
    GameSettings on = restarted.Settings();
    on.haptics = true;
    restarted.ChangeSettings(on);
    Services::Haptic().Pop();
    // The recorder holds the whole history: the first Vibrate, then Initialize and Pop. The calls
    // made while haptics were off left no entry.
    const std::vector<RecordingHaptics::Call> onAgain = {{RecordingHaptics::Kind::Vibrate, 10},
                                                         {RecordingHaptics::Kind::Initialize},
                                                         {RecordingHaptics::Kind::Pop}};
    EXPECT_EQ(device.calls, onAgain) << "switched on, the device is opened before it is used";
}

TEST_F(GameLoopTest, TheFrameCapFollowsTheFrameRateSetting) {
    Display::SetTargetFrameRate(60);
    GameLoop loop(runtime.world(), cameras, nullptr, store, device);
    EXPECT_EQ(loop.FrameCap(), 60);
    GameSettings battery = loop.Settings();
    battery.frameRate = 30;
    loop.ChangeSettings(battery);
    EXPECT_EQ(loop.FrameCap(), 30);
    // The game sets its target again when a level starts; the setting still caps it.
    Display::SetTargetFrameRate(60);
    EXPECT_EQ(loop.FrameCap(), 30);
    // A new loop on the same store starts with the cap of 30, so the setting was stored and not
    // just held by the first loop.
    EXPECT_EQ(GameLoop(runtime.world(), cameras, nullptr, store, device).FrameCap(), 30);
}

TEST_F(GameLoopTest, CameraShakeOffHoldsTheCameraStillThroughTheRigsNoise) {
    Camera& camera = CreateObject("Main Camera").AddComponent<Camera>();
    VirtualCamera& rig = CreateObject("Virtual Camera").AddComponent<VirtualCamera>();
    rig.follow = &CreateObject("Player");
    rig.offset = {0.0f, 10.0f, -6.0f};
    GameLoop loop(runtime.world(), cameras, nullptr, store, device);
    loop.Advance(InputFrame{}, kDt);
    // With no noise set yet, this is where the rig puts the camera.
    const Vec3 rest = camera.transform().Position();

    rig.noise.amplitudeGain = 2.0f;
    float shaken = 0.0f;
    for (int i = 0; i < 30; ++i) {
        loop.Advance(InputFrame{}, kDt);
        // The largest distance over 30 frames counts, since a single frame may happen to lie near
        // the rest position.
        shaken = std::max(shaken, glm::length(camera.transform().Position() - rest));
    }
    EXPECT_GT(shaken, 0.01f);

    GameSettings still = loop.Settings();
    still.cameraShake = false;
    loop.ChangeSettings(still);
    for (int i = 0; i < 30; ++i) {
        loop.Advance(InputFrame{}, kDt);
        // Equality is exact although the rig's gain is still 2, so the setting alone keeps the
        // camera still.
        EXPECT_EQ(camera.transform().Position(), rest);
    }
}

}  // namespace
}  // namespace sf
