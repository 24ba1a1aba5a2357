#pragma once
#include "engine/generational_pool.h"
#include "platform/routine.h"

#include <cstdint>
#include <vector>

namespace sf {

class Component;

/// Runs timed routines. Waiting costs nothing per frame: routines waiting for time sit in a heap keyed by
/// due time, the others in per-tick lists; a frame touches only the routines that resume in it.
class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Runs `routine` until its first wait (or its end) and returns its handle (none if it already ended).
    RoutineHandle Start(Component& owner, Routine routine, double now);
    void Stop(RoutineHandle handle);
    void StopAllOf(Component& owner);
    bool IsRunning(RoutineHandle handle) const;
    std::size_t RunningCount() const { return slots_.LiveCount(); }

    /// Resumes the routines that waited for a physics tick before this call.
    void ResumePhysicsWaiters(double now);
    /// Resumes routines whose wait for seconds is over and those that waited for this frame.
    void ResumeFrameWaiters(double now);
    /// Ends every routine at once (world reset).
    void Clear();

private:
    struct Slot;
    struct Timed {
        double due;
        uint64_t order;
        RoutineHandle routine;
    };

    void Resume(uint32_t index, double now);
    void Enqueue(uint32_t index, double now);
    void Free(uint32_t index);
    void Link(uint32_t index, Component& owner);
    void Unlink(uint32_t index);
    void ResumeList(std::vector<RoutineHandle>& list, std::vector<RoutineHandle>& scratch, double now);

    GenerationalPool<Slot, RoutineHandle> slots_;
    std::vector<Timed> timed_;  // min-heap on (due, order)
    std::vector<RoutineHandle> physicsWaiters_, physicsScratch_;
    std::vector<RoutineHandle> frameWaiters_, frameScratch_;
    uint64_t nextOrder_ = 0;
};

}  // namespace sf
