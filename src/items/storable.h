#pragma once
#include "items/tutorial_callback.h"

namespace sf {

class DropInfo;

/// Anything a flying drop can be delivered to: the player and the deposit points. A drop hands over exactly
/// one unit through AddToStore and needs to know nothing else about its receiver.
class Storable : public TutorialCallback {
public:
    /// One unit of `dropInfo` has arrived.
    virtual void AddToStore(const DropInfo* /*dropInfo*/) {}
};

}  // namespace sf
