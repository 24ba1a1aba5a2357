// The speakers in a real window through SDL's disk audio driver, which writes what it mixes to a file in
// real time (44.1 kHz, stereo, 16-bit): with the music off the bundled Level 3 is quiet but for its ambient
// bed until an item lands in the player's stack, and the landing is in the file; the music plays without a
// silent stretch and in stereo, and a placed effect is heard from its side. Without an audio device the game
// goes on silent.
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
#include <cmath>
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
constexpr int kAudible = 4500;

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

std::filesystem::path DiskAudioFile(const char* name) {
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("stackfort_" + std::string(name) + "_" + std::to_string(getpid()) + ".raw");
    std::filesystem::remove(file);
    EXPECT_EQ(setenv("SDL_AUDIODRIVER", "disk", 1), 0);
    EXPECT_EQ(setenv("SDL_DISKAUDIOFILE", file.c_str(), 1), 0);
    return file;
}

/// The loudness of each ear over the frames from byte `fromByte` up to byte `toByte`: root mean square, 0..1.
struct Ears {
    double left = 0.0;
    double right = 0.0;
};
Ears Loudness(const std::vector<int16_t>& samples, std::size_t fromByte, std::size_t toByte) {
    double left = 0.0;
    double right = 0.0;
    std::size_t frames = 0;
    for (std::size_t i = fromByte / 4 * 2; i + 1 < toByte / 2 && i + 1 < samples.size(); i += 2, ++frames) {
        left += static_cast<double>(samples[i]) * samples[i];
        right += static_cast<double>(samples[i + 1]) * samples[i + 1];
    }
    if (frames == 0) return {};
    return {std::sqrt(left / static_cast<double>(frames)) / 32768.0,
            std::sqrt(right / static_cast<double>(frames)) / 32768.0};
}

SdlAudio BundledAudio(const Volumes& volumes = {}) {
    const std::filesystem::path content(STACKFORT_CONTENT_DIR);
    return SdlAudio(content / "sounds", content / "music", volumes);
}

TEST(GameAudioWindowTest, AnItemLandingInTheStackIsWrittenByTheDiskDriver) {
    const std::filesystem::path file = DiskAudioFile("pickup");
    std::size_t beforePickup = 0;
    {
        Runtime runtime;
        MemorySettingsStore store;
        store.SetString("settings_music_volume", "0");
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

        // As the game makes its speakers: at the saved volumes, so the music that is off never starts.
        SdlAudio audio = BundledAudio(AudioVolumes(LoadGameSettings(store)));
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

TEST(GameAudioWindowTest, TheMusicPlaysInStereoAndEffectsAreHeardFromWhereTheyArePlaced) {
    const std::filesystem::path file = DiskAudioFile("placed");
    constexpr std::size_t kBytesPerSecond = 44100 * 4;
    // The device runs while the sounds decode, which under an emulator takes seconds; the music starts after.
    std::size_t musicFrom = 0;
    std::size_t musicEnd = 0;
    std::size_t battleEnd = 0;  // the battle layer alone, from the music's end to here
    std::size_t mixEnd = 0;     // both layers silent, from the battle's end to here
    std::size_t bedFrom = 0;    // the bed alone, from here to the first effect
    struct Placed {
        SoundPlace place;
        std::size_t from = 0;
        std::size_t to = 0;
    };
    std::vector<Placed> placed = {{{.pan = 1.0f}}, {{.pan = -1.0f}}, {{.distance = 1.0f}}, {{}}};
    {
        SdlAudio audio = BundledAudio();
        ASSERT_TRUE(audio.IsOpen());
        musicFrom = std::filesystem::file_size(file);
        WaitReal(1500);
        musicEnd = std::filesystem::file_size(file);
        audio.SetMusicMix(0.0f, 1.0f);
        WaitReal(600);
        battleEnd = std::filesystem::file_size(file);
        audio.SetMusicMix(0.0f, 0.0f);
        WaitReal(600);
        mixEnd = std::filesystem::file_size(file);
        audio.SetVolumes({.music = 0.0f});
        WaitReal(100);
        bedFrom = std::filesystem::file_size(file);
        WaitReal(400);
        for (Placed& p : placed) {
            p.from = std::filesystem::file_size(file);
            audio.Play(Sound::HeadquartersHit, p.place);
            WaitReal(450);
            p.to = std::filesystem::file_size(file);
        }
    }
    const std::vector<int16_t> samples = ReadSamples(file);
    ASSERT_GT(musicEnd, musicFrom + kBytesPerSecond);
    int stereo = 0;
    int windows = 0;
    for (std::size_t at = musicFrom + kBytesPerSecond / 2; at + kBytesPerSecond / 10 <= musicEnd;
         at += kBytesPerSecond / 10) {
        const Ears ears = Loudness(samples, at, at + kBytesPerSecond / 10);
        EXPECT_GT(std::max(ears.left, ears.right), 0.00316) << "below -50 dBFS at byte " << at;
        stereo += std::abs(ears.left - ears.right) > 0.05 * std::max(ears.left, ears.right) ? 1 : 0;
        ++windows;
    }
    EXPECT_GE(stereo * 5, windows) << "the music's ears differ too seldom: " << stereo << " of " << windows;
    // The layers' gains reach the music as the mixer reads it: the battle layer alone, then neither.
    const Ears theme = Loudness(samples, musicFrom + kBytesPerSecond / 2, musicEnd);
    const Ears battle = Loudness(samples, musicEnd + kBytesPerSecond / 10, battleEnd);
    const Ears neither = Loudness(samples, battleEnd + kBytesPerSecond / 10, mixEnd);
    EXPECT_GT(theme.left, 1.8 * neither.left) << "the theme over the bed";
    EXPECT_GT(battle.left, 1.8 * neither.left) << "the battle layer over the bed";

    // Each ear's loudness over the bed's, which goes on under the effects.
    const Ears bed = Loudness(samples, bedFrom, placed[0].from);
    const auto ears = [&](const Placed& p) {
        const Ears heard = Loudness(samples, p.from, p.to);
        const auto over = [](double all, double under) {
            return std::sqrt(std::max(0.0, all * all - under * under));
        };
        return Ears{over(heard.left, bed.left), over(heard.right, bed.right)};
    };
    EXPECT_GT(ears(placed[0]).right, 2.0 * ears(placed[0]).left) << "placed right";
    EXPECT_GT(ears(placed[1]).left, 2.0 * ears(placed[1]).right) << "placed left";
    EXPECT_LT(ears(placed[2]).left, 0.5 * ears(placed[3]).left) << "far away is fainter than at the focus";
    EXPECT_NEAR(ears(placed[3]).left, ears(placed[3]).right, 0.1 * ears(placed[3]).left) << "centred";
    std::filesystem::remove(file);
}

TEST(GameAudioWindowTest, WithoutADeviceTheGameGoesOnSilent) {
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "no-such-driver", 1), 0);
    SdlAudio audio = BundledAudio();
    EXPECT_FALSE(audio.IsOpen());
    audio.SetVolumes({.master = 0.5f});
    audio.SetMusicMix(0.5f, 1.0f);
    audio.PlaySting(Sting::Win);
    audio.SetPaused(true);
    audio.SetPaused(false);
    audio.Play(Sound::Pickup, {.pan = 1.0f});
}

}  // namespace
}  // namespace sf
