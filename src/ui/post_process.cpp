/*
 * Picks the full-screen material from the base's state and the colour-safe setting, choosing
 * between two materials built once at start.
 */
#include "ui/post_process.h"

#include "core/game_vault_manager.h"
#include "platform/display.h"

namespace sf {

void PostProcess::Start() {
    material = ScreenMaterial{shader};
    safeMaterial = ScreenMaterial{safeShader.empty() ? shader : safeShader};
}

const ScreenMaterial* PostProcess::ChooseScreenMaterial() {
    if (vaultManager == nullptr || vaultManager->IsPlayerBaseAlive()) return nullptr;
    return Display::ColourSafe() ? &safeMaterial : &material;
}

}  // namespace sf
