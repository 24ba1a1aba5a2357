#pragma once
#include "items/tutorial_callback.h"
#include "platform/fields.h"
#include "platform/object.h"
#include "platform/ref.h"
#include "platform/tween.h"

#include <string>
#include <vector>

namespace sf {

class GameVaultManager;
class Resource;
class Text;
class TutorialEndCondition;

/// One step of a tutorial: a line of text, ended by its condition, by its target's completion, or by either.
struct TutorialStep {
    static constexpr auto Fields() {
        return sf::Fields(Field{"EndCondition", &TutorialStep::EndCondition},
                          Field{"Text", &TutorialStep::Text}, Field{"Callback", &TutorialStep::Callback});
    }

    TutorialEndCondition* EndCondition = nullptr;
    std::string Text;
    /// The arrow hovers over its tutorial place; its completion ends the step.
    Ref<TutorialCallback> Callback;
};

/// Runs a level's tutorial steps in order: the step's text, a bobbing arrow over its target and a second
/// arrow at the player's feet turning toward it. While the headquarters is lost it points at the recovery
/// point instead; after a win it shows nothing.
class TutorialController : public Component {
public:
    /// After the player, the nodes and the deposit points, so their restored state is known at the first
    /// step.
    static constexpr int kExecutionOrder = 100;

    static constexpr auto Fields() {
        using T = TutorialController;
        return sf::Fields(Field{"steps", &T::steps}, Field{"tutorialText", &T::tutorialText},
                          Field{"tutorialArrowTransform", &T::tutorialArrowTransform},
                          Field{"navigationArrowTransform", &T::navigationArrowTransform},
                          Field{"vaultManager", &T::vaultManager},
                          Field{"playerBaseCallback", &T::playerBaseCallback});
    }

    int CurrentStepIndex() const { return currentStepIndex; }
    /// A step is running or the arrow leads to the ruins: the tutorial has the hint line and the arrow.
    bool IsGuiding() const { return isStepRunning || isWaitingForRecovery; }

    void Start() override;
    void Tick(float deltaSeconds) override;
    void OnTeardown() override;

    std::vector<TutorialStep> steps;
    Ref<Text> tutorialText;
    Ref<GameObject> tutorialArrowTransform;
    Ref<GameObject> navigationArrowTransform;
    GameVaultManager* vaultManager = nullptr;
    /// The recovery point: the arrow's target while the headquarters is lost.
    Ref<TutorialCallback> playerBaseCallback;

private:
    void StartCurrentStep();
    /// Takes the running step's registrations back and stops its condition if it has not completed.
    void StopCurrentStep();
    void CompleteStep();
    void AddArrowToCallback(TutorialCallback& callback);
    void ChangePlayerBaseState(bool state);
    void RestorePlayerBase();
    void StopWaitingForRecovery();
    /// While the headquarters is lost: the arrow over the nearest node of a kind the rebuild still needs
    /// beyond what the player carries, then, with all of it carried (or none of it to harvest now), over
    /// the recovery point.
    void GuideRebuild();
    void LevelWin();
    void SetText(const std::string& text);
    void HideArrows();

    int currentStepIndex = 0;
    TweenHandle sequence;

    // What CompleteStep is registered on for the running step, so that it is taken back exactly once.
    TutorialEndCondition* trackedCondition = nullptr;
    Ref<TutorialCallback> watchedCallback;
    /// Counts step starts and stops: a start that finds it moved on was completed inside Track.
    unsigned stepRun = 0;
    bool isStepRunning = false;
    bool isWaitingForRecovery = false;
    /// The nodes of the kinds the recovery point needs, gathered when the headquarters is lost.
    std::vector<Ref<Resource>> rebuildNodes;
    Ref<TutorialCallback> rebuildArrowTarget;
    bool isWon = false;
};

}  // namespace sf
