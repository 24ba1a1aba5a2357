#pragma once
#include "platform/asset.h"
#include "platform/event.h"

namespace sf {

class Transform;

/// Something about the player that ends a tutorial step. A shared asset: one condition can serve steps of
/// several levels, so it outlives the scenes that track it.
class TutorialEndCondition : public Asset {
public:
    /// Starts watching; may show and move `arrow`, and may complete inside this call.
    virtual void Track(Transform& /*arrow*/) {}
    /// Stops watching and undoes what Track set up. Safe to call when not tracking.
    virtual void ForceStop() {}

    /// Raised once per tracking, after the condition stopped itself.
    Event<> OnComplete;

protected:
    void Complete() { OnComplete.Invoke(); }
};

}  // namespace sf
