#pragma once
#include "platform/handle.h"

#include <cstddef>

namespace sf {

class GameObject;

/// Identity of a scene object: its slot in the world plus the slot's generation when the object was made.
/// A default ObjectId is "none". Ids are those of one runtime's world.
using ObjectId = Handle<GameObject>;

namespace detail {
/// True while `id` names a live object of the current runtime. A slot's generation changes when its object's
/// destruction takes effect, so every ObjectId made before then stops matching.
bool IsAlive(ObjectId id);
/// Object slots of the current runtime's world: every ObjectId's index is below it (for sizing tables by
/// index).
std::size_t ObjectSlotCount();
}  // namespace detail

}  // namespace sf
