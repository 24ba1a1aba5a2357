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
    void BeginTransaction() override {}
    void CommitTransaction() override {}
};

/// The device services the game reaches: those installed in the current runtime's ServiceSet
/// (engine/service_set.h). Until one is installed, and after null is installed, each returns a stand-in that
/// stores nothing, drops every event or ignores every pulse, so game code never needs to test for an absent
/// service. Main thread only.
namespace Services {
SettingsStore& Settings();
EventAnalytics& Events();
ProgressionAnalytics& Progression();
Haptics& Haptic();
}  // namespace Services

}  // namespace sf
