#pragma once
#include "platform/math.h"

namespace sf {

class Transform;

/// Shakes the local scale of `target` for `seconds` at `strength` (Tween::ShakeScale) and then sets it to
/// `rest`. A hit that lands while an earlier shake runs starts from wherever that one has got to, so each
/// shake puts the resting scale back rather than its own start. `rest` is read when the shake ends and must
/// live as long as the target (a field of the component that shakes its own part).
void ShakeScaleBack(Transform& target, float seconds, float strength, const Vec3& rest);

}  // namespace sf
