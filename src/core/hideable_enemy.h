#pragma once

namespace sf {

/// An enemy that walks to the headquarters, as the vault sees it: something to make vanish when the
/// headquarters falls or the level is won. Found with FindObjectsOfType<HideableEnemy>().
class HideableEnemy {
public:
    /// Death; with `isDropLoot` false the enemy vanishes without loot.
    virtual void Kill(bool isDropLoot) = 0;

protected:
    ~HideableEnemy() = default;
};

}  // namespace sf
