#pragma once
// Tweens: a value moves from where it is to a target over some seconds, along an ease.
//
//   Tween::MoveY(transform(), startFlyY, timeToUp).SetRelative().SetEase(Ease::OutBack).OnComplete([this] {
//       bob = Tween::Sequence()
//                 .Append(Tween::MoveY(transform(), deltaFlyY, 2.0f).SetRelative())
//                 .Append(Tween::MoveY(transform(), -deltaFlyY, 2.0f).SetRelative())
//                 .SetLoops(-1);
//   });
//
// Timing. The frame loop advances every tween once per frame, after routines and before cameras. A tween
// made before that point in a frame first advances in the same frame by the whole frame delta; one made
// during the advance (in a completion callback) first advances in the next frame. Configure a tween in the
// statement that makes it: nothing runs before the next advance.
//
// Start values are read when a tween starts: at its first advance once its delay has passed (inside a
// sequence: when the sequence's time reaches it). A relative tween's end is that start plus the given value.
// Loops restart: every loop runs from the captured start to the end again.
//
// Targets and lifetime. A tween writes to a transform, or to a colour or float that an object owns (the
// owner's ObjectId is given with it). When that object is destroyed its tweens die without callbacks and
// are never written again; nothing is read from a dead target. Killing is always safe: a handle of a tween
// that ended or was killed is harmless, and its slot's next tween has another generation.
//
// Callbacks run on the main thread inside the advance (or inside Kill with complete). They may make, kill
// and complete tweens and destroy objects. A callback is a std::function: captures of up to 16 bytes that
// copy trivially (a pointer or two) are stored inline, so starting such a tween does not allocate once the
// pools are warm.
#include "platform/ease.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/object_id.h"

#include <cstdint>
#include <functional>

namespace sf {

class Transform;

/// Names a tween or a sequence: a slot index and the slot's generation. Zero is none.
using TweenHandle = Handle<struct TweenTag>;

using TweenCallback = std::function<void()>;

/// A tween just made, to be configured in the same statement. Setters on a dead tween do nothing.
class Tweener {
public:
    Tweener() = default;
    explicit Tweener(TweenHandle handle) : handle_(handle) {}

    Tweener& SetEase(Ease ease);
    /// Seconds to wait before the start (once, not per loop). Ignored once the tween has started or joined a
    /// sequence (there its delay moves its place on the sequence's time line).
    Tweener& SetDelay(float seconds);
    /// Number of runs; -1 (or any negative count) loops without end, 0 counts as 1. Inside a sequence an
    /// endless tween runs once. Ignored once the tween has joined a sequence.
    Tweener& SetLoops(int count);
    /// End value = start value + the given value. Ignored once the tween has started.
    Tweener& SetRelative(bool relative = true);
    /// Runs when the tween ends by itself (after its last loop) or is killed with complete. Never when it is
    /// killed without completing or its target dies. Inside a sequence it runs each time the sequence passes
    /// the tween's end.
    Tweener& OnComplete(TweenCallback callback);

    TweenHandle Handle() const { return handle_; }
    operator TweenHandle() const { return handle_; }

private:
    TweenHandle handle_;
};

/// A time line of tweens and callbacks that runs as one tween. Build it in the statement that makes it:
/// once it has advanced (or a tween in it has started) nothing more can be added.
///
/// Each added tween is owned by the sequence from then on: it runs only as part of it, killing it kills the
/// sequence, and it must be a tween that has not advanced yet and is in no other sequence (others are
/// refused with a message on stderr and keep running alone).
class TweenSequence {
public:
    TweenSequence() = default;
    explicit TweenSequence(TweenHandle handle) : handle_(handle) {}

    /// Places the tween at the end of the time line (after its own delay).
    TweenSequence& Append(TweenHandle tween);
    /// Places the tween where the last appended or joined tween or callback began (after its own delay), so
    /// they run together.
    TweenSequence& Join(TweenHandle tween);
    /// Lengthens the time line by `seconds` of nothing.
    TweenSequence& AppendInterval(float seconds);
    /// Runs `callback` when the time line reaches its current end, on every loop.
    TweenSequence& AppendCallback(TweenCallback callback);

    TweenSequence& SetDelay(float seconds);
    /// As Tweener::SetLoops. Every loop puts the tweens back to their captured starts and runs them again.
    TweenSequence& SetLoops(int count);
    TweenSequence& OnComplete(TweenCallback callback);

    TweenHandle Handle() const { return handle_; }
    operator TweenHandle() const { return handle_; }

private:
    TweenHandle handle_;
};

namespace Tween {

// Every maker takes the duration in seconds (negative counts as 0: the tween ends at its first advance)
// and uses kDefaultEase until told otherwise.

/// World position, all axes or one.
Tweener Move(Transform& target, Vec3 to, float seconds);
Tweener MoveX(Transform& target, float to, float seconds);
Tweener MoveY(Transform& target, float to, float seconds);
Tweener MoveZ(Transform& target, float to, float seconds);
/// Local position (relative to the parent), all axes or one.
Tweener LocalMove(Transform& target, Vec3 to, float seconds);
Tweener LocalMoveX(Transform& target, float to, float seconds);
Tweener LocalMoveY(Transform& target, float to, float seconds);
Tweener LocalMoveZ(Transform& target, float to, float seconds);

/// World rotation. Absolute, it turns the short way to the rotation (given as a quaternion, or as Euler
/// degrees built as EulerDegrees does). Relative with Euler degrees, the Euler angles themselves are
/// interpolated from the start's, so (0, 360, 0) is one full turn about the world vertical axis. Relative
/// with a quaternion, the end is `to` applied after the start (the short way).
Tweener Rotate(Transform& target, Quat to, float seconds);
Tweener Rotate(Transform& target, Vec3 eulerDegrees, float seconds);
/// The same for the local rotation; a relative (0, 360, 0) turns about the parent's vertical axis.
Tweener LocalRotate(Transform& target, Quat to, float seconds);
Tweener LocalRotate(Transform& target, Vec3 eulerDegrees, float seconds);

/// Local scale, per axis or uniform.
Tweener Scale(Transform& target, Vec3 to, float seconds);
Tweener Scale(Transform& target, float to, float seconds);

/// Punches the local scale toward `punch` and springs back, ending where it started.
/// With n = max(2, int(vibrato x seconds)) keys (at most 4096) and strength S = |punch|, key i (i < n - 1)
/// is offset `punch` for i = 0, -ClampMagnitude(punch, s_i x elasticity) for odd i and
/// ClampMagnitude(punch, s_i) for even i, where s_i = S x (1 - i / n); the last key is offset 0. Key i is
/// reached after a stretch that grows with i + 1 (the stretches sum to `seconds`), and each stretch runs from
/// the previous key along the tween's ease. `elasticity` is clamped to [0, 1].
Tweener PunchScale(Transform& target, Vec3 punch, float seconds, int vibrato = 10, float elasticity = 1.0f);
/// Shakes the local scale around where it started, ending there. With n keys as for a punch, key i
/// (i < n - 1) is offset AngleAxis(r_i, up) x (m_i cos a_i, m_i sin a_i, 0): a_0 is random in [0, 360),
/// a_i = a_(i-1) - 180 + a random angle in [-randomness, randomness], r_i is random in the same range, and
/// m_i = strength x (1 - i / n) with `fadeOut`, `strength` without. The last key is offset 0. The stretches
/// grow with i + 1 with `fadeOut` and are equal without; each runs along the tween's ease. The random draws
/// come from a seed taken from sf::Random when the shake is made, so seeded runs shake alike.
Tweener ShakeScale(Transform& target, float seconds, float strength = 1.0f, int vibrato = 10,
                   float randomness = 90.0f, bool fadeOut = true);

/// A colour owned by the object `owner` (a material's or a widget's), all four channels.
Tweener ColorTo(Color& target, ObjectId owner, Color to, float seconds);
/// Only the alpha of such a colour.
Tweener FadeTo(Color& target, ObjectId owner, float alpha, float seconds);
/// A float owned by the object `owner` (a text's alpha, a slider's value).
Tweener FloatTo(float& target, ObjectId owner, float to, float seconds);

/// An empty sequence to build on.
TweenSequence Sequence();

/// True while the tween (or the sequence that owns it) runs or waits for its delay.
bool IsActive(TweenHandle tween);
/// Kills the tween where it stands; with `complete` it first jumps to its end (a sequence: runs its time
/// line to the end of the current loop, with the callbacks it passes) and runs OnComplete. A tween inside a
/// sequence stands for its sequence. Harmless on a dead handle.
void Kill(TweenHandle tween, bool complete = false);
/// Kills every tween writing to the target, as Kill does, and every sequence holding one. Returns how many
/// tweens and sequences were killed. Tweens that completion callbacks make meanwhile are left alone.
int KillTweens(Transform& target, bool complete = false);
int KillTweens(Color& target, ObjectId owner, bool complete = false);
int KillTweens(float& target, ObjectId owner, bool complete = false);

}  // namespace Tween

}  // namespace sf
