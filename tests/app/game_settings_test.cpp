/*
 * Runs LoadGameSettings and SaveGameSettings against an in-memory store. The cases go from an
 * empty store, through an older save and a full round trip, to stored values that must be refused.
 * Data enters either through SaveGameSettings or as raw text under a key, and comes back through
 * LoadGameSettings. Most checks compare the whole struct, so a fault in one setting that spills
 * into another fails too.
 */
#include "app/game_settings.h"
#include "storage/memory_settings_store.h"

#include <gtest/gtest.h>

namespace sf {
namespace {

TEST(GameSettings, AStoreWithoutThemReadsTheDefaults) {
    MemorySettingsStore store;
    EXPECT_EQ(LoadGameSettings(store), GameSettings{});
}

TEST(GameSettings, TheVolumeOfAnOlderSaveIsTheMasterOverTheNewVolumes) {
    MemorySettingsStore store;
    // Only this key is written, so the music and effects volumes must still load as their
    // defaults.
    store.SetString("settings_volume", "0.3");
    GameSettings expected;
    expected.volume = 0.3f;
    EXPECT_EQ(LoadGameSettings(store), expected);
}

TEST(GameSettings, EverySettingSurvivesTheRoundTripThroughTheStore) {
    // A field given its default value here would pass the comparison even if it were never saved,
    // so a new setting needs a different value.
    const GameSettings changed{.sound = false,
                               .volume = 0.3f,
                               .musicVolume = 0.2f,
                               .effectsVolume = 0.9f,
                               .haptics = false,
                               .cameraShake = false,
                               .frameRate = 30,
                               .joystick = JoystickMode::Fixed,
                               .joystickSize = 0.18f,
                               .textSize = TextSize::Large,
                               .colourSafe = true};
    MemorySettingsStore store;
    SaveGameSettings(changed, store);
    // Saving has to flush by itself, as the test makes no flush call.
    EXPECT_EQ(store.UnflushedWrites(), 0);
    EXPECT_EQ(LoadGameSettings(store), changed);
    // Each one on its own key, so that one setting never resets another.
    for (const SettingKey& key : SettingKeys()) EXPECT_TRUE(store.HasKey(key.key)) << key.key;
    // Pins the stored spelling: if saving and loading changed together, the round trip would still
    // pass while existing saves stopped reading.
    EXPECT_EQ(store.GetString("settings_frame_rate"), "30");
    EXPECT_EQ(store.GetString("settings_joystick"), "fixed");
    EXPECT_EQ(store.GetString("settings_text_size"), "large");
}

TEST(GameSettings, ABadStoredValueReadsAsItsDefaultAndLeavesTheOthers) {
    struct Case {
        const char* key;
        const char* text;
    };
    // Some rows parse as numbers but fall out of range, such as "2" for a volume; "FIXED" and
    // "Large" differ from the saved words only in case.
    const Case cases[] = {{"settings_sound", "yes"},           {"settings_volume", "2"},
                          {"settings_volume", "nan"},          {"settings_haptics", ""},
                          {"settings_camera_shake", "0"},      {"settings_frame_rate", "120"},
                          {"settings_joystick", "FIXED"},      {"settings_joystick_size", "0.01"},
                          {"settings_joystick_size", "1e9"},   {"settings_music_volume", "-0.1"},
                          {"settings_effects_volume", "loud"}, {"settings_text_size", "Large"},
                          {"settings_text_size", "1.25"},      {"settings_colour_safe", "true"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.text);
        MemorySettingsStore store;
        GameSettings others;
        others.sound = false;
        others.frameRate = 30;
        others.joystick = JoystickMode::Fixed;
        others.textSize = TextSize::Large;
        others.colourSafe = true;
        SaveGameSettings(others, store);
        // Must follow the save, which would otherwise overwrite the bad text.
        store.SetString(c.key, c.text);
        GameSettings expected = others;
        const GameSettings defaults;
        const std::string key = c.key;
        // Only the damaged key falls back: with "120" as frame rate, 30 becomes 60 while sound
        // stays false. A case with a new key needs its own line here.
        if (key == "settings_sound") expected.sound = defaults.sound;
        if (key == "settings_volume") expected.volume = defaults.volume;
        if (key == "settings_music_volume") expected.musicVolume = defaults.musicVolume;
        if (key == "settings_effects_volume") expected.effectsVolume = defaults.effectsVolume;
        if (key == "settings_haptics") expected.haptics = defaults.haptics;
        if (key == "settings_camera_shake") expected.cameraShake = defaults.cameraShake;
        if (key == "settings_frame_rate") expected.frameRate = defaults.frameRate;
        if (key == "settings_joystick") expected.joystick = defaults.joystick;
        if (key == "settings_joystick_size") expected.joystickSize = defaults.joystickSize;
        if (key == "settings_text_size") expected.textSize = defaults.textSize;
        if (key == "settings_colour_safe") expected.colourSafe = defaults.colourSafe;
        EXPECT_EQ(LoadGameSettings(store), expected);
    }
    MemorySettingsStore wrongKind;
    // As text, 30 would load, so getting 60 shows that the stored type is what gets refused.
    wrongKind.SetInt("settings_frame_rate", 30);
    EXPECT_EQ(LoadGameSettings(wrongKind).frameRate, 60) << "only the game's own text is read";
}

}  // namespace
}  // namespace sf
