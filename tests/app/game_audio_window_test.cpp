// The speakers in a real window through SDL's disk audio driver, which writes what it mixes to a file in
// real time: the bundled Level 3 is quiet but for its ambient bed until an item lands in the player's stack,
// and the landing is in the file. Without an audio device the game goes on silent.
#include "app/game_loop.h"
#include "app/game_types.h"

#include "content/content_loader.h"
#include "core/game_vault_manager.h"
#include "device/sdl_audio.h"
#include "device/window.h"
#include "engine/world.h"
#include "items/drop.h"
#include "platform/haptics.h"
#include "platform/scene.h"
#include "player/player_move_controller.h"
#include "render/camera_system.h"
#include "render/render_system.h"
#include "render/renderer.h"
#include "runtime/runtime.h"
#include "storage/memory_settings_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace sf {
namespace {

constexpr float kDt = 1.0f / 60.0f;
// An effect at the default volume peaks far above this; the ambient bed stays far below it.
constexpr int kAudible = 3000;

/// The loudest of `samples` from byte `fromByte` up to byte `toByte` of the file they were read from.
int Peak(const std::vector<int16_t>& samples, std::size_t fromByte, std::size_t toByte) {
    int peak = 0;
    for (std::size_t i = fromByte / 2; i < toByte / 2 && i < samples.size(); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

std::vector<int16_t> ReadSamples(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> samples(std::filesystem::file_size(file) / 2);
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    return samples;
}

void WaitReal(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

TEST(GameAudioWindowTest, AnItemLandingInTheStackIsWrittenByTheDiskDriver) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("stackfort_audio_test_" + std::to_string(getpid()) + ".raw");
    std::filesystem::remove(file);
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "disk", 1), 0);
    ASSERT_EQ(setenv("SDL_DISKAUDIOFILE", file.c_str(), 1), 0);

    std::size_t beforePickup = 0;
    {
        Runtime runtime;
        MemorySettingsStore store;
        runtime.services().SetSettings(&store);
        TypeRegistry types;
        RegisterGameTypes(types);
        ASSERT_TRUE(LoadContentFolder(runtime.world(), STACKFORT_CONTENT_DIR, types).Ok());
        Window window(WindowConfig{.title = "audio test", .width = 270, .height = 480});
        Renderer renderer(window);
        RenderSystem renderSystem(runtime.world(), window, renderer, STACKFORT_CONTENT_DIR);
        CameraSystem cameras{runtime.world()};
        World& world = runtime.world();
        world.AddSubsystem(cameras);
        world.AddSubsystem(renderSystem);
        ASSERT_TRUE(world.LoadSceneNow("Level 3"));
        auto* vault = world.FindAssetOfType<GameVaultManager>();
        ASSERT_NE(vault, nullptr);

        SdlAudio audio(std::filesystem::path(STACKFORT_CONTENT_DIR) / "sounds");
        ASSERT_TRUE(audio.IsOpen());
        NullHaptics haptics;
        {
            GameLoop loop(world, cameras, &renderSystem, store, haptics, &audio);
            auto frame = [&] {
                const auto input = loop.Poll();
                ASSERT_TRUE(input);
                loop.Advance(*input, kDt);
            };
            for (int i = 0; i < 20; ++i) frame();
            WaitReal(300);
            beforePickup = std::filesystem::file_size(file);

            ASSERT_TRUE(vault->Player);
            const Drop* wood = vault->GetDropByName("Wood");
            ASSERT_NE(wood, nullptr);
            Instantiate(*wood, vault->Player->transform().Position() + Vec3{0.8f, 0.5f, 0.0f}, kIdentity);
            auto carried = [&] {
                return FindObjectOfType<PlayerMoveController>()->Store().Count(wood->GetDropInfo());
            };
            const int held = carried();
            for (int i = 0; i < 300 && carried() == held; ++i) frame();
            ASSERT_EQ(carried(), held + 1) << "the item never landed";
            WaitReal(300);
        }
        world.Reset();
        world.RemoveSubsystem(renderSystem);
        world.RemoveSubsystem(cameras);
        runtime.services().Reset();
    }  // the driver closes its file with the device

    const std::vector<int16_t> samples = ReadSamples(file);
    const std::size_t written = samples.size() * 2;
    ASSERT_GT(beforePickup, 0u) << "the driver wrote nothing while the level ran";
    ASSERT_GT(written, beforePickup);
    EXPECT_GT(Peak(samples, 0, beforePickup), 0) << "the ambient bed is not playing";
    EXPECT_LT(Peak(samples, 0, beforePickup), kAudible) << "something sounded before the pickup";
    EXPECT_GE(Peak(samples, beforePickup, written), kAudible) << "the pickup is not in the file";
    std::filesystem::remove(file);
}

TEST(GameAudioWindowTest, WithoutADeviceTheGameGoesOnSilent) {
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "no-such-driver", 1), 0);
    SdlAudio audio(std::filesystem::path(STACKFORT_CONTENT_DIR) / "sounds");
    EXPECT_FALSE(audio.IsOpen());
    audio.SetVolume(0.5f);
    audio.SetPaused(true);
    audio.SetPaused(false);
    audio.Play(Sound::Pickup);
}

}  // namespace
}  // namespace sf
