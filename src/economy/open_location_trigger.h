#pragma once
#include "economy/take_drop.h"

namespace sf {

class ParticleSystem;

/// A deposit point that unlocks a location: its barriers disappear and their effects end.
class OpenLocationTrigger : public TakeDrop {
public:
    static constexpr auto Fields() {
        return sf::Fields(TakeDrop::Fields(),
                          Field{"hideObjectsOnOpen", &OpenLocationTrigger::hideObjectsOnOpen},
                          Field{"toggleParticlesOnOpen", &OpenLocationTrigger::toggleParticlesOnOpen});
    }

    bool IsOpen() const { return isOpen_; }

protected:
    void AfterTakenDrops(bool isInit) override;

private:
    std::vector<Ref<GameObject>> hideObjectsOnOpen;
    std::vector<Ref<ParticleSystem>> toggleParticlesOnOpen;
    bool isOpen_ = false;
};

}  // namespace sf
