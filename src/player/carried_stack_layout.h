#pragma once
#include "platform/math.h"

namespace sf::CarriedStack {

/// How many stack items stand for `count` carried items: count / stackPerDrop rounded half to even, clamped
/// to [0, dropLimit]; a fractional limit allows one more item (2.5 allows 3). A quotient that is not finite
/// (stackPerDrop 0) shows nothing.
int ItemsShown(int count, int stackPerDrop, float dropLimit);

/// Local position of the r-th stack item (counting over all kinds): layers of grid.x by grid.y items rise by
/// offsets.y; inside a layer the x index is (r mod L) div grid.x and the z index is (r mod L) mod grid.y.
/// A grid dimension below 1 counts as 1, so a mis-authored grid cannot divide by zero.
Vec3 SlotPosition(int r, Int2 grid, Vec3 offsets);

}  // namespace sf::CarriedStack
