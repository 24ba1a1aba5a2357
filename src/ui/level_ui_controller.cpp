/*
 * Switches the level's panels in answer to the vault manager's events and moves on to the next
 * level from the win panel's button. Start subscribes, hides the three panels and fills in the
 * title; from then on the handlers do the work, and OnTeardown takes back each subscription.
 */
#include "ui/level_ui_controller.h"

#include "core/game_vault_manager.h"
#include "core/load_level_manager.h"
#include "core/save_data_manager.h"
#include "platform/particles.h"
#include "platform/tween.h"
#include "platform/ui_widgets.h"

#include <string>
#include <string_view>

namespace sf {
namespace {
constexpr std::string_view kLevelNumberMark = "{0}";

void SetActive(const Ref<GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}
}  // namespace

void LevelUIController::Start() {
    if (vaultManager)
        vaultManager->OnPlayerBaseAttack.AddListener<&LevelUIController::PlayerBaseAttackState>(this);
    if (vaultManager)
        vaultManager->OnPlayerBaseChangeState.AddListener<&LevelUIController::PlayerBaseLoseState>(this);
    SetActive(savePlayerBaseObject, false);
    SetActive(recoveryPlayerBaseObject, false);
    SetActive(winContainer, false);
    if (vaultManager) vaultManager->OnPlayerWin.AddListener<&LevelUIController::ShowWinContainer>(this);
    if (nextLevelButton) nextLevelButton->OnClick.AddListener<&LevelUIController::StartNextLevel>(this);
    ShowLevelNumber();
}

void LevelUIController::ShowLevelNumber() {
    if (!levelTitle) return;
    std::string& title = levelTitle->text;
    // Works on the label's own text: a title "Level {0}" with 12 saved becomes "Level 12". One
    // mark is replaced, and a title without it stays as authored.
    if (const std::size_t at = title.find(kLevelNumberMark); at != std::string::npos)
        title.replace(at, kLevelNumberMark.size(), std::to_string(SaveDataManager::LastLevel()));
}

void LevelUIController::OnTeardown() {
    // Comes before the manager check, since that check returns early and the button needs no
    // manager.
    if (nextLevelButton) nextLevelButton->OnClick.RemoveListener<&LevelUIController::StartNextLevel>(this);
    if (!vaultManager) return;
    vaultManager->OnPlayerBaseAttack.RemoveListener<&LevelUIController::PlayerBaseAttackState>(this);
    vaultManager->OnPlayerBaseChangeState.RemoveListener<&LevelUIController::PlayerBaseLoseState>(this);
    vaultManager->OnPlayerWin.RemoveListener<&LevelUIController::ShowWinContainer>(this);
}

void LevelUIController::PlayerBaseAttackState(bool state) { SetActive(savePlayerBaseObject, state); }

void LevelUIController::PlayerBaseLoseState(bool state) {
    SetActive(recoveryPlayerBaseObject, !state);
    // A lost base takes the attack warning down with it. Standing again does not bring the warning
    // back; that waits for the next attack event.
    if (!state) SetActive(savePlayerBaseObject, false);
}

void LevelUIController::ShowWinContainer() {
    if (winContainer) {
        winContainer->SetActive(true);
        Transform& panel = winContainer->transform();
        // Shrunk to nothing first so the tween has a size to grow from; OutBack carries it a
        // little past full size before it settles.
        panel.SetLocalScale(Vec3{0.0f});
        Tween::Scale(panel, 1.0f, 0.5f).SetEase(Ease::OutBack);
    }
    for (const auto& particles : particlesOnWin)
        if (particles) particles->Play();
}

void LevelUIController::StartNextLevel() {
    if (vaultManager) vaultManager->LeaveLevel();
    if (levelManager) levelManager->LoadLevel(SaveDataManager::LastLevel());
}

}  // namespace sf
