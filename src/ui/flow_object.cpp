/*
 * Starts two endless relative tweens on one transform, a spin and a bob whose up and down legs
 * cancel, so each loop ends at the height it began.
 */
#include "ui/flow_object.h"

#include "platform/object.h"
#include "platform/tween.h"

namespace sf {

void FlowObject::Start() {
    Transform& self = transform();
    Tween::LocalRotate(self, Vec3{0.0f, 360.0f, 0.0f}, timeToRotate)
        .SetRelative()
        .SetEase(Ease::Linear)
        .SetLoops(-1);
    Tween::Sequence()
        .Append(Tween::LocalMoveY(self, deltaMove, timeToMove).SetRelative().SetEase(Ease::Linear))
        .Append(Tween::LocalMoveY(self, -deltaMove, timeToMove).SetRelative().SetEase(Ease::Linear))
        .SetLoops(-1);
}

}  // namespace sf
