/*
 * Runs tweens, and sequences of them, as pooled records addressed by index or checked handle. A
 * new record waits in added_, where it can still join a sequence; the next Update moves it to
 * roots_ and advances it. Ending takes two steps: Retire makes the record dead and unlinks it at
 * once, but Update frees the slot later, so indexes held by loops in progress stay good. User
 * callbacks run in the middle of this and may make or end tweens, so references into records_ and
 * callbacks_ must be fetched again after one.
 */
#include "engine/tween_engine.h"

#include "engine/tween_vibration.h"
#include "platform/assert.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sf {

namespace {

enum Flags : uint8_t {
    kRelative = 1u << 0,
    kStarted = 1u << 1,  // start values captured (a sequence: its time line began)
    kLocked = 1u << 2,   // advanced once on its own: no longer joins a sequence
    kPassed = 1u << 3,   // in a sequence: reached its end (a callback: ran) in the current loop
    kFadeOut = 1u << 4,
    kYawTurn = 1u << 5,  // a relative Euler turn about the vertical axis alone: from is the start rotation
};

// A sequence never plays more loops than this in one advance; the rest of a long hitch is dropped.
constexpr int kMaxSequenceLoopsPerAdvance = 1000;

Vec4 ToVec4(Quat q) { return {q.x, q.y, q.z, q.w}; }
// The quaternion constructor takes w first, while the vector keeps it last; ToVec4 is the exact
// reverse.
Quat ToQuat(Vec4 v) { return Quat{v.w, v.x, v.y, v.z}; }
Vec3 Xyz(Vec4 v) { return {v.x, v.y, v.z}; }

// NaN, infinity and negative times become 0, so the arithmetic on positions and time lines stays
// finite. A tween of 0 seconds goes straight to its end value.
float SanitizedSeconds(float seconds) { return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f; }

void Refuse(const char* what) { Log(LogLevel::Warning, "tween sequence: %s", what); }

}  // namespace

// One tween, sequence or callback step. Records refer to each other by index, with 0 for none,
// because the pool may move them as it grows. A record can be in two lists at once: its sequence's
// children and its owner's tweens.
struct TweenEngine::Record {
    void* target = nullptr;
    ObjectId owner{};
    // What these hold depends on kind: a vector, a colour, a quaternion, Euler degrees, or a
    // single number in x. Punch and shake keep their strength in `to`. For a relative tween `to`
    // is an offset until Begin runs.
    Vec4 from{0.0f};
    Vec4 to{0.0f};
    float duration = 0.0f;  // one loop; a sequence: its time line
    float position = 0.0f;  // seconds into the current loop
    float delay = 0.0f;     // seconds still to wait
    float placedAt = 0.0f;  // in a sequence: where it begins on the time line; a sequence: where Join places
    int32_t loops = 1;      // -1: endless
    int32_t loopsDone = 0;
    uint32_t parent = 0;  // the sequence holding it
    uint32_t firstChild = 0;
    uint32_t lastChild = 0;
    uint32_t nextSibling = 0;
    uint32_t previousSibling = 0;
    // Doubly linked, with the head in ownerHeads_, so a record can leave its owner's list without
    // a search.
    uint32_t ownerPrevious = 0;
    uint32_t ownerNext = 0;
    int32_t vibrato = 0;
    float shape = 0.0f;
    uint32_t seed = 0;
    TweenKind kind = TweenKind::Move;
    Ease ease = kDefaultEase;
    uint8_t axis = 0;
    uint8_t flags = 0;

    // These casts are unchecked: kind decides which one fits the target, and target must still be
    // alive.
    Transform& transform() const { return *static_cast<Transform*>(target); }
    Color& color() const { return *static_cast<Color*>(target); }
    float& value() const { return *static_cast<float*>(target); }
    bool Has(uint8_t flag) const { return (flags & flag) != 0; }
    /// A loop's worth of time inside a sequence (an endless tween runs once there).
    float Length() const { return duration * static_cast<float>(loops); }
};

namespace {

using Record = TweenEngine::Record;

/// Reads the start values, and turns relative ends into absolute ones.
void Begin(Record& r) {
    // Must run once per record, which callers ensure by testing kStarted: a second run would add
    // the start to an end that is already absolute. It runs after the delay, so the start is what
    // the target holds at that moment, and later loops reuse it.
    const bool relative = r.Has(kRelative);
    switch (r.kind) {
        case TweenKind::Move:
        case TweenKind::LocalMove: {
            const Vec3 p =
                r.kind == TweenKind::Move ? r.transform().Position() : r.transform().LocalPosition();
            r.from = Vec4(p, 0.0f);
            if (relative) r.to += r.from;
            break;
        }
        case TweenKind::MoveAxis:
        case TweenKind::LocalMoveAxis: {
            const Vec3 p =
                r.kind == TweenKind::MoveAxis ? r.transform().Position() : r.transform().LocalPosition();
            // Single-axis kinds use x of from and to whatever the axis is; Make has capped axis at
            // 2, so the index is in range.
            r.from.x = p[r.axis];
            if (relative) r.to.x += r.from.x;
            break;
        }
        case TweenKind::Rotate:
        case TweenKind::LocalRotate: {
            const Quat q =
                r.kind == TweenKind::Rotate ? r.transform().Rotation() : r.transform().LocalRotation();
            r.from = ToVec4(q);
            // The turn multiplies from the left, so the start rotation acts first and the turn
            // goes about fixed axes, not the object's own. Normalizing keeps a scaled offset from
            // spoiling the result.
            if (relative) r.to = ToVec4(glm::normalize(ToQuat(r.to)) * q);
            break;
        }
        case TweenKind::RotateEuler:
        case TweenKind::LocalRotateEuler: {
            const bool world = r.kind == TweenKind::RotateEuler;
            const Quat q = world ? r.transform().Rotation() : r.transform().LocalRotation();
            if (relative && r.to.x == 0.0f && r.to.z == 0.0f) {
                // Yaw is the outermost Euler angle, so adding to it turns the start about the vertical axis:
                // one sine and cosine a frame, and no trip through Euler angles.
                r.flags |= kYawTurn;
                // `to` stays an offset in degrees here; Apply turns the start by a share of to.y.
                r.from = ToVec4(q);
            } else if (relative) {
                // Degrees are blended number by number, so an offset of 720 makes two full turns,
                // which a blend between two quaternions could not show.
                r.from = Vec4(ToEulerDegrees(q), 0.0f);
                r.to += r.from;
            } else {
                // An absolute goal becomes a plain rotation: the angles are converted once here,
                // and Apply then slerps like the quaternion kinds.
                r.kind = world ? TweenKind::Rotate : TweenKind::LocalRotate;
                r.from = ToVec4(q);
                r.to = ToVec4(EulerDegrees(Xyz(r.to)));
            }
            break;
        }
        case TweenKind::Scale:
            r.from = Vec4(r.transform().LocalScale(), 0.0f);
            if (relative) r.to += r.from;
            break;
        case TweenKind::PunchScale:
        // The relative flag has no effect: the punch or shake is added to this start scale anyway.
        case TweenKind::ShakeScale: r.from = Vec4(r.transform().LocalScale(), 0.0f); break;
        case TweenKind::ColorAll:
            r.from = r.color();
            if (relative) r.to += r.from;
            break;
        case TweenKind::ColorAlpha:
            // Alpha sits in w of the colour but travels in x, as the other single values do.
            r.from.x = r.color().w;
            if (relative) r.to.x += r.from.x;
            break;
        case TweenKind::Float:
            r.from.x = r.value();
            if (relative) r.to.x += r.from.x;
            break;
        case TweenKind::Sequence:
        case TweenKind::Callback: break;
    }
    r.flags |= kStarted;
}

/// Selects rather than indexes, so the vector stays in registers.
Vec3 WithAxis(Vec3 p, uint8_t axis, float value) {
    return {axis == 0 ? value : p.x, axis == 1 ? value : p.y, axis == 2 ? value : p.z};
}

/// Writes the value `time` seconds into the current loop. The target must be alive and started.
void Apply(const Record& r, float time) {
    // Punch and shake take the ease and the time in seconds themselves, so they leave before
    // progress is worked out.
    if (r.kind == TweenKind::PunchScale) {
        const detail::Punch punch{Xyz(r.to), r.duration, r.vibrato, r.shape};
        r.transform().SetLocalScale(Xyz(r.from) + detail::PunchOffset(punch, r.ease, time));
        return;
    }
    if (r.kind == TweenKind::ShakeScale) {
        const detail::Shake shake{r.to.x, r.duration, r.vibrato, r.shape, r.Has(kFadeOut), r.seed};
        r.transform().SetLocalScale(Xyz(r.from) + detail::ShakeOffset(shake, r.ease, time));
        return;
    }
    // A tween without length is at its end at once; dividing would give 0 / 0.
    const float e = EaseAt(r.ease, r.duration > 0.0f ? time / r.duration : 1.0f);
    // Overshooting eases push this past either end. With from.x = 2 and to.x = 6, e = 0.25 gives 3
    // and e = 1.1 gives 6.4.
    const Vec4 v = r.from + (r.to - r.from) * e;
    switch (r.kind) {
        case TweenKind::Move: r.transform().SetPosition(Xyz(v)); break;
        case TweenKind::LocalMove: r.transform().SetLocalPosition(Xyz(v)); break;
        case TweenKind::MoveAxis:
            // The other two components are read afresh each time, so separate tweens can drive
            // different axes of one target together.
            r.transform().SetPosition(WithAxis(r.transform().Position(), r.axis, v.x));
            break;
        case TweenKind::LocalMoveAxis:
            r.transform().SetLocalPosition(WithAxis(r.transform().LocalPosition(), r.axis, v.x));
            break;
        // glm::slerp takes the shorter way round, so these kinds turn by at most 180 degrees,
        // overshoot aside.
        case TweenKind::Rotate: r.transform().SetRotation(glm::slerp(ToQuat(r.from), ToQuat(r.to), e)); break;
        case TweenKind::LocalRotate:
            r.transform().SetLocalRotation(glm::slerp(ToQuat(r.from), ToQuat(r.to), e));
            break;
        case TweenKind::RotateEuler:
        case TweenKind::LocalRotateEuler: {
            // With to.y = 90 and e = 0.5 the start is turned by 45 degrees about kUp.
            const Quat q = r.Has(kYawTurn) ? glm::angleAxis(glm::radians(r.to.y * e), kUp) * ToQuat(r.from)
                                           : EulerDegrees(Xyz(v));
            if (r.kind == TweenKind::RotateEuler)
                r.transform().SetRotation(q);
            else
                r.transform().SetLocalRotation(q);
            break;
        }
        case TweenKind::Scale: r.transform().SetLocalScale(Xyz(v)); break;
        case TweenKind::ColorAll: r.color() = v; break;
        case TweenKind::ColorAlpha: r.color().w = v.x; break;
        case TweenKind::Float: r.value() = v.x; break;
        case TweenKind::PunchScale:
        case TweenKind::ShakeScale:
        case TweenKind::Sequence:
        case TweenKind::Callback: break;
    }
}

/// Spends the delay; false while some of it is left. On true, `dt` is what remains for the tween itself.
bool Wait(Record& r, float& dt) {
    if (r.delay <= 0.0f) return true;
    r.delay -= dt;
    if (r.delay > 0.0f) return false;
    // The overshoot is handed on so no time is lost: with 0.1 s left and a step of 0.25 s, delay
    // falls to -0.15 and the tween gets 0.15 s.
    dt = -r.delay;
    r.delay = 0.0f;
    return true;
}

}  // namespace

// callbacks_ runs parallel to records_, one entry per slot, and must cover every slot before it is
// indexed.
TweenEngine::TweenEngine() { callbacks_.resize(records_.SlotCount()); }

TweenEngine::~TweenEngine() = default;

// ---- pool -------------------------------------------------------------------------------------------------

TweenHandle TweenEngine::Allocate() {
    // The pool may grow here and move its records, so a Record reference taken before this call
    // must not be used after it.
    const TweenHandle handle = records_.Acquire();
    if (handle.index >= callbacks_.size()) callbacks_.resize(records_.SlotCount());
    return handle;
}

// Gives the slots back to the pool, those of a sequence's children included. Update calls it, once
// the record is retired and no loop still needs its index.
void TweenEngine::Release(uint32_t index) {
    SF_ASSERT(index != 0 && index < records_.SlotCount() && !records_.IsFree(index),
              "releasing a tween record that is already free");
    for (uint32_t c = records_[index].firstChild; c != 0;) {
        // The link is read before the record goes back to the pool, which may not keep it.
        const uint32_t next = records_[c].nextSibling;
        records_.Recycle(c);
        c = next;
    }
    records_.Recycle(index);
}

// Ends a tween, or a sequence with all its children, without running callbacks. Calling it again
// does nothing. Parent and sibling links are left alone, since Release still walks them and Update
// tests parent.
void TweenEngine::Retire(uint32_t index) {
    if (!records_.IsLive(index)) return;
    Record& r = records_[index];
    for (uint32_t c = r.firstChild; c != 0; c = records_[c].nextSibling) {
        records_.Retire(c);
        Unlink(c);
        callbacks_[c] = nullptr;
    }
    records_.Retire(index);
    Unlink(index);
    callbacks_[index] = nullptr;
    // Children were taken out of the count when they were placed, and callback steps never entered
    // it.
    if (r.parent == 0) --running_;
}

void TweenEngine::Link(uint32_t index) {
    // Puts the record at the head of its owner's list, which therefore runs newest first.
    // Sequences and callback steps have no owner and stay out.
    Record& r = records_[index];
    if (!r.owner) return;
    if (r.owner.index >= ownerHeads_.size())
        ownerHeads_.resize(std::max<std::size_t>(r.owner.index + 1, detail::ObjectSlotCount()), 0);
    uint32_t& head = ownerHeads_[r.owner.index];
    r.ownerPrevious = 0;
    r.ownerNext = head;
    if (head != 0) records_[head].ownerPrevious = index;
    head = index;
}

void TweenEngine::Unlink(uint32_t index) {
    Record& r = records_[index];
    if (!r.owner) return;
    // With no predecessor the record is the head, so the head moves on instead.
    if (r.ownerPrevious != 0)
        records_[r.ownerPrevious].ownerNext = r.ownerNext;
    else
        ownerHeads_[r.owner.index] = r.ownerNext;
    if (r.ownerNext != 0) records_[r.ownerNext].ownerPrevious = r.ownerPrevious;
    r.ownerPrevious = r.ownerNext = 0;
    // Clearing the owner makes a second Unlink return early. Otherwise the record, with both links
    // at 0, would pass for the head and empty the whole list.
    r.owner = {};
}

bool TweenEngine::Valid(TweenHandle h) const { return records_.Contains(h); }

// One step up is enough because Place refuses to nest sequences.
uint32_t TweenEngine::RootOf(uint32_t index) const {
    const uint32_t parent = records_[index].parent;
    return parent != 0 ? parent : index;
}

void TweenEngine::Reserve(std::size_t records) {
    records_.Reserve(records);
    // One more than asked for, since index 0 stands for no record.
    callbacks_.reserve(records + 1);
    roots_.reserve(records);
    added_.reserve(records);
    killScratch_.reserve(64);
    ownerHeads_.reserve(detail::ObjectSlotCount());
}

// Drops everything at once; completion callbacks are discarded, not run. The owner heads are
// zeroed but keep their size.
void TweenEngine::Clear() {
    records_.Clear();
    for (TweenCallback& callback : callbacks_) callback = nullptr;
    roots_.clear();
    added_.clear();
    std::fill(ownerHeads_.begin(), ownerHeads_.end(), 0u);
    killScratch_.clear();
    running_ = 0;
}

// ---- making and configuring -------------------------------------------------------------------------------

TweenHandle TweenEngine::Make(const TweenSpec& desc) {
    // The builders take the target by reference, so none here is the engine's own bug; a dead owner is not.
    SF_ASSERT(desc.target != nullptr, "a tween made with no target");
    // For a dead owner nothing is allocated and the caller gets an empty handle.
    if (desc.target == nullptr || !detail::IsAlive(desc.owner)) return {};
    const TweenHandle handle = Allocate();
    const uint32_t index = handle.index;
    Record& r = records_[index];
    r.kind = desc.kind;
    r.target = desc.target;
    r.owner = desc.owner;
    r.to = desc.to;
    r.duration = SanitizedSeconds(desc.seconds);
    r.axis = static_cast<uint8_t>(std::min<int>(desc.axis, 2));
    r.vibrato = desc.vibrato;
    r.shape = desc.shape;
    if (desc.fadeOut) r.flags |= kFadeOut;
    // The seed is drawn once and kept, so all frames of a shake are computed from the same one.
    if (desc.kind == TweenKind::ShakeScale)
        r.seed = static_cast<uint32_t>(Random::Range(0, std::numeric_limits<int32_t>::max()));
    Link(index);
    // Waiting here leaves the caller time to configure the tween or place it in a sequence before
    // it first moves.
    added_.push_back(index);
    ++running_;
    return handle;
}

// A sequence has no target or owner of its own. Kills by owner reach it through its children and
// RootOf.
TweenHandle TweenEngine::MakeSequence() {
    const TweenHandle handle = Allocate();
    records_[handle.index].kind = TweenKind::Sequence;
    added_.push_back(handle.index);
    ++running_;
    return handle;
}

// Allowed while running too; the new curve applies from the next value written, which can make the
// target jump.
void TweenEngine::SetEase(TweenHandle h, Ease ease) {
    if (Valid(h)) records_[h.index].ease = ease;
}

void TweenEngine::SetDelay(TweenHandle h, float seconds) {
    if (!Valid(h)) return;
    Record& r = records_[h.index];
    // Refused for a child, because Place has already worked its delay into placedAt.
    if (!r.Has(kStarted) && r.parent == 0) r.delay = SanitizedSeconds(seconds);
}

void TweenEngine::SetLoops(TweenHandle h, int count) {
    // A child's loops are part of the sequence's length already, so changing them would break the
    // time line. Elsewhere any negative count means endless, and 0 becomes 1.
    if (!Valid(h) || records_[h.index].parent != 0) return;
    records_[h.index].loops = count < 0 ? -1 : std::max(count, 1);
}

void TweenEngine::SetRelative(TweenHandle h, bool relative) {
    if (!Valid(h)) return;
    Record& r = records_[h.index];
    // Once started, `to` has been made absolute and the flag would no longer mean anything.
    if (r.Has(kStarted) || r.kind == TweenKind::Sequence) return;
    r.flags = relative ? (r.flags | kRelative) : (r.flags & ~kRelative);
}

// Works for children as well: theirs runs when they reach their end, in each loop of the sequence.
void TweenEngine::SetOnComplete(TweenHandle h, TweenCallback callback) {
    if (Valid(h)) callbacks_[h.index] = std::move(callback);
}

// ---- sequences --------------------------------------------------------------------------------------------

TweenEngine::Record* TweenEngine::Building(TweenHandle sequence, const char* action) {
    if (!Valid(sequence) || records_[sequence.index].kind != TweenKind::Sequence) {
        Log(LogLevel::Warning, "tween sequence: cannot %s: not a live sequence", action);
        return nullptr;
    }
    Record& s = records_[sequence.index];
    // Update sets this flag at the first advance, even if the sequence is still waiting out its
    // delay, so the time line is fixed before it plays.
    if (s.Has(kLocked)) {
        Log(LogLevel::Warning, "tween sequence: cannot %s: the sequence has already run", action);
        return nullptr;
    }
    return &s;
}

// Adds at the tail, so children keep the order they were added in, which PlayTo follows and Rewind
// reverses.
void TweenEngine::AddChild(uint32_t sequence, uint32_t child) {
    SF_ASSERT(sequence != 0 && sequence < records_.SlotCount() && child != 0 && child < records_.SlotCount(),
              "adding a tween record past the pool to a sequence");
    Record& s = records_[sequence];
    Record& c = records_[child];
    c.parent = sequence;
    c.previousSibling = s.lastChild;
    c.nextSibling = 0;
    if (s.lastChild != 0)
        records_[s.lastChild].nextSibling = child;
    else
        s.firstChild = child;
    s.lastChild = child;
}

bool TweenEngine::Place(TweenHandle sequence, TweenHandle tween, bool join) {
    Record* s = Building(sequence, join ? "join" : "append");
    if (s == nullptr) return false;
    if (!Valid(tween) || tween == sequence) {
        Refuse("cannot add a tween that is not alive");
        return false;
    }
    Record& t = records_[tween.index];
    if (t.kind == TweenKind::Sequence) {
        Refuse("sequences do not nest");
        return false;
    }
    if (t.parent != 0) {
        Refuse("the tween is in a sequence already");
        return false;
    }
    // Its index is in roots_ by now, so it would be advanced there and by the sequence as well.
    if (t.Has(kLocked)) {
        Refuse("the tween has already run on its own");
        return false;
    }
    // Append starts at the end of the time line, Join at the start of the last step. With a length
    // of 2 s, appending a 1 s tween with a delay of 0.5 places it at 2.5 and stretches the line to
    // 3.5; joining a 2 s tween then also starts at 2.5 and stretches it to 4.5.
    const float at = (join ? s->placedAt : s->duration) + t.delay;
    t.delay = 0.0f;
    t.placedAt = at;
    // Must come before Length, which would be negative for -1.
    if (t.loops < 0) t.loops = 1;
    s->placedAt = at;
    s->duration = std::max(s->duration, at + t.Length());
    --running_;  // it runs as part of the sequence from now on
    AddChild(sequence.index, tween.index);
    return true;
}

bool TweenEngine::Append(TweenHandle sequence, TweenHandle tween) { return Place(sequence, tween, false); }

bool TweenEngine::Join(TweenHandle sequence, TweenHandle tween) { return Place(sequence, tween, true); }

bool TweenEngine::AppendInterval(TweenHandle sequence, float seconds) {
    Record* s = Building(sequence, "append an interval");
    if (s == nullptr) return false;
    // A Join after an interval starts with the interval, an Append after it: on a 2 s line an
    // interval of 1 s puts them at 2 and 3.
    s->placedAt = s->duration;
    s->duration += SanitizedSeconds(seconds);
    return true;
}

bool TweenEngine::AppendCallback(TweenHandle sequence, TweenCallback callback) {
    if (Building(sequence, "append a callback") == nullptr) return false;
    const uint32_t child = Allocate().index;  // may move records_: look the sequence up again below
    Record& s = records_[sequence.index];
    Record& c = records_[child];
    // The step takes no time and is not added to added_ or running_; the sequence plays it, and
    // its slot is freed along with the sequence.
    c.kind = TweenKind::Callback;
    c.placedAt = s.duration;
    s.placedAt = s.duration;
    AddChild(sequence.index, child);
    callbacks_[child] = std::move(callback);
    return true;
}

// ---- killing ----------------------------------------------------------------------------------------------

bool TweenEngine::IsActive(TweenHandle h) const { return Valid(h); }

// Killing a child ends the whole sequence it is in. With complete set, the end values are written
// and callbacks run first; otherwise targets stay where they are.
void TweenEngine::Kill(TweenHandle h, bool complete) {
    if (!Valid(h)) return;
    const uint32_t root = RootOf(h.index);
    if (complete)
        CompleteNow(root);
    else
        Retire(root);
}

int TweenEngine::KillTweensOf(const void* target, ObjectId owner, bool complete) {
    if (!owner || owner.index >= ownerHeads_.size()) return 0;
    // The scratch vector serves as a stack: a nested call from a callback adds its handles above
    // this call's and cuts back to its own base.
    const std::size_t base = killScratch_.size();
    for (uint32_t c = ownerHeads_[owner.index]; c != 0; c = records_[c].ownerNext) {
        // The list belongs to an object slot, so it may still hold tweens of an earlier object
        // that used it.
        if (records_[c].owner != owner || records_[c].target != target) continue;
        const uint32_t root = RootOf(c);
        killScratch_.push_back(records_.HandleOf(root));
    }
    // The list runs newest first; act in the order the tweens were made. Completion callbacks may kill, make
    // and complete tweens (and come back here): act only on what was found, and only while it still lives
    // (which also passes over a sequence found a second time).
    std::reverse(killScratch_.begin() + static_cast<std::ptrdiff_t>(base), killScratch_.end());
    const std::size_t end = killScratch_.size();
    int killed = 0;
    for (std::size_t k = base; k < end; ++k) {
        // Copied, because a nested call may grow killScratch_ and move its elements.
        const TweenHandle handle = killScratch_[k];
        if (!Valid(handle)) continue;
        ++killed;
        if (complete)
            CompleteNow(handle.index);
        else
            Retire(handle.index);
    }
    killScratch_.resize(base);
    return killed;
}

void TweenEngine::KillTarget(ObjectId object) {
    if (!object || object.index >= ownerHeads_.size()) return;
    // The list holds this object's tweens, and maybe tweens of an earlier object in its slot whose owner died
    // unnoticed; both go.
    uint32_t c = ownerHeads_[object.index];
    // Ends because each retired root takes at least the current record out of the list. No user
    // callback runs in here.
    while (c != 0) {
        if (records_[c].owner == object || !detail::IsAlive(records_[c].owner)) {
            Retire(RootOf(c));
            c = ownerHeads_[object.index];  // retiring a sequence may unlink any of the others
        } else {
            c = records_[c].ownerNext;
        }
    }
}

// Jumps to the end of the current loop and finishes, skipping remaining loops and delay. It
// expects a root, never a child.
void TweenEngine::CompleteNow(uint32_t index) {
    Record& r = records_[index];
    if (r.kind == TweenKind::Sequence) {
        r.delay = 0.0f;
        r.flags |= kStarted;
        // False means the sequence has already ended, by a callback or a dead owner, so finishing
        // it here would be a second end.
        if (!PlayTo(index, r.duration)) return;
        records_[index].position = records_[index].duration;
    } else {
        if (!detail::IsAlive(r.owner)) {
            Retire(index);
            return;
        }
        // A tween killed before its first advance has no start values yet, and a relative one
        // still has only an offset as its end.
        if (!r.Has(kStarted)) Begin(r);
        Apply(r, r.duration);
    }
    Finish(index);
}

void TweenEngine::Finish(uint32_t index) {
    // The callback leaves its slot first: it may make tweens, which can move callbacks_.
    TweenCallback callback = std::move(callbacks_[index]);
    // Retiring before the call means the callback finds its own tween already inactive, so killing
    // it there does nothing.
    Retire(index);
    if (callback) callback();
}

// ---- advancing --------------------------------------------------------------------------------------------

void TweenEngine::Update(float deltaSeconds) {
    // Negative and NaN steps count as 0, so time does not run backwards.
    const float dt = deltaSeconds > 0.0f ? deltaSeconds : 0.0f;
    for (const uint32_t index : added_) {
        Record& r = records_[index];
        // The free check comes into play when a killed sequence earlier in added_ has just
        // released this child with it.
        if (records_.IsFree(index) || r.parent != 0) continue;  // freed with, or running inside, a sequence
        r.flags |= kLocked;
        // Killed before its first advance: it never reached roots_, so its slot is freed here.
        if (!records_.IsLive(index))
            Release(index);
        else
            roots_.push_back(index);
    }
    added_.clear();

    // Tweens made by callbacks from here on wait in added_ for the next advance, so roots_ does not grow.
    std::size_t kept = 0;
    const std::size_t count = roots_.size();
    for (std::size_t k = 0; k < count; ++k) {
        const uint32_t index = roots_[k];
        // The callback of another tween may have ended this one since the last pass.
        if (records_.IsLive(index)) {
            if (records_[index].kind == TweenKind::Sequence)
                AdvanceSequence(index, dt);
            else
                AdvanceTween(index, dt);
        }
        // Survivors close up over ended ones, in order: 4, 7, 9 becomes 4, 9 if 7 has ended. kept
        // never passes k, so no unread entry is overwritten.
        if (records_.IsLive(index))
            roots_[kept++] = index;
        else
            Release(index);
    }
    roots_.resize(kept);
}

void TweenEngine::AdvanceTween(uint32_t index, float dt) {
    Record& r = records_[index];
    if (!detail::IsAlive(r.owner)) {
        // The owner is checked before the target is touched; a tween whose owner died ends without
        // its completion callback.
        Retire(index);
        return;
    }
    if (!Wait(r, dt)) return;
    if (!r.Has(kStarted)) Begin(r);
    r.position += dt;
    if (r.position < r.duration) {
        Apply(r, r.position);
        return;
    }
    // With a duration of 0.5, a position of 1.25 has passed 2 loops. If 1 of 4 was done, 3 are now
    // and the position wraps to 0.25. A tween of no length counts one loop per advance.
    const double loopsPassed =
        r.duration > 0.0f ? std::floor(static_cast<double>(r.position) / static_cast<double>(r.duration))
                          : 1.0;
    if (r.loops >= 0) {
        // Compared as doubles before the cast below, so a huge step cannot overflow the counter.
        // Endless tweens skip the count altogether.
        if (loopsPassed >= static_cast<double>(r.loops - r.loopsDone)) {
            Apply(r, r.duration);
            Finish(index);
            return;
        }
        r.loopsDone += static_cast<int32_t>(loopsPassed);
    }
    r.position = r.duration > 0.0f ? std::fmod(r.position, r.duration) : 0.0f;
    Apply(r, r.duration > 0.0f ? r.position : r.duration);
}

void TweenEngine::AdvanceSequence(uint32_t index, float dt) {
    if (!Wait(records_[index], dt)) return;
    records_[index].flags |= kStarted;
    // May lie several loops ahead. With a length of 2, position 1.5 and a step of 3, target is
    // 4.5: the loop plays to 2, again to 2, then to 0.5. Going through each end runs the callbacks
    // of every loop.
    float target = records_[index].position + dt;
    for (int loop = 0; loop < kMaxSequenceLoopsPerAdvance; ++loop) {
        const float duration = records_[index].duration;
        const float to = std::min(target, duration);
        if (!PlayTo(index, to)) return;
        records_[index].position = to;
        if (target < duration) return;
        // Fetched only now, since callbacks inside PlayTo may have made tweens and moved the
        // records.
        Record& s = records_[index];
        if (s.loops >= 0 && ++s.loopsDone >= s.loops) {
            Finish(index);
            return;
        }
        // Reached only if another loop follows, so the last one leaves its targets at their end
        // values.
        Rewind(index);
        records_[index].position = 0.0f;
        if (duration <= 0.0f) return;  // a time line of no length loops once per advance
        target -= duration;
    }
}

// Brings the children up to `time` within the current loop, in the order they were added. Returns
// false once the sequence has ended, after which the caller must not go on with it.
bool TweenEngine::PlayTo(uint32_t sequence, float time) {
    const TweenHandle handle = records_.HandleOf(sequence);
    for (uint32_t c = records_[sequence].firstChild; c != 0; c = records_[c].nextSibling) {
        Record& child = records_[c];
        if (child.Has(kPassed) || child.placedAt > time) continue;
        if (child.kind == TweenKind::Callback) {
            // Set before the call, so that a callback completing its own sequence, which comes
            // back into PlayTo, does not take up this step again.
            child.flags |= kPassed;
            if (!RunChildCallback(c, handle)) return false;
            continue;
        }
        if (!detail::IsAlive(child.owner)) {
            // One dead owner ends the whole sequence, not just that child's part.
            Retire(sequence);
            return false;
        }
        // Start values are read when the time line first reaches the child, so it picks up from
        // where earlier children left the target.
        if (!child.Has(kStarted)) Begin(child);
        const float local = time - child.placedAt;
        if (local < child.Length()) {
            // Finds the place within the child's own loops: 0.7 s into three loops of 0.5 s is 0.2
            // s into the second.
            Apply(child, child.duration > 0.0f ? std::fmod(local, child.duration) : child.duration);
            continue;
        }
        // Writes the exact end even when one large step jumps over the whole child.
        Apply(child, child.duration);
        child.flags |= kPassed;
        if (callbacks_[c] && !RunChildCallback(c, handle)) return false;
    }
    return true;
}

bool TweenEngine::RunChildCallback(uint32_t child, TweenHandle sequence) {
    // Moved out for the call because the callback may make tweens, which can resize callbacks_ and
    // move the function while it runs.
    TweenCallback callback = std::move(callbacks_[child]);
    callbacks_[child] = nullptr;
    if (callback) callback();
    // Tested by handle, so a retired sequence is noticed; its callbacks were cleared and must not
    // be put back.
    if (!records_.Contains(sequence)) return false;  // the callback ended the sequence
    callbacks_[child] = std::move(callback);         // it runs again on the next loop
    return true;
}

// Prepares the next loop: clears the passed marks and puts the targets back. If one child moves x
// from 0 to 1 and the next from 1 to 3, going backwards writes 1 and then 0, which is where the
// loop began.
void TweenEngine::Rewind(uint32_t sequence) {
    // Backwards, so that tweens sharing a target leave it at the first one's start.
    for (uint32_t c = records_[sequence].lastChild; c != 0; c = records_[c].previousSibling) {
        Record& child = records_[c];
        child.flags &= static_cast<uint8_t>(~kPassed);
        // A dead owner's target is left alone here; the next PlayTo to reach that child ends the
        // sequence.
        if (child.kind != TweenKind::Callback && child.Has(kStarted) && detail::IsAlive(child.owner))
            Apply(child, 0.0f);
    }
}

}  // namespace sf
