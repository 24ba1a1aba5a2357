#pragma once
#include "items/drop_store.h"
#include "items/storable.h"

namespace sf {

/// What the vault shares of the player with everyone else: the enemies see whether it can be attacked and
/// hit it, the tutorial sees what it carries. The player's own component implements it, above this folder.
class PlayerCharacter : public Storable {
public:
    /// False while the character is dead or frozen (won, lost): enemies leave it be.
    virtual bool IsCanMove() const = 0;
    /// An enemy's hit of `damage` hit points.
    virtual void AddDamage(float damage) = 0;
    /// The items it carries.
    virtual const DropStore& Store() const = 0;
};

}  // namespace sf
