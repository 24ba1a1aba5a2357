#pragma once
// The device services one runtime holds; game code reads them through platform/services.h.
#include "platform/services.h"

#include <utility>

namespace sf {

/// The services are not owned: whoever installs one keeps it alive until it installs another or null (or the
/// runtime ends). Each getter falls back to a stand-in of its own while nothing is installed.
class ServiceSet {
public:
    SettingsStore& Settings() { return settings_ ? *settings_ : nullSettings_; }
    EventAnalytics& Events() { return events_ ? *events_ : droppingEvents_; }
    ProgressionAnalytics& Progression() { return progression_ ? *progression_ : droppingProgression_; }
    Haptics& Haptic() { return haptics_ ? *haptics_ : noHaptics_; }

    /// Each setter returns the service it replaced (null for a stand-in), so a scope can put it back.
    SettingsStore* SetSettings(SettingsStore* store) { return std::exchange(settings_, store); }
    EventAnalytics* SetEvents(EventAnalytics* service) { return std::exchange(events_, service); }
    ProgressionAnalytics* SetProgression(ProgressionAnalytics* service) {
        return std::exchange(progression_, service);
    }
    Haptics* SetHaptics(Haptics* haptics) { return std::exchange(haptics_, haptics); }
    /// Back to the stand-ins for every service.
    void Reset() {
        settings_ = nullptr;
        events_ = nullptr;
        progression_ = nullptr;
        haptics_ = nullptr;
    }

private:
    SettingsStore* settings_ = nullptr;
    EventAnalytics* events_ = nullptr;
    ProgressionAnalytics* progression_ = nullptr;
    Haptics* haptics_ = nullptr;
    NullSettingsStore nullSettings_;
    DroppingEventAnalytics droppingEvents_;
    DroppingProgressionAnalytics droppingProgression_;
    NullHaptics noHaptics_;
};

}  // namespace sf
