#pragma once
#include "platform/handle.h"

namespace sf {

/// Names one body of a PhysicsWorld. Once its body is destroyed a handle stays invalid for good, even after
/// the slot is reused.
using BodyHandle = Handle<struct BodyTag>;

}  // namespace sf
