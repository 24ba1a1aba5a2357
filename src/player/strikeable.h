#pragma once

namespace sf {

/// What the player's swing and its weapon contact need of an enemy: something to hit. Found on a collider's
/// object with GetComponent<Strikeable>(), so the player knows nothing of the combat classes.
class Strikeable {
public:
    /// One hit of `damage` hit points.
    virtual void AddDamage(float damage) = 0;

protected:
    ~Strikeable() = default;
};

}  // namespace sf
