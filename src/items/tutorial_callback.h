#pragma once
#include "platform/event.h"
#include "platform/fields.h"
#include "platform/object.h"
#include "platform/ref.h"

namespace sf {

/// Base of every level object a tutorial step can point at and wait for: it gives the arrow a place to
/// hover over, an event for "my job is done", and a way to say the job was done before the step began.
class TutorialCallback : public Component {
public:
    static constexpr auto Fields() {
        return sf::Fields(Field{"tutorialPlace", &TutorialCallback::tutorialPlace});
    }

    /// The point the tutorial arrow hovers over while this object is a step's target (null if unset).
    Transform* TutorialPlace() const { return tutorialPlace ? &tutorialPlace->transform() : nullptr; }

    /// True when the job is already done, so a step targeting this object completes at once.
    virtual bool IsPreComplete() const { return false; }

    Event<> OnCompleteAction;

    Ref<GameObject> tutorialPlace;

protected:
    void CallTutorialCallback() { OnCompleteAction.Invoke(); }
};

}  // namespace sf
