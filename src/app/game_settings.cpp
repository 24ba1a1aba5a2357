/*
 * Moves the player's settings between GameSettings and text in the store through one table,
 * kRules, whose rows pair a key with a reader and a writer. Loading starts from a default
 * GameSettings and lets each row's reader overwrite its own member, so a refused text costs that
 * one setting and no other. Saving runs the writers over the same rows and flushes once at the
 * end. DescribeSetting and SetSetting look up a single row by key and call the same reader, so
 * they accept exactly what loading accepts.
 */
#include "app/game_settings.h"

#include "platform/audio.h"
#include "platform/from_chars.h"
#include "platform/settings_store.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace sf {
namespace {

// Both bounds are allowed values. The joystick size row in kRules repeats them in words, so change
// the two together.
constexpr float kMinJoystickSize = 0.08f;
constexpr float kMaxJoystickSize = 0.20f;

// Matches exactly, so "On" or "true" gives nullopt, which keeps unreadable text distinct from a
// plain "off".
std::optional<bool> ParseSwitch(std::string_view text) {
    if (text == "on") return true;
    if (text == "off") return false;
    return std::nullopt;
}

std::string SwitchText(bool on) { return on ? "on" : "off"; }

// The number must fill the whole text, so "0.5x" is refused, and min and max are themselves
// accepted.
std::optional<float> ParseNumber(std::string_view text, float min, float max) {
    float value = 0.0f;
    const auto result = FromChars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
    // The range test alone would let NaN through, since both comparisons are false for it.
    if (!std::isfinite(value) || value < min || value > max) return std::nullopt;
    return value + 0.0f;  // -0 is stored as 0
}

std::string NumberText(float value) {
    char buffer[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float, so
    // 0.8f becomes "0.8". It adds no terminating zero, hence the end taken from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Each setting reads its text into GameSettings (false: refused) and writes its canonical text.
struct SettingRule {
    SettingKey key;
    // Must leave `into` untouched when it returns false; LoadGameSettings ignores the result and
    // relies on the default still being there.
    bool (*read)(std::string_view text, GameSettings& into);
    std::string (*write)(const GameSettings& from);
};

// The member is a template argument, so each instance is a plain function that fits SettingRule's
// pointer.
template <bool GameSettings::*Member>
bool ReadSwitch(std::string_view text, GameSettings& into) {
    const auto on = ParseSwitch(text);
    if (on) into.*Member = *on;
    return on.has_value();
}

template <bool GameSettings::*Member>
std::string WriteSwitch(const GameSettings& from) {
    return SwitchText(from.*Member);
}

bool ReadNumber(std::string_view text, float& into, float min, float max) {
    const auto value = ParseNumber(text, min, max);
    if (value) into = *value;
    return value.has_value();
}

template <float GameSettings::*Member>
std::string WriteNumber(const GameSettings& from) {
    return NumberText(from.*Member);
}

// A setting without a row here is neither loaded nor saved. Keep the size equal to the number of
// rows: one row too many fails to compile, one too few leaves an entry with null function
// pointers. Renaming a key makes values stored under the old name read as missing.
const std::array<SettingRule, 11> kRules{{
    {{"settings_sound", "on or off"}, ReadSwitch<&GameSettings::sound>, WriteSwitch<&GameSettings::sound>},
    {{"settings_volume", "a number from 0 to 1"},
     [](std::string_view text, GameSettings& into) { return ReadNumber(text, into.volume, 0.0f, 1.0f); },
     WriteNumber<&GameSettings::volume>},
    {{"settings_music_volume", "a number from 0 to 1"},
     [](std::string_view text, GameSettings& into) { return ReadNumber(text, into.musicVolume, 0.0f, 1.0f); },
     WriteNumber<&GameSettings::musicVolume>},
    {{"settings_effects_volume", "a number from 0 to 1"},
     [](std::string_view text, GameSettings& into) {
         return ReadNumber(text, into.effectsVolume, 0.0f, 1.0f);
     },
     WriteNumber<&GameSettings::effectsVolume>},
    {{"settings_haptics", "on or off"},
     ReadSwitch<&GameSettings::haptics>,
     WriteSwitch<&GameSettings::haptics>},
    {{"settings_camera_shake", "on or off"},
     ReadSwitch<&GameSettings::cameraShake>,
     WriteSwitch<&GameSettings::cameraShake>},
    {{"settings_frame_rate", "60 or 30"},
     [](std::string_view text, GameSettings& into) {
         if (text != "60" && text != "30") return false;
         into.frameRate = text == "60" ? 60 : 30;
         return true;
     },
     [](const GameSettings& from) { return std::to_string(from.frameRate); }},
    {{"settings_joystick", "floating or fixed"},
     [](std::string_view text, GameSettings& into) {
         if (text != "floating" && text != "fixed") return false;
         into.joystick = text == "fixed" ? JoystickMode::Fixed : JoystickMode::Floating;
         return true;
     },
     [](const GameSettings& from) {
         return std::string(from.joystick == JoystickMode::Fixed ? "fixed" : "floating");
     }},
    {{"settings_joystick_size", "a fraction of the screen's shorter side from 0.08 to 0.2"},
     [](std::string_view text, GameSettings& into) {
         return ReadNumber(text, into.joystickSize, kMinJoystickSize, kMaxJoystickSize);
     },
     WriteNumber<&GameSettings::joystickSize>},
    {{"settings_text_size", "normal or large"},
     [](std::string_view text, GameSettings& into) {
         if (text != "normal" && text != "large") return false;
         into.textSize = text == "large" ? TextSize::Large : TextSize::Normal;
         return true;
     },
     [](const GameSettings& from) {
         return std::string(from.textSize == TextSize::Large ? "large" : "normal");
     }},
    {{"settings_colour_safe", "on or off"},
     ReadSwitch<&GameSettings::colourSafe>,
     WriteSwitch<&GameSettings::colourSafe>},
}};

// Must stay below kRules, which it copies from. Being static, it keeps the span from SettingKeys
// valid while the program runs.
const std::array<SettingKey, kRules.size()> kKeys = [] {
    std::array<SettingKey, kRules.size()> keys{};
    for (std::size_t i = 0; i < kRules.size(); ++i) keys[i] = kRules[i].key;
    return keys;
}();

const SettingRule* FindRule(std::string_view key) {
    for (const SettingRule& rule : kRules)
        if (rule.key.key == key) return &rule;
    return nullptr;
}

// A key holding another kind than text reads as "" with one default and "x" with another.
std::optional<std::string> StoredText(const SettingsStore& store, std::string_view key) {
    if (!store.HasKey(key)) return std::nullopt;
    const std::string text = store.GetString(key, "");
    // Stored text comes back the same whatever the default, so an answer that follows the default
    // means the key holds no text.
    if (text.empty() && store.GetString(key, "x") == "x") return std::nullopt;
    return text;
}

}  // namespace

std::span<const SettingKey> SettingKeys() { return kKeys; }

// Large enough to read at arm's length on a small phone, small enough that the top band's lines still fit
// beside one another.
float TextScaleOf(TextSize size) { return size == TextSize::Large ? 1.25f : 1.0f; }

// The store is only read, so a refused text stays there until a save replaces it.
GameSettings LoadGameSettings(const SettingsStore& store) {
    GameSettings settings;
    for (const SettingRule& rule : kRules)
        if (const auto text = StoredText(store, rule.key.key)) rule.read(*text, settings);
    return settings;
}

Volumes AudioVolumes(const GameSettings& settings) {
    // Switching sound off zeroes only the master; settings.volume keeps its value, so switching it
    // on again restores the old loudness.
    return {.master = settings.sound ? settings.volume : 0.0f,
            .music = settings.musicVolume,
            .effects = settings.effectsVolume};
}

// Writers don't check ranges: a volume of 1.5 would be stored as "1.5", then refused at the next
// load and read as 0.8.
void SaveGameSettings(const GameSettings& settings, SettingsStore& store) {
    for (const SettingRule& rule : kRules) store.SetString(rule.key.key, rule.write(settings));
    store.Flush();
}

// With "2" under settings_volume this gives "2 (refused: wants a number from 0 to 1; reads as
// 0.8)". Accepted text is returned as stored, not in canonical form.
std::string DescribeSetting(const SettingsStore& store, std::string_view key) {
    const SettingRule* rule = FindRule(key);
    if (!rule) return "(not a setting)";
    const std::string reads = "reads as " + rule->write(GameSettings{});
    if (!store.HasKey(key)) return "(not set; " + reads + ")";
    const auto text = StoredText(store, key);
    if (!text) return "(not a text; " + reads + ")";
    GameSettings scratch;
    if (!rule->read(*text, scratch))
        return *text + " (refused: wants " + std::string(rule->key.values) + "; " + reads + ")";
    return *text;
}

// An empty result means success. A running GameLoop keeps its own copy of the settings, and its
// next ChangeSettings on the same store writes over what is set here.
std::string SetSetting(SettingsStore& store, std::string_view key, std::string_view text) {
    const SettingRule* rule = FindRule(key);
    if (!rule) return std::string(key).append(" is not a setting");
    GameSettings parsed;
    if (!rule->read(text, parsed))
        return std::string(key) + " wants " + std::string(rule->key.values) + ", not '" + std::string(text) +
               "'";
    // `parsed` holds defaults except for the member just read, the only one this row writes, so
    // "0.50" is stored as "0.5".
    store.SetString(key, rule->write(parsed));
    store.Flush();
    return {};
}

}  // namespace sf
