#pragma once
#include "platform/object_id.h"

namespace sf {

/// Advances every running tween once per frame (after routines, before cameras).
class TweenEngine {
public:
    void Update(float deltaSeconds);
    /// Kills every tween whose target belongs to the object, without completing it.
    void KillTarget(ObjectId object);
    /// Kills everything (world reset).
    void Clear();
};

}  // namespace sf
