#pragma once
// The player's settings: what the pause menu changes, kept in the settings store and read back at start.
#include <span>
#include <string>
#include <string_view>

namespace sf {

class SettingsStore;
struct Volumes;

enum class JoystickMode { Floating, Fixed };
enum class TextSize { Normal, Large };

/// How many times its authored size the overlay draws text at.
float TextScaleOf(TextSize size);

struct GameSettings {
    bool sound = true;
    float volume = 0.8f;         // 0..1, the master over music and effects
    float musicVolume = 0.7f;    // 0..1
    float effectsVolume = 1.0f;  // 0..1
    bool haptics = true;
    bool cameraShake = true;
    int frameRate = 60;  // 60 or 30
    JoystickMode joystick = JoystickMode::Floating;
    float joystickSize = 0.14f;  // radius as a fraction of the screen's shorter side, 0.08..0.20
    TextSize textSize = TextSize::Normal;
    bool colourSafe = false;  // bars and the loss tint told apart by brightness and blue/orange

    friend bool operator==(const GameSettings&, const GameSettings&) = default;
};

/// One setting's key in the store and the values it takes, as `stackfort save` shows them.
struct SettingKey {
    std::string_view key;
    std::string_view values;  // e.g. "on or off"
};
std::span<const SettingKey> SettingKeys();

/// Each setting stored under its own key as text ("on", "0.8", "30", "fixed"); a missing or bad one reads
/// as its default.
GameSettings LoadGameSettings(const SettingsStore& store);
/// What the speakers play at under these settings.
Volumes AudioVolumes(const GameSettings& settings);
/// Writes every setting and flushes.
void SaveGameSettings(const GameSettings& settings, SettingsStore& store);

/// The stored text of `key`, or what is missing or wrong and what the game reads instead.
std::string DescribeSetting(const SettingsStore& store, std::string_view key);
/// Stores `text` under `key` in its canonical form when the setting accepts it; else leaves the store as it
/// was and returns what is wrong.
std::string SetSetting(SettingsStore& store, std::string_view key, std::string_view text);

}  // namespace sf
