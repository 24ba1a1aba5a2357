#include "items/scale_shake.h"

#include "platform/transform.h"
#include "platform/tween.h"

namespace sf {

void ShakeScaleBack(Transform& target, float seconds, float strength, const Vec3& rest) {
    // Two pointers: the callback stays inside the tween's inline storage, so a shake never allocates.
    Tween::ShakeScale(target, seconds, strength).OnComplete([&target, &rest] { target.SetLocalScale(rest); });
}

}  // namespace sf
