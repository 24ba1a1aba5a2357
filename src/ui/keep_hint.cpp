/*
 * Swaps the hint's text for the lost-keep text when the keep falls and puts the earlier text back
 * when it stands again, driven by the vault manager's state event.
 */
#include "ui/keep_hint.h"

#include "core/game_vault_manager.h"
#include "platform/ui_widgets.h"

namespace sf {

void KeepHint::Start() {
    if (vaultManager) vaultManager->OnPlayerBaseChangeState.AddListener<&KeepHint::KeepState>(this);
    // A keep already lost when the screen starts (saved so) is told at once.
    if (vaultManager && !vaultManager->IsPlayerBaseAlive()) KeepState(false);
}

void KeepHint::OnTeardown() {
    if (vaultManager) vaultManager->OnPlayerBaseChangeState.RemoveListener<&KeepHint::KeepState>(this);
}

void KeepHint::KeepState(bool stands) {
    Text* line = hint.Get();
    if (line == nullptr || lostText.empty()) return;
    // The flag makes a repeated loss do nothing; without it a second one would save lostText as
    // the text to restore.
    if (!stands && !showingLost_) {
        before_ = line->text;
        line->text = lostText;
        showingLost_ = true;
    } else if (stands && showingLost_) {
        if (line->text == lostText) line->text = before_;
        showingLost_ = false;
    }
}

}  // namespace sf
