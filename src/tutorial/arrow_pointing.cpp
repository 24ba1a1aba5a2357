/*
 * Puts one arrow above a target and bobs it endlessly through a tween handle the caller keeps, and
 * turns another arrow level toward a point.
 */
#include "tutorial/arrow_pointing.h"

#include "items/tutorial_callback.h"
#include "platform/object.h"

namespace sf {

namespace {
constexpr float kArrowHeight = 6.0f;
constexpr float kBobHeight = 2.0f;
constexpr float kBobHalfSeconds = 0.5f;
}  // namespace

void PointArrowAt(GameObject& arrow, const TutorialCallback& target, TweenHandle& sequence) {
    arrow.SetActive(true);
    const Transform* place = target.TutorialPlace();
    const Vec3 at = place ? place->Position() : target.transform().Position();
    arrow.transform().SetPosition(at + Vec3{0.0f, kArrowHeight, 0.0f});
    // Comes after the move, because the bob's relative steps start from wherever the arrow stands.
    BobArrow(arrow.transform(), sequence);
}

void BobArrow(Transform& arrow, TweenHandle& sequence) {
    Tween::Kill(sequence);
    sequence =
        Tween::Sequence()
            .Append(Tween::LocalMoveY(arrow, kBobHeight, kBobHalfSeconds).SetRelative().SetEase(Ease::Linear))
            .Append(
                Tween::LocalMoveY(arrow, -kBobHeight, kBobHalfSeconds).SetRelative().SetEase(Ease::Linear))
            .SetLoops(-1);
}

void TurnNavigationArrow(GameObject& navigation, Vec3 to) {
    navigation.SetActive(true);
    Transform& self = navigation.transform();
    const Vec3 from = self.Position();
    const Vec3 flat{to.x, from.y, to.z};
    // A point straight above or below leaves no level direction to face, so the arrow keeps its
    // heading; the limit is a squared length, so 0.0001 units.
    if (glm::length2(flat - from) > 1e-8f) self.LookAt(flat);
}

}  // namespace sf
