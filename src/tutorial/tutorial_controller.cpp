#include "tutorial/tutorial_controller.h"

#include "core/game_vault_manager.h"
#include "economy/resource.h"
#include "economy/take_drop.h"
#include "items/drop.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "player/player_move_controller.h"
#include "tutorial/arrow_pointing.h"
#include "tutorial/nearest_harvestable.h"
#include "tutorial/tutorial_end_condition.h"

namespace sf {

namespace {
/// The step's target, or null when it has none or its object is gone.
TutorialCallback* LiveCallback(const TutorialStep& step) {
    TutorialCallback* callback = step.Callback.Get();
    return callback && !callback->gameObject().IsDestroyRequested() ? callback : nullptr;
}
}  // namespace

void TutorialController::Start() {
    HideArrows();
    if (vaultManager) {
        vaultManager->OnPlayerWin.AddListener<&TutorialController::LevelWin>(this);
        vaultManager->OnPlayerBaseChangeState.AddListener<&TutorialController::ChangePlayerBaseState>(this);
    }
    currentStepIndex = 0;
    if (vaultManager && !vaultManager->IsPlayerBaseAlive()) {
        ChangePlayerBaseState(false);
        return;
    }
    if (!steps.empty()) StartCurrentStep();
}

void TutorialController::StartCurrentStep() {
    if (isWon) return;
    // A restart (the headquarters stands again) must not leave the step registered or tracked twice.
    if (isStepRunning) StopCurrentStep();
    const TutorialStep& step = steps[static_cast<size_t>(currentStepIndex)];
    SetText(step.Text);
    isStepRunning = true;
    const unsigned run = ++stepRun;
    if (step.EndCondition) {
        trackedCondition = step.EndCondition;
        trackedCondition->OnComplete.AddListener<&TutorialController::CompleteStep>(this);
        if (GameObject* arrow = tutorialArrowTransform.Get()) trackedCondition->Track(arrow->transform());
        // Met inside Track: the steps have moved on, and this step's target must not be registered now.
        if (run != stepRun) return;
    }
    TutorialCallback* callback = LiveCallback(step);
    if (callback) {
        if (callback->IsPreComplete()) {
            CompleteStep();
            return;
        }
        watchedCallback = callback;
        callback->OnCompleteAction.AddListener<&TutorialController::CompleteStep>(this);
        AddArrowToCallback(*callback);
    }
    if (!step.EndCondition && !callback) CompleteStep();
}

void TutorialController::StopCurrentStep() {
    ++stepRun;
    isStepRunning = false;
    Tween::Kill(sequence);
    sequence = {};
    HideArrows();
    if (TutorialEndCondition* condition = trackedCondition) {
        trackedCondition = nullptr;
        condition->OnComplete.RemoveListener<&TutorialController::CompleteStep>(this);
        // A condition that completed has stopped itself already; one left behind by a step that ended
        // through its target would otherwise go on moving the arrow during later steps.
        condition->ForceStop();
    }
    if (TutorialCallback* callback = watchedCallback.Get())
        callback->OnCompleteAction.RemoveListener<&TutorialController::CompleteStep>(this);
    watchedCallback = nullptr;
    SetText({});
}

void TutorialController::CompleteStep() {
    StopCurrentStep();
    if (currentStepIndex + 1 >= static_cast<int>(steps.size())) return;
    ++currentStepIndex;
    // While the headquarters is lost the next step waits for it to stand again, so the arrow keeps
    // pointing at the recovery point.
    if (!isWaitingForRecovery) StartCurrentStep();
}

void TutorialController::AddArrowToCallback(TutorialCallback& callback) {
    if (GameObject* arrow = tutorialArrowTransform.Get()) PointArrowAt(*arrow, callback, sequence);
}

void TutorialController::ChangePlayerBaseState(bool state) {
    if (isWon) return;
    if (state) {
        StopWaitingForRecovery();
        if (!steps.empty()) StartCurrentStep();
        return;
    }
    // The step is taken down while the headquarters is lost; when it stands again the step starts over and
    // finds what was done meanwhile (a target already complete, items already held).
    if (isStepRunning) StopCurrentStep();
    TutorialCallback* recovery = playerBaseCallback.Get();
    if (recovery && !isWaitingForRecovery)
        recovery->OnCompleteAction.AddListener<&TutorialController::RestorePlayerBase>(this);
    isWaitingForRecovery = recovery != nullptr;
    rebuildNodes.clear();
    rebuildArrowTarget = nullptr;
    if (const auto* point = dynamic_cast<const TakeDrop*>(recovery)) {
        for (Resource* node : FindObjectsOfType<Resource>()) {
            const Drop* drop = node->GetDrop();
            if (drop && point->NeedDropCount(drop->GetDropInfo()) > 0) rebuildNodes.emplace_back(node);
        }
    }
    if (recovery) GuideRebuild();
    SetText({});
}

void TutorialController::GuideRebuild() {
    TutorialCallback* recovery = playerBaseCallback.Get();
    if (!recovery) return;
    const auto* point = dynamic_cast<const TakeDrop*>(recovery);
    const PlayerCharacter* player = vaultManager ? vaultManager->Player.Get() : nullptr;
    TutorialCallback* target = recovery;
    if (point && player) {
        auto stillNeeded = [&](const Resource& node) {
            const DropInfo* kind = node.GetDrop()->GetDropInfo();
            return point->MissingDropCount(kind) > player->Store().Count(kind);
        };
        if (Resource* node = NearestHarvestable(rebuildNodes, player->transform().Position(), stillNeeded))
            target = node;
    }
    if (target == rebuildArrowTarget.Get()) return;
    rebuildArrowTarget = target;
    AddArrowToCallback(*target);
}

void TutorialController::RestorePlayerBase() {
    StopWaitingForRecovery();
    Tween::Kill(sequence);
    sequence = {};
    if (GameObject* arrow = tutorialArrowTransform.Get()) arrow->SetActive(false);
}

void TutorialController::StopWaitingForRecovery() {
    if (!isWaitingForRecovery) return;
    isWaitingForRecovery = false;
    rebuildNodes.clear();
    rebuildArrowTarget = nullptr;
    if (TutorialCallback* recovery = playerBaseCallback.Get())
        recovery->OnCompleteAction.RemoveListener<&TutorialController::RestorePlayerBase>(this);
}

void TutorialController::LevelWin() {
    // The step is stopped too: its condition would otherwise show the arrow again over the won level.
    if (isStepRunning) StopCurrentStep();
    StopWaitingForRecovery();
    isWon = true;
    Tween::Kill(sequence);
    sequence = {};
    HideArrows();
    SetText({});
}

void TutorialController::Tick(float /*deltaSeconds*/) {
    if (isWaitingForRecovery) GuideRebuild();
    const GameObject* arrow = tutorialArrowTransform.Get();
    GameObject* navigation = navigationArrowTransform.Get();
    if (!arrow || !navigation || !arrow->ActiveSelf()) return;
    TurnNavigationArrow(*navigation, arrow->transform().Position());
}

void TutorialController::OnTeardown() {
    if (vaultManager) {
        vaultManager->OnPlayerWin.RemoveListener<&TutorialController::LevelWin>(this);
        vaultManager->OnPlayerBaseChangeState.RemoveListener<&TutorialController::ChangePlayerBaseState>(
            this);
    }
    if (isStepRunning) StopCurrentStep();
    StopWaitingForRecovery();
}

void TutorialController::SetText(const std::string& text) {
    if (Text* widget = tutorialText.Get()) widget->text = text;
}

void TutorialController::HideArrows() {
    if (GameObject* arrow = tutorialArrowTransform.Get()) arrow->SetActive(false);
    if (GameObject* navigation = navigationArrowTransform.Get()) navigation->SetActive(false);
}

}  // namespace sf
