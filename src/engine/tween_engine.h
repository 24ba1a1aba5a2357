#pragma once
// The runtime behind platform/tween.h.
#include "engine/generational_pool.h"
#include "platform/math.h"
#include "platform/object_id.h"
#include "platform/tween.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sf {

/// What a tween writes, and how it gets there.
enum class TweenKind : uint8_t {
    Move,
    LocalMove,  // a transform's world / local position
    MoveAxis,
    LocalMoveAxis,  // one axis of it (TweenSpec::axis)
    Rotate,
    LocalRotate,  // rotation the short way (quaternions as x, y, z, w)
    RotateEuler,
    LocalRotateEuler,  // Euler degrees: interpolated when relative, else turned as Rotate
    Scale,
    PunchScale,
    ShakeScale,  // local scale
    ColorAll,
    ColorAlpha,
    Float,  // a Color, its alpha, a float
    Sequence,
    Callback,  // a time line, and a callback placed on one
};

/// Everything a tween maker says. `target` is the Transform, Color or float written to; `owner` the object
/// it belongs to. Vectors sit in `to`'s x, y, z, a float in `to.x`.
struct TweenSpec {
    TweenKind kind = TweenKind::Move;
    void* target = nullptr;
    ObjectId owner;
    Vec4 to{0.0f};
    float seconds = 0.0f;
    uint8_t axis = 0;      // MoveAxis / LocalMoveAxis: 0 = x, 1 = y, 2 = z
    int vibrato = 0;       // PunchScale, ShakeScale
    float shape = 0.0f;    // PunchScale: elasticity; ShakeScale: randomness in degrees
    bool fadeOut = false;  // ShakeScale
};

/// Runs every tween of the World. The frame loop calls Update once per frame (after routines, before
/// cameras), KillTarget when an object's destruction takes effect, and Clear on reset.
///
/// Storage: records live in one pool reused through a free list (slot 0 is never used, so index 0 means
/// none); running tweens and sequences sit in a dense list in creation order, so an advance is a straight
/// pass whose cost per tween does not depend on how many there are; every object's tweens form an intrusive
/// list, so killing by target touches only them. Killed records are unlinked at once and their slots
/// reused after the next advance. Once the pools have grown to the peak count nothing here allocates:
/// making, running, ending and killing tweens reuse what is there.
class TweenEngine {
public:
    TweenEngine();
    ~TweenEngine();
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    /// None when the owner is not alive or there is no target.
    TweenHandle Make(const TweenSpec& desc);
    TweenHandle MakeSequence();

    // Setters do nothing on a dead handle; platform/tween.h says when each one still applies.
    void SetEase(TweenHandle tween, Ease ease);
    void SetDelay(TweenHandle tween, float seconds);
    void SetLoops(TweenHandle tween, int count);
    void SetRelative(TweenHandle tween, bool relative);
    void SetOnComplete(TweenHandle tween, TweenCallback callback);

    /// False (with a warning in the log) when refused; platform/tween.h gives the rules.
    bool Append(TweenHandle sequence, TweenHandle tween);
    bool Join(TweenHandle sequence, TweenHandle tween);
    bool AppendInterval(TweenHandle sequence, float seconds);
    bool AppendCallback(TweenHandle sequence, TweenCallback callback);

    bool IsActive(TweenHandle tween) const;
    void Kill(TweenHandle tween, bool complete);
    /// Kills every tween writing to `target` (owned by `owner`) and every sequence holding one.
    int KillTweensOf(const void* target, ObjectId owner, bool complete);

    /// Advances every running tween by `deltaSeconds` (negative or NaN counts as 0).
    void Update(float deltaSeconds);
    /// Kills, without completing, every tween writing to anything the object owns, and every sequence
    /// holding one.
    void KillTarget(ObjectId object);
    /// Kills everything without completing (world reset). Handles made before stay dead.
    void Clear();

    /// Tweens and sequences running or waiting for their delay, not counting tweens inside sequences.
    std::size_t RunningCount() const { return running_; }
    /// Grows the pools for `records` tweens (each sequence, tween in one and sequence callback counts one).
    void Reserve(std::size_t records);

    /// One tween, sequence or sequence callback; defined with the engine's code.
    struct Record;

private:
    TweenHandle Allocate();
    void Release(uint32_t index);
    void Retire(uint32_t index);
    void Link(uint32_t index);
    void Unlink(uint32_t index);
    bool Valid(TweenHandle handle) const;
    uint32_t RootOf(uint32_t index) const;
    bool Place(TweenHandle sequence, TweenHandle tween, bool join);
    void AddChild(uint32_t sequence, uint32_t child);
    Record* Building(TweenHandle sequence, const char* action);

    void AdvanceTween(uint32_t index, float dt);
    void AdvanceSequence(uint32_t index, float dt);
    bool PlayTo(uint32_t sequence, float time);
    void Rewind(uint32_t sequence);
    bool RunChildCallback(uint32_t child, TweenHandle sequence);
    void CompleteNow(uint32_t index);
    void Finish(uint32_t index);

    GenerationalPool<Record, TweenHandle> records_;
    std::vector<TweenCallback> callbacks_;  // by record index; kept apart so the advance stays dense
    std::vector<uint32_t> roots_;           // running roots (no tween inside a sequence), creation order
    std::vector<uint32_t> added_;           // roots made since the last advance
    std::vector<uint32_t> ownerHeads_;      // by object slot index: first record of the object's list
    std::vector<TweenHandle> killScratch_;  // a stack: KillTweensOf may run again inside a callback
    std::size_t running_ = 0;
};

}  // namespace sf
