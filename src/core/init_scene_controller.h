#pragma once
#include "platform/fields.h"
#include "platform/object.h"
#include "platform/ref.h"

namespace sf {

class LoadLevelManager;

/// The start-up scene's controller: sets the frame pacing, starts haptics and progression analytics, shows
/// the frame-rate display in debug builds only, and loads the level of the saved number.
class InitSceneController : public Component {
public:
    static constexpr auto Fields() {
        return sf::Fields(Field{"levelManager", &InitSceneController::levelManager},
                          Field{"fpsObject", &InitSceneController::fpsObject});
    }

    /// Vertical-sync count for a display refresh rate: every blank up to 70 Hz, none above, so the 60 fps
    /// target governs on faster displays.
    static int VSyncCountFor(int refreshRateHz) { return refreshRateHz <= 70 ? 1 : 0; }

    void Start() override;

private:
    const LoadLevelManager* levelManager = nullptr;
    Ref<GameObject> fpsObject;
};

}  // namespace sf
