// The free functions and builders of platform/tween.h, on the World's tween engine.
#include "engine/current_world.h"
#include "engine/tween_engine.h"
#include "engine/world.h"
#include "platform/object.h"
#include "platform/tween.h"

namespace sf {

namespace {

// Looked up on each call, so a builder acts on the engine that is current at that moment, which
// must be the one that issued its handle.
TweenEngine& Engine() { return detail::CurrentTweens(); }

// The owner is the id of the target's game object, the same id KillTweens passes for a transform.
// Kinds that work on a whole vector or rotation leave `axis` at 0; the single-axis kinds pass 0, 1
// or 2 for x, y or z.
Tweener On(Transform& target, TweenKind kind, Vec4 to, float seconds, uint8_t axis = 0) {
    return Tweener(Engine().Make({.kind = kind,
                                  .target = &target,
                                  .owner = target.gameObject().Id(),
                                  .to = to,
                                  .seconds = seconds,
                                  .axis = axis}));
}

// Stored as x, y, z, w, while glm's quaternion constructor takes w first by default; code that
// turns the vector back must mind the order.
Vec4 FromQuat(Quat q) { return {q.x, q.y, q.z, q.w}; }

}  // namespace

// The setters pass the handle to the engine and return this builder, so a chain of calls keeps
// editing the same tween.
Tweener& Tweener::SetEase(Ease ease) {
    Engine().SetEase(handle_, ease);
    return *this;
}

Tweener& Tweener::SetDelay(float seconds) {
    Engine().SetDelay(handle_, seconds);
    return *this;
}

Tweener& Tweener::SetLoops(int count) {
    Engine().SetLoops(handle_, count);
    return *this;
}

Tweener& Tweener::SetRelative(bool relative) {
    Engine().SetRelative(handle_, relative);
    return *this;
}

// Taken by value and moved on, so a callback with large captures is not copied again here.
Tweener& Tweener::OnComplete(TweenCallback callback) {
    Engine().SetOnComplete(handle_, std::move(callback));
    return *this;
}

// `handle_` names the sequence being built and `tween` the one to add; the order of the arguments
// matters. Returning the sequence, not the added tween, lets the next call in the chain extend the
// sequence.
TweenSequence& TweenSequence::Append(TweenHandle tween) {
    Engine().Append(handle_, tween);
    return *this;
}

TweenSequence& TweenSequence::Join(TweenHandle tween) {
    Engine().Join(handle_, tween);
    return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
    Engine().AppendInterval(handle_, seconds);
    return *this;
}

TweenSequence& TweenSequence::AppendCallback(TweenCallback callback) {
    Engine().AppendCallback(handle_, std::move(callback));
    return *this;
}

// Delay, loops and completion use the same engine calls as a single tween, so those calls must
// accept a sequence's handle too.
TweenSequence& TweenSequence::SetDelay(float seconds) {
    Engine().SetDelay(handle_, seconds);
    return *this;
}

TweenSequence& TweenSequence::SetLoops(int count) {
    Engine().SetLoops(handle_, count);
    return *this;
}

TweenSequence& TweenSequence::OnComplete(TweenCallback callback) {
    Engine().SetOnComplete(handle_, std::move(callback));
    return *this;
}

namespace Tween {

// A three-part target fills x, y and z; the 0 only pads the fourth component.
Tweener Move(Transform& t, Vec3 to, float seconds) { return On(t, TweenKind::Move, Vec4(to, 0.0f), seconds); }
Tweener MoveX(Transform& t, float to, float seconds) {
    // Vec4(to) repeats the number in all four components, so it can be read at whichever index the
    // axis names: a target of 3 is (3, 3, 3, 3).
    return On(t, TweenKind::MoveAxis, Vec4(to), seconds, 0);
}
Tweener MoveY(Transform& t, float to, float seconds) {
    return On(t, TweenKind::MoveAxis, Vec4(to), seconds, 1);
}
Tweener MoveZ(Transform& t, float to, float seconds) {
    return On(t, TweenKind::MoveAxis, Vec4(to), seconds, 2);
}

// Takes the target in the parent's space, and differs from Move only in the kind.
Tweener LocalMove(Transform& t, Vec3 to, float seconds) {
    return On(t, TweenKind::LocalMove, Vec4(to, 0.0f), seconds);
}
Tweener LocalMoveX(Transform& t, float to, float seconds) {
    return On(t, TweenKind::LocalMoveAxis, Vec4(to), seconds, 0);
}
Tweener LocalMoveY(Transform& t, float to, float seconds) {
    return On(t, TweenKind::LocalMoveAxis, Vec4(to), seconds, 1);
}
Tweener LocalMoveZ(Transform& t, float to, float seconds) {
    return On(t, TweenKind::LocalMoveAxis, Vec4(to), seconds, 2);
}

Tweener Rotate(Transform& t, Quat to, float seconds) {
    return On(t, TweenKind::Rotate, FromQuat(to), seconds);
}
// The angles go in as degrees under a kind of their own instead of becoming a quaternion, which
// could not tell a turn of 360 from none.
Tweener Rotate(Transform& t, Vec3 eulerDegrees, float seconds) {
    return On(t, TweenKind::RotateEuler, Vec4(eulerDegrees, 0.0f), seconds);
}
Tweener LocalRotate(Transform& t, Quat to, float seconds) {
    return On(t, TweenKind::LocalRotate, FromQuat(to), seconds);
}
Tweener LocalRotate(Transform& t, Vec3 eulerDegrees, float seconds) {
    return On(t, TweenKind::LocalRotateEuler, Vec4(eulerDegrees, 0.0f), seconds);
}

Tweener Scale(Transform& t, Vec3 to, float seconds) {
    return On(t, TweenKind::Scale, Vec4(to, 0.0f), seconds);
}
// One number scales all axes: 2 becomes (2, 2, 2, 0), just what the vector overload passes for (2,
// 2, 2).
Tweener Scale(Transform& t, float to, float seconds) {
    return On(t, TweenKind::Scale, Vec4(Vec3(to), 0.0f), seconds);
}

// `to` carries the size of the punch here, not a final scale, and `shape` carries the elasticity.
Tweener PunchScale(Transform& t, Vec3 punch, float seconds, int vibrato, float elasticity) {
    return Tweener(Engine().Make({.kind = TweenKind::PunchScale,
                                  .target = &t,
                                  .owner = t.gameObject().Id(),
                                  .to = Vec4(punch, 0.0f),
                                  .seconds = seconds,
                                  .vibrato = vibrato,
                                  .shape = elasticity}));
}

// Shares `shape` with PunchScale but puts the randomness in it, so the field can be read only
// together with the kind. The strength is repeated in every component, giving each axis the same
// amount.
Tweener ShakeScale(Transform& t, float seconds, float strength, int vibrato, float randomness, bool fadeOut) {
    return Tweener(Engine().Make({.kind = TweenKind::ShakeScale,
                                  .target = &t,
                                  .owner = t.gameObject().Id(),
                                  .to = Vec4(strength),
                                  .seconds = seconds,
                                  .vibrato = vibrato,
                                  .shape = randomness,
                                  .fadeOut = fadeOut}));
}

// A bare colour has no game object to ask for an id, so the caller names the owner. The tween gets
// the colour's address, not a copy, so the colour must stay in place while the tween runs.
Tweener ColorTo(Color& target, ObjectId owner, Color to, float seconds) {
    return Tweener(Engine().Make(
        {.kind = TweenKind::ColorAll, .target = &target, .owner = owner, .to = to, .seconds = seconds}));
}

// The alpha is repeated in all four components, though the kind is the one for alpha alone.
Tweener FadeTo(Color& target, ObjectId owner, float alpha, float seconds) {
    return Tweener(Engine().Make({.kind = TweenKind::ColorAlpha,
                                  .target = &target,
                                  .owner = owner,
                                  .to = Vec4(alpha),
                                  .seconds = seconds}));
}

Tweener FloatTo(float& target, ObjectId owner, float to, float seconds) {
    return Tweener(Engine().Make(
        {.kind = TweenKind::Float, .target = &target, .owner = owner, .to = Vec4(to), .seconds = seconds}));
}

// Starts with no tweens of its own; Append, Join and the interval and callback calls fill it
// through the returned builder.
TweenSequence Sequence() { return TweenSequence(Engine().MakeSequence()); }

bool IsActive(TweenHandle tween) { return Engine().IsActive(tween); }

void Kill(TweenHandle tween, bool complete) { Engine().Kill(tween, complete); }

// Passes the address and owner id that the transform tweens above were made with, and returns the
// engine's count.
int KillTweens(Transform& target, bool complete) {
    return Engine().KillTweensOf(&target, target.gameObject().Id(), complete);
}

// The owner should be the one given to ColorTo or FadeTo, since the engine receives it along with
// the address.
int KillTweens(Color& target, ObjectId owner, bool complete) {
    return Engine().KillTweensOf(&target, owner, complete);
}

int KillTweens(float& target, ObjectId owner, bool complete) {
    return Engine().KillTweensOf(&target, owner, complete);
}

}  // namespace Tween

}  // namespace sf
