#pragma once
#include "platform/analytics.h"
#include "platform/haptics.h"
#include "platform/settings_store.h"

#include <string>
#include <string_view>
#include <utility>

namespace sf {

/// A settings store for runs that have none: it holds nothing, so every read yields its default.
class NullSettingsStore final : public SettingsStore {
public:
    bool HasKey(std::string_view) const override { return false; }
    std::string GetString(std::string_view, std::string_view defaultValue) const override {
        return std::string(defaultValue);
    }
    int32_t GetInt(std::string_view, int32_t defaultValue) const override { return defaultValue; }
    float GetFloat(std::string_view, float defaultValue) const override { return defaultValue; }
    void SetString(std::string_view, std::string_view) override {}
    void SetInt(std::string_view, int32_t) override {}
    void SetFloat(std::string_view, float) override {}
    void DeleteKey(std::string_view) override {}
    void DeleteAll() override {}
    void Flush() override {}
};

/// Where the game's static classes find the device services. The app (or a test) installs them; until it
/// does, and after it passes null, each getter returns a stand-in that stores nothing, drops every event
/// or ignores every pulse, so game code never needs to test for an absent service.
///
/// The services are not owned: whoever installs one keeps it alive until it installs another or null.
/// Main thread only.
class Services {
public:
    static SettingsStore& Settings() { return settings_ ? *settings_ : NullSettings(); }
    static EventAnalytics& Events() { return events_ ? *events_ : DroppingEvents(); }
    static ProgressionAnalytics& Progression() { return progression_ ? *progression_ : DroppingProgression(); }
    static Haptics& Haptic() { return haptics_ ? *haptics_ : NoHaptics(); }

    /// Each setter returns the service it replaced (null for a stand-in), so a scope can put it back.
    static SettingsStore* SetSettings(SettingsStore* store) { return std::exchange(settings_, store); }
    static EventAnalytics* SetEvents(EventAnalytics* service) { return std::exchange(events_, service); }
    static ProgressionAnalytics* SetProgression(ProgressionAnalytics* service) {
        return std::exchange(progression_, service);
    }
    static Haptics* SetHaptics(Haptics* haptics) { return std::exchange(haptics_, haptics); }
    /// Back to the stand-ins for every service.
    static void Reset() {
        settings_ = nullptr;
        events_ = nullptr;
        progression_ = nullptr;
        haptics_ = nullptr;
    }

private:
    static SettingsStore& NullSettings() {
        static NullSettingsStore store;
        return store;
    }
    static EventAnalytics& DroppingEvents() {
        static DroppingEventAnalytics service;
        return service;
    }
    static ProgressionAnalytics& DroppingProgression() {
        static DroppingProgressionAnalytics service;
        return service;
    }
    static Haptics& NoHaptics() {
        static NullHaptics haptics;
        return haptics;
    }

    static inline SettingsStore* settings_ = nullptr;
    static inline EventAnalytics* events_ = nullptr;
    static inline ProgressionAnalytics* progression_ = nullptr;
    static inline Haptics* haptics_ = nullptr;
};

}  // namespace sf
