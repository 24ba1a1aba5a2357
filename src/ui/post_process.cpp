/*
 * Start builds the material once; ChooseScreenMaterial returns it only when a vault manager
 * reports the base lost.
 */
#include "ui/post_process.h"

#include "core/game_vault_manager.h"

namespace sf {

void PostProcess::Start() { material = ScreenMaterial{shader}; }

const ScreenMaterial* PostProcess::ChooseScreenMaterial() {
    if (vaultManager == nullptr || vaultManager->IsPlayerBaseAlive()) return nullptr;
    return &material;
}

}  // namespace sf
