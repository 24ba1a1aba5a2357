/*
 * Forwards each service lookup to the current runtime at the time of the call, so a newly
 * installed service is seen by the next lookup.
 */
#include "platform/services.h"
#include "engine/runtime.h"

namespace sf::Services {

SettingsStore& Settings() { return Runtime::Current().services().Settings(); }
EventAnalytics& Events() { return Runtime::Current().services().Events(); }
ProgressionAnalytics& Progression() { return Runtime::Current().services().Progression(); }
Haptics& Haptic() { return Runtime::Current().services().Haptic(); }

}  // namespace sf::Services
