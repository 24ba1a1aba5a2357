// The sound cues in the bundled Level 3, stepped frame by frame without a device: what the game does is
// heard in the frame it happens, setting a scene up is quiet, and the settings reach the speakers.
#include "app/sound_cues.h"
#include "app/game_loop.h"
#include "app/game_types.h"

#include "content/content_loader.h"
#include "core/game_vault_manager.h"
#include "engine/world.h"
#include "items/drop.h"
#include "platform/audio.h"
#include "platform/haptics.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "player/player_move_controller.h"
#include "render/camera_system.h"
#include "runtime/runtime.h"
#include "storage/memory_settings_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace sf {
namespace {

constexpr float kDt = 1.0f / 60.0f;

int Heard(const RecordingAudio& audio, Sound sound) {
    return static_cast<int>(std::count(audio.played.begin(), audio.played.end(), sound));
}

class SoundCuesTest : public testing::Test {
protected:
    void SetUp() override {
        runtime.services().SetSettings(&store);
        runtime.world().AddSubsystem(cameras);
        RegisterGameTypes(types);
        content = LoadContentFolder(sf::detail::CurrentWorld(), STACKFORT_CONTENT_DIR, types);
        ASSERT_TRUE(content.Ok());
        ASSERT_TRUE(runtime.world().LoadSceneNow("Level 3"));
        vault = runtime.world().FindAssetOfType<GameVaultManager>();
        ASSERT_NE(vault, nullptr);
    }
    void TearDown() override {
        cues.reset();
        runtime.world().Reset();
        runtime.world().RemoveSubsystem(cameras);
        runtime.services().Reset();
    }
    void Listen() { cues = std::make_unique<SoundCues>(runtime.world(), audio); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.world().RunFrame(kDt);
    }
    int Carried() const {
        int n = 0;
        FindObjectOfType<PlayerMoveController>()->Store().ForEach(
            [&](const DropInfo*, int count) { n += count; });
        return n;
    }
    const GameObject& Template(const std::string& name) const {
        const GameObject* found = content.Template(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    TypeRegistry types;
    LoadedContent content;
    MemorySettingsStore store;
    RecordingAudio audio;
    GameVaultManager* vault = nullptr;
    std::unique_ptr<SoundCues> cues;
    Runtime runtime;                        // last, so it ends first
    CameraSystem cameras{runtime.world()};  // made for the runtime's world, and ends before it
};

TEST_F(SoundCuesTest, EveryCueNamesATemplateOfTheBundledContent) {
    for (const auto& [name, sound] : TemplateSounds())
        EXPECT_NE(content.Template(std::string(name)), nullptr) << "no template " << name << " to hear";
}

TEST_F(SoundCuesTest, AnItemIsHeardInTheFrameItLandsInTheStack) {
    Listen();
    Frames(10);
    ASSERT_TRUE(vault->Player);
    const Drop* wood = vault->GetDropByName("Wood");
    ASSERT_NE(wood, nullptr);
    Instantiate(*wood, vault->Player->transform().Position() + Vec3{0.8f, 0.5f, 0.0f}, kIdentity);

    const int before = Carried();
    int frame = 0;
    for (; frame < 300 && Carried() == before; ++frame) {
        EXPECT_EQ(Heard(audio, Sound::Pickup), 0) << "heard before the item landed, frame " << frame;
        Frames(1);
    }
    ASSERT_EQ(Carried(), before + 1) << "the item never landed";
    EXPECT_EQ(Heard(audio, Sound::Pickup), 1) << "landed in frame " << frame << " without a sound in it";
}

TEST_F(SoundCuesTest, BuildingAndStartingASceneIsQuietAndPlayIsNot) {
    Listen();
    ASSERT_TRUE(runtime.world().RequestSceneLoad("Level 3"));
    Frames(2);  // the load happens at the end of the first; the second is the new scene's first frame
    EXPECT_TRUE(audio.played.empty()) << "first sound " << static_cast<int>(audio.played.front());

    Frames(1);
    Instantiate(Template("Leaf Burst"), Vec3{0.0f}, kIdentity);
    Instantiate(Template("Headquarters Fall"), Vec3{0.0f}, kIdentity);
    EXPECT_EQ(audio.played, (std::vector<Sound>{Sound::Chop, Sound::HeadquartersLost}));
}

TEST_F(SoundCuesTest, EachEffectSoundsAtMostOnceAFrame) {
    Listen();
    Frames(2);
    audio.played.clear();
    const GameObject& row = Template("Need Row");
    for (int i = 0; i < 3; ++i) Instantiate(row, Vec3{0.0f}, kIdentity);
    Instantiate(Template("Arrow"), Vec3{0.0f}, kIdentity);
    EXPECT_EQ(audio.played, (std::vector<Sound>{Sound::HandOver, Sound::Shot}));
    Frames(1);
    Instantiate(row, Vec3{0.0f}, kIdentity);
    EXPECT_EQ(Heard(audio, Sound::HandOver), 2) << "the next frame sounds again";
}

TEST_F(SoundCuesTest, ThePortalsPatternAndTheWinAreHeard) {
    Listen();
    Frames(2);
    RecordingHaptics device;
    Haptics& haptics = cues->HapticsOver(&device);
    haptics.Nope();
    haptics.Vibrate(10);
    EXPECT_EQ(device.calls, (std::vector<RecordingHaptics::Call>{{RecordingHaptics::Kind::Nope},
                                                                 {RecordingHaptics::Kind::Vibrate, 10}}));
    EXPECT_EQ(Heard(audio, Sound::PortalActive), 1);
    cues->HapticsOver(nullptr).Pop();
    EXPECT_EQ(device.calls.size(), 2u) << "without a device nothing is handed on";

    vault->OnPlayerWin.Invoke();
    EXPECT_EQ(Heard(audio, Sound::Win), 1);
}

TEST_F(SoundCuesTest, TheSoundSettingsReachTheSpeakersAtOnce) {
    RecordingHaptics device;
    store.SetString("settings_volume", "0.4");
    {
        GameLoop loop(runtime.world(), cameras, nullptr, store, device, &audio);
        EXPECT_FLOAT_EQ(audio.volume, 0.4f) << "restored at start";

        struct Case {
            bool sound;
            float volume;
            float heard;
        };
        for (const Case c : {Case{false, 0.7f, 0.0f}, Case{true, 0.7f, 0.7f}, Case{true, 0.0f, 0.0f},
                             Case{true, 1.0f, 1.0f}}) {
            GameSettings changed = loop.Settings();
            changed.sound = c.sound;
            changed.volume = c.volume;
            loop.ChangeSettings(changed);
            EXPECT_FLOAT_EQ(audio.volume, c.heard) << "sound " << c.sound << " volume " << c.volume;
        }

        // The cues reach the game through the loop's haptics, whether the motor is on or off.
        Frames(2);
        GameSettings noMotor = loop.Settings();
        noMotor.haptics = false;
        loop.ChangeSettings(noMotor);
        device.calls.clear();
        Services::Haptic().Nope();
        EXPECT_EQ(Heard(audio, Sound::PortalActive), 1);
        EXPECT_TRUE(device.calls.empty());
    }
    EXPECT_EQ(runtime.world().Instantiated.ListenerCount(), 0u) << "the loop's cues stop listening with it";
    Services::Haptic().Vibrate(10);  // the cues' haptics are gone: the device is reached directly again
    EXPECT_TRUE(device.calls.empty()) << "the motor is still off";
}

}  // namespace
}  // namespace sf
