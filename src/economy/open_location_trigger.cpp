#include "economy/open_location_trigger.h"

#include "platform/particles.h"

namespace sf {

void OpenLocationTrigger::AfterTakenDrops(bool isInit) {
    TakeDrop::AfterTakenDrops(isInit);
    isOpen_ = true;
    for (const auto& object : hideObjectsOnOpen)
        if (object) object->SetActive(false);
    for (const auto& effect : toggleParticlesOnOpen) {
        if (!effect) continue;
        if (isInit) {
            effect->gameObject().SetActive(false);
        } else {
            // The barrier's live particles drift down slowly as it dissolves.
            effect->Stop();
            effect->SetGravityModifierMultiplier(0.5f);
        }
    }
}

}  // namespace sf
