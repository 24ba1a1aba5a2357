#pragma once
#include "platform/handle.h"

namespace sf {

/// Names one agent of a NavCrowd. Detour reuses the slot of a removed agent, so the handle carries the slot's
/// generation too: a handle to a removed agent stays invalid after its slot is reused. Zero is none.
using NavAgentHandle = Handle<struct NavAgentTag>;

}  // namespace sf
