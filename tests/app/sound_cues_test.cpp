// The sound cues in the bundled Level 3, stepped frame by frame without a device: what the game does is
// heard in the frame it happens and from where it happens, setting a scene up is quiet, the battle layer
// comes in while enemies are at the headquarters, stings duck the music, and the settings reach the speakers.
#include "app/sound_cues.h"
#include "app/game_loop.h"
#include "app/game_types.h"
#include "app/sound_place.h"
#include "engine/current_world.h"

#include "combat/player_base.h"
#include "combat/walkable_enemy.h"
#include "content/content_loader.h"
#include "core/game_vault_manager.h"
#include "engine/world.h"
#include "items/drop.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/haptics.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "player/player_move_controller.h"
#include "render/camera_system.h"
#include "runtime/runtime.h"
#include "storage/memory_settings_store.h"
#include "storage/sqlite_settings_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace sf {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Drops the places and keeps the playing order, so a test can compare a whole sequence at once.
std::vector<Sound> Sounds(const RecordingAudio& audio) {
    std::vector<Sound> sounds;
    for (const RecordingAudio::Played& played : audio.played) sounds.push_back(played.sound);
    return sounds;
}

// Counts since the last clear of the recording, not since the last frame: a sound played in two
// frames gives 2.
int Heard(const RecordingAudio& audio, Sound sound) {
    const std::vector<Sound> sounds = Sounds(audio);
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound));
}

class SoundCuesTest : public testing::Test {
protected:
    // Runs before the cues exist, so this first load leaves nothing in the recording. A fatal
    // assertion here keeps the test body from running on half-loaded content. The vault is looked
    // up last because it comes with the content.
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
    // The cues go first, while the world they listen to is still whole. Leaving them to the member
    // destructors would be too late, since the runtime is declared after them and so ends before
    // them. The cameras are taken out of the world here because they end before it does.
    void TearDown() override {
        cues.reset();
        runtime.world().Reset();
        runtime.world().RemoveSubsystem(cameras);
        runtime.services().Reset();
    }
    // Not part of SetUp, because a GameLoop makes cues of its own: with both alive, one event
    // would be recorded twice.
    void Listen() { cues = std::make_unique<SoundCues>(runtime.world(), audio); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.world().RunFrame(kDt);
    }
    // Sums over all kinds of item, so one landed item raises it by exactly one whatever its kind.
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

// The cues find their templates by name, so a renamed template would fall silent without any other
// error.
TEST_F(SoundCuesTest, EveryCueNamesATemplateOfTheBundledContent) {
    for (const TemplateCue& cue : TemplateCues())
        EXPECT_NE(content.Template(std::string(cue.name)), nullptr)
            << "no template " << cue.name << " to hear";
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
    // Silence is checked only while the count is unchanged. Once a frame raises the count the loop
    // ends, and the sound must already be in the recording with no further frame run. The limit of
    // 300 frames is five seconds.
    for (; frame < 300 && Carried() == before; ++frame) {
        EXPECT_EQ(Heard(audio, Sound::Pickup), 0) << "heard before the item landed, frame " << frame;
        Frames(1);
    }
    ASSERT_EQ(Carried(), before + 1) << "the item never landed";
    EXPECT_EQ(Heard(audio, Sound::Pickup), 1) << "landed in frame " << frame << " without a sound in it";
}

TEST_F(SoundCuesTest, BuildingAndStartingASceneIsQuietAndPlayIsNot) {
    Listen();
    // Unlike the load in SetUp, this one happens with the cues listening, so whatever the scene
    // creates would be recorded if building were not kept quiet. The message below may read the
    // front of the list because it is evaluated only when the check fails, which means the list is
    // not empty.
    ASSERT_TRUE(runtime.world().RequestSceneLoad("Level 3"));
    Frames(2);  // the load happens at the end of the first; the second is the new scene's first frame
    EXPECT_TRUE(audio.played.empty()) << "first sound " << static_cast<int>(audio.played.front().sound);

    Frames(1);
    Instantiate(Template("Leaf Burst"), Vec3{0.0f}, kIdentity);
    Instantiate(Template("Headquarters Fall"), Vec3{0.0f}, kIdentity);
    // No frame runs between making the objects and this check: the cues answer the creation
    // itself, in order.
    EXPECT_EQ(Sounds(audio), (std::vector<Sound>{Sound::Chop, Sound::HeadquartersLost}));
    EXPECT_EQ(audio.stings, std::vector<Sting>{Sting::Loss})
        << "the fall of the headquarters loses the fight";
}

TEST_F(SoundCuesTest, EachEffectSoundsAtMostOnceAFrame) {
    Listen();
    Frames(2);
    // Removes anything the opening frames played, so that the exact sequence below holds only what
    // this test makes.
    audio.played.clear();
    const GameObject& row = Template("Need Row");
    for (int i = 0; i < 3; ++i) Instantiate(row, Vec3{0.0f}, kIdentity);
    Instantiate(Template("Arrow"), Vec3{0.0f}, kIdentity);
    // Three rows and one arrow in the same frame give two sounds: the limit counts per sound, so
    // the repeated rows do not use up the arrow's turn.
    EXPECT_EQ(Sounds(audio), (std::vector<Sound>{Sound::HandOver, Sound::Shot}));
    Frames(1);
    Instantiate(row, Vec3{0.0f}, kIdentity);
    EXPECT_EQ(Heard(audio, Sound::HandOver), 2) << "the next frame sounds again";
}

// The player's own work is heard close and centred wherever it is; the rest from where it shows on screen.
TEST_F(SoundCuesTest, EffectsAwayFromThePlayerAreHeardFromWhereTheyHappen) {
    Listen();
    Frames(2);
    const Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    // Offset along the camera's own right axis, so the point is to the side on screen whichever
    // way the camera is turned in the world.
    const Vec3 aside = vault->Player->transform().Position() + camera->transform().Right() * 12.0f;
    struct Case {
        const char* made;
        bool placed;
    };
    for (const Case c : {Case{"Leaf Burst", false}, Case{"Pickup Puff", false}, Case{"Arrow", true},
                         Case{"Vanish Smoke", true}, Case{"Wall Chips", true}}) {
        SCOPED_TRACE(c.made);
        audio.played.clear();
        // A new frame gives each sound its turn again. As the recording was cleared before it, the
        // size check also requires that the frame itself plays nothing.
        Frames(1);
        Instantiate(Template(c.made), aside, kIdentity);
        ASSERT_EQ(audio.played.size(), 1u);
        const SoundPlace heard = audio.played.front().place;
        if (!c.placed) {
            EXPECT_EQ(heard, SoundPlace{});
            continue;
        }
        // Matching PlaceOf alone would also pass if it gave a centred place here, so the next two
        // checks demand a real offset and distance.
        EXPECT_EQ(heard, PlaceOf(camera->View(), aside));
        EXPECT_NE(heard.pan, 0.0f) << "twelve metres to the side is off centre";
        EXPECT_GT(heard.distance, 0.0f) << "and farther than the player";
    }
}

// The table of where a listener at the camera's focus hears things, for a camera looking down at the origin.
TEST(SoundPlace, PanFollowsTheScreenAndDistanceTheFocus) {
    CameraView camera;
    camera.position = {0.0f, 11.0f, -7.5f};
    camera.rotation = LookRotation(Vec3{0.0f} - camera.position);
    const Vec3 right = camera.rotation * kRight;
    // Finds the on-screen right by projection instead of trusting the sign of the axis. The screen
    // is 9 wide, so its middle is 4.5; a point landing left of that flips the direction.
    const Vec3 onScreenRight = WorldToScreen(camera, {9.0f, 16.0f}, right * 3.0f)->x > 4.5f ? right : -right;
    const SoundPlace atFocus = PlaceOf(camera, Vec3{0.0f});
    EXPECT_NEAR(atFocus.pan, 0.0f, 1e-4f);
    EXPECT_EQ(atFocus.distance, 0.0f);
    EXPECT_GT(PlaceOf(camera, onScreenRight * 2.0f).pan, 0.2f);
    EXPECT_LT(PlaceOf(camera, -onScreenRight * 2.0f).pan, -0.2f);
    EXPECT_EQ(PlaceOf(camera, onScreenRight * 30.0f).pan, 1.0f) << "far off screen is hard to the side";
    // Distance has a flat zone around the focus: 3 units away still gives exactly 0, 20 gives
    // something between, and 80 reaches the cap of 1.
    EXPECT_EQ(PlaceOf(camera, onScreenRight * 3.0f).distance, 0.0f) << "near the focus is at the listener";
    const float middling = PlaceOf(camera, Vec3{0.0f, 0.0f, 20.0f}).distance;
    EXPECT_GT(middling, 0.0f);
    EXPECT_LT(middling, 1.0f);
    EXPECT_EQ(PlaceOf(camera, Vec3{0.0f, 0.0f, 80.0f}).distance, 1.0f);
}

// Enemies walking up to the headquarters bring the battle layer in; it stays a while after the last is gone
// and then fades out. An attack on the headquarters brings it in on its own.
TEST_F(SoundCuesTest, TheBattleLayerPlaysWhileEnemiesAreAtTheHeadquarters) {
    Listen();
    Frames(2);
    EXPECT_EQ(audio.battle, 0.0f) << "a level starts calm";
    const std::vector<PlayerBase*> keeps = FindObjectsOfType<PlayerBase>();
    ASSERT_EQ(keeps.size(), 1u);
    const Vec3 keep = keeps.front()->transform().Position();
    const GameObject& grunt = Template("Grunt");

    // The extra 30 metres keep the enemy outside the near range even if it walks during the second
    // that follows.
    GameObject& far =
        Instantiate(grunt, keep + Vec3{SoundCues::kWaveNearMeters + 30.0f, 0.0f, 0.0f}, kIdentity);
    Frames(60);
    EXPECT_EQ(audio.battle, 0.0f) << "an enemy far from the headquarters is no battle yet";
    // Removed so that it cannot arrive later and keep the battle layer up when the near enemy has
    // died.
    Destroy(far);

    GameObject& near = Instantiate(grunt, keep + Vec3{4.0f, 0.0f, 0.0f}, kIdentity);
    Frames(30);
    EXPECT_GT(audio.battle, 0.0f);
    EXPECT_LT(audio.battle, 1.0f) << "it fades in";
    Frames(120);
    EXPECT_EQ(audio.battle, 1.0f);
    EXPECT_EQ(audio.theme, 1.0f) << "over the theme, not instead of it";

    near.GetComponent<WalkableEnemy>()->Kill(false);
    // Stops 30 frames, half a second, short of the hold time. The next run covers that half second
    // and the whole fade, with about half a second to spare.
    Frames(static_cast<int>(MusicMix::kBattleHoldSeconds * 60.0f) - 30);
    EXPECT_EQ(audio.battle, 1.0f) << "a lull between two enemies keeps it";
    Frames(static_cast<int>((MusicMix::kBattleFadeOutSeconds + 1.0f) * 60.0f));
    EXPECT_EQ(audio.battle, 0.0f);

    vault->AttackPlayerBase(true);
    Frames(150);
    EXPECT_EQ(audio.battle, 1.0f) << "the headquarters under attack";

    // The attack was never called off, so this also shows that losing the headquarters ends the
    // battle over a standing attack.
    vault->LosePlayerBase();
    Frames(static_cast<int>((MusicMix::kBattleHoldSeconds + MusicMix::kBattleFadeOutSeconds + 1.0f) * 60.0f));
    EXPECT_EQ(audio.battle, 0.0f) << "with the headquarters lost the fight is over";
}

TEST_F(SoundCuesTest, ThePortalsPatternAndTheWinAreHeard) {
    Listen();
    Frames(2);
    RecordingHaptics device;
    // The returned haptics pass calls on to the device and play the portal's sound for its
    // pattern, while a plain vibration adds no portal sound.
    Haptics& haptics = cues->HapticsOver(&device);
    haptics.Nope();
    haptics.Vibrate(10);
    EXPECT_EQ(device.calls, (std::vector<RecordingHaptics::Call>{{RecordingHaptics::Kind::Nope},
                                                                 {RecordingHaptics::Kind::Vibrate, 10}}));
    EXPECT_EQ(Heard(audio, Sound::PortalActive), 1);
    cues->HapticsOver(nullptr).Pop();
    EXPECT_EQ(device.calls.size(), 2u) << "without a device nothing is handed on";

    vault->OnPlayerWin.Invoke();
    EXPECT_EQ(audio.stings, std::vector<Sting>{Sting::Win});
    // Both the sting and the lowered theme are there without a frame in between; only the return
    // to full level needs time.
    EXPECT_EQ(audio.theme, MusicMix::kDuckLevel) << "the music steps back for the sting";
    Frames(static_cast<int>((MusicMix::kDuckHoldSeconds + MusicMix::kDuckReleaseSeconds) * 60.0f) + 10);
    EXPECT_EQ(audio.theme, 1.0f) << "and comes back after it";
}

TEST_F(SoundCuesTest, TheSoundSettingsReachTheSpeakersAtOnce) {
    RecordingHaptics device;
    // Written before the loop exists, because it reads the store as it is built. The effects
    // volume is left unset and comes out as 1.0.
    store.SetString("settings_volume", "0.4");
    store.SetString("settings_music_volume", "0.3");
    {
        // The inner scope ends the loop before the last checks, which look at what remains once
        // its cues are gone.
        GameLoop loop(runtime.world(), cameras, nullptr, store, device, &audio);
        EXPECT_EQ(audio.volumes, (Volumes{.master = 0.4f, .music = 0.3f, .effects = 1.0f}))
            << "restored at start";

        struct Case {
            bool sound;
            float volume, music, effects;
            Volumes heard;
        };
        // The sound switch acts through the master alone: switched off with volume 0.7, master is
        // 0 while music and effects stay at 0.5.
        for (const Case c : {Case{false, 0.7f, 0.5f, 0.5f, {0.0f, 0.5f, 0.5f}},
                             Case{true, 0.7f, 0.5f, 0.2f, {0.7f, 0.5f, 0.2f}},
                             Case{true, 0.0f, 1.0f, 1.0f, {0.0f, 1.0f, 1.0f}},
                             Case{true, 1.0f, 0.0f, 0.6f, {1.0f, 0.0f, 0.6f}}}) {
            GameSettings changed = loop.Settings();
            changed.sound = c.sound;
            changed.volume = c.volume;
            changed.musicVolume = c.music;
            changed.effectsVolume = c.effects;
            loop.ChangeSettings(changed);
            EXPECT_EQ(audio.volumes, c.heard) << "sound " << c.sound << " volume " << c.volume << " music "
                                              << c.music << " effects " << c.effects;
        }

        // The cues reach the game through the loop's haptics, whether the motor is on or off.
        Frames(2);
        GameSettings noMotor = loop.Settings();
        noMotor.haptics = false;
        loop.ChangeSettings(noMotor);
        // Cleared after the settings change, so only the call below could leave a trace. With the
        // motor off it must still be heard but not reach the device.
        device.calls.clear();
        Services::Haptic().Nope();
        EXPECT_EQ(Heard(audio, Sound::PortalActive), 1);
        EXPECT_TRUE(device.calls.empty());
    }
    EXPECT_EQ(runtime.world().Instantiated.ListenerCount(), 0u) << "the loop's cues stop listening with it";
    Services::Haptic().Vibrate(10);  // the cues' haptics are gone: the device is reached directly again
    EXPECT_TRUE(device.calls.empty()) << "the motor is still off";
}

// The music and effects steppers of the settings page, tapped in one run, are what the next run hears.
TEST_F(SoundCuesTest, VolumesSetOnTheSettingsPageAreKeptForTheNextRun) {
    // The process id keeps test runs going on side by side out of each other's folder, and the
    // removal clears what an earlier run with the same id left.
    const std::filesystem::path folder = testing::TempDir() + "stackfort_volumes_" + std::to_string(getpid());
    std::filesystem::remove_all(folder);
    RecordingHaptics device;
    {
        // Declared before the loop, so it outlives it, and both are closed before the folder is
        // opened again below.
        SqliteSettingsStore saved(folder);
        GameLoop loop(runtime.world(), cameras, nullptr, saved, device, &audio);
        PauseMenu& menu = loop.Menu();
        menu.Open(PauseMenu::Page::Settings);
        for (const auto control : {PauseMenu::Control::MusicDown, PauseMenu::Control::MusicDown,
                                   PauseMenu::Control::EffectsDown}) {
            // Click edits the copy it is given, and nothing reaches the speakers or the store
            // until the loop takes that copy. One tap lowers effects from 1.0 to 0.9.
            GameSettings changed = loop.Settings();
            ASSERT_EQ(menu.Click(PauseMenu::IdOf(control), changed), PauseMenu::Outcome::SettingsChanged);
            loop.ChangeSettings(changed);
        }
        EXPECT_NEAR(audio.volumes.music, 0.5f, 1e-6f);
        EXPECT_NEAR(audio.volumes.effects, 0.9f, 1e-6f);
    }
    SqliteSettingsStore reopened(folder);
    // A fresh recorder, so the volumes below can come only from the reopened store and not from
    // the first run. The master was never touched and keeps its starting 0.8.
    RecordingAudio next;
    GameLoop loop(runtime.world(), cameras, nullptr, reopened, device, &next);
    EXPECT_NEAR(next.volumes.music, 0.5f, 1e-6f);
    EXPECT_NEAR(next.volumes.effects, 0.9f, 1e-6f);
    EXPECT_FLOAT_EQ(next.volumes.master, 0.8f);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace sf
