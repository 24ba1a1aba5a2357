/*
 * Forwards each getter to the current world's services, looked up on every call, so a newly
 * installed service is seen at once.
 */
#include "platform/services.h"
#include "engine/current_world.h"
#include "engine/world.h"

namespace sf::Services {

SettingsStore& Settings() { return detail::CurrentWorld().services().Settings(); }
EventAnalytics& Events() { return detail::CurrentWorld().services().Events(); }
ProgressionAnalytics& Progression() { return detail::CurrentWorld().services().Progression(); }
Haptics& Haptic() { return detail::CurrentWorld().services().Haptic(); }

}  // namespace sf::Services
