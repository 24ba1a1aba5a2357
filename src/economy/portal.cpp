/*
 * Keeps a set of objects hidden until the deposit is complete, then shows them and marks the
 * portal active.
 */
#include "economy/portal.h"

#include "platform/services.h"

namespace sf {

void Portal::Start() {
    isActive_ = false;
    for (const auto& object : portalActiveObjects)
        if (object) object->SetActive(false);
    // Called after the reset, so an activation made during the base Start would not be undone.
    TakeDrop::Start();
}

void Portal::AfterTakenDrops(bool isInit) {
    TakeDrop::AfterTakenDrops(isInit);
    isActive_ = true;
    if (!isInit) Services::Haptic().Nope();
    for (const auto& object : portalActiveObjects)
        if (object) object->SetActive(true);
}

}  // namespace sf
