/*
 * Prepares the display and the services, then hands over to the level loader. Both services are
 * initialised before the load is requested; an unset levelManager or fpsObject skips its step.
 */
#include "core/init_scene_controller.h"

#include "core/load_level_manager.h"
#include "core/save_data_manager.h"
#include "platform/display.h"
#include "platform/services.h"

namespace sf {

void InitSceneController::Start() {
    Display::SetTargetFrameRate(60);
    Display::SetVSyncCount(VSyncCountFor(Display::RefreshRateHz()));
    Services::Haptic().Initialize();
    Services::Progression().Initialize();
    if (fpsObject) fpsObject->SetActive(Display::IsDebugBuild());
    if (levelManager) levelManager->LoadLevel(SaveDataManager::LastLevel());
}

}  // namespace sf
