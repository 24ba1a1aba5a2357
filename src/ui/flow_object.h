#pragma once
#include "platform/component.h"
#include "platform/fields.h"

namespace sf {

/// A decorative object that spins about its vertical axis and bobs up and down for ever, from its start.
class FlowObject : public Component {
public:
    static constexpr auto Fields() {
        return sf::Fields(Field{"timeToRotate", &FlowObject::timeToRotate},
                          Field{"timeToMove", &FlowObject::timeToMove},
                          Field{"deltaMove", &FlowObject::deltaMove});
    }

    void Start() override;

private:
    /// Seconds per full turn.
    float timeToRotate = 4.0f;
    /// Seconds of one half of a bob (up, or back down).
    float timeToMove = 1.0f;
    /// Height of the bob in the parent's units; the object moves between its start height and this above it.
    float deltaMove = 0.25f;
};

}  // namespace sf
