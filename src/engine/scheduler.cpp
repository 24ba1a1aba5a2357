#include "engine/scheduler.h"

#include "platform/component.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace sf {

struct Scheduler::Slot {
    Routine::Handle coroutine{};
    Component* owner = nullptr;
    uint32_t prevOfOwner = 0;  // neighbours in the owner's list; 0 is none (slot 0 is never used)
    uint32_t nextOfOwner = 0;
    bool resuming = false;
    bool stopRequested = false;
};

namespace {
bool Later(const auto& a, const auto& b) { return a.due != b.due ? a.due > b.due : a.order > b.order; }
}  // namespace

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() { Clear(); }

// Component keeps the head of its list in firstRoutine_, which only the World and the scheduler touch.
// The scheduler reaches it through these two accessors to keep Component's interface small.
namespace detail {
uint32_t& FirstRoutineOf(Component& owner);
}

RoutineHandle Scheduler::Start(Component& owner, Routine routine, double now) {
    Routine::Handle coroutine = routine.Release();
    if (!coroutine) return {};
    const RoutineHandle handle = slots_.Acquire();
    slots_[handle.index].coroutine = coroutine;
    Link(handle.index, owner);
    Resume(handle.index, now);
    return IsRunning(handle) ? handle : RoutineHandle{};
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
    const Slot* slot = slots_.Find(handle);
    return slot != nullptr && !slot->stopRequested;
}

void Scheduler::Stop(RoutineHandle handle) {
    Slot* slot = slots_.Find(handle);
    if (slot == nullptr) return;
    if (slot->resuming)
        slot->stopRequested = true;  // a routine stopping itself: freed once it suspends
    else
        Free(handle.index);
}

void Scheduler::StopAllOf(Component& owner) {
    uint32_t index = detail::FirstRoutineOf(owner);
    while (index != 0) {
        const uint32_t next = slots_[index].nextOfOwner;
        Stop(slots_.HandleOf(index));
        index = next;
    }
}

void Scheduler::Resume(uint32_t index, double now) {
    Slot& slot = slots_[index];
    slot.resuming = true;
    slot.coroutine.promise().waitKind = detail::WaitKind::None;
    slot.coroutine.resume();
    Slot& after = slots_[index];  // the resumed code may have started routines and grown slots_
    after.resuming = false;
    if (after.coroutine.done() || after.stopRequested)
        Free(index);
    else
        Enqueue(index, now);
}

void Scheduler::Enqueue(uint32_t index, double now) {
    Slot& slot = slots_[index];
    const auto& promise = slot.coroutine.promise();
    const RoutineHandle waiter = slots_.HandleOf(index);
    switch (promise.waitKind) {
        case detail::WaitKind::Seconds:
            if (promise.waitSeconds > 0.0f) {
                timed_.push_back({now + static_cast<double>(promise.waitSeconds), nextOrder_++, waiter});
                std::push_heap(timed_.begin(), timed_.end(),
                               [](const Timed& a, const Timed& b) { return Later(a, b); });
                return;
            }
            frameWaiters_.push_back(waiter);
            return;
        case detail::WaitKind::PhysicsTick: physicsWaiters_.push_back(waiter); return;
        case detail::WaitKind::Frame:
        case detail::WaitKind::None:  // awaited something else that suspended: treat as a frame wait
            frameWaiters_.push_back(waiter);
            return;
    }
}

void Scheduler::Free(uint32_t index) {
    Slot& slot = slots_[index];
    Unlink(index);
    slot.coroutine.destroy();
    slot.coroutine = {};
    slots_.Release(index);
}

void Scheduler::Link(uint32_t index, Component& owner) {
    uint32_t& head = detail::FirstRoutineOf(owner);
    Slot& slot = slots_[index];
    slot.owner = &owner;
    slot.prevOfOwner = 0;
    slot.nextOfOwner = head;
    if (head != 0) slots_[head].prevOfOwner = index;
    head = index;
}

void Scheduler::Unlink(uint32_t index) {
    Slot& slot = slots_[index];
    if (slot.prevOfOwner != 0)
        slots_[slot.prevOfOwner].nextOfOwner = slot.nextOfOwner;
    else
        detail::FirstRoutineOf(*slot.owner) = slot.nextOfOwner;
    if (slot.nextOfOwner != 0) slots_[slot.nextOfOwner].prevOfOwner = slot.prevOfOwner;
    slot.owner = nullptr;
    slot.prevOfOwner = slot.nextOfOwner = 0;
}

void Scheduler::ResumeList(std::vector<RoutineHandle>& list, std::vector<RoutineHandle>& scratch,
                           double now) {
    // Routines that wait again while the list runs join the fresh list, for the next tick or frame.
    scratch.clear();
    scratch.swap(list);
    for (const RoutineHandle waiter : scratch)
        if (slots_.Contains(waiter)) Resume(waiter.index, now);
    scratch.clear();
}

void Scheduler::ResumePhysicsWaiters(double now) { ResumeList(physicsWaiters_, physicsScratch_, now); }

void Scheduler::ResumeFrameWaiters(double now) {
    // Only waits that began before this call may end in it, so a routine cannot spin within one frame.
    const uint64_t cutoff = nextOrder_;
    const auto later = [](const Timed& a, const Timed& b) { return Later(a, b); };
    while (!timed_.empty() && timed_.front().due <= now && timed_.front().order < cutoff) {
        std::pop_heap(timed_.begin(), timed_.end(), later);
        const Timed t = timed_.back();
        timed_.pop_back();
        if (slots_.Contains(t.routine)) Resume(t.routine.index, now);
    }
    ResumeList(frameWaiters_, frameScratch_, now);
}

void Scheduler::Clear() {
    for (uint32_t i = 1; i < slots_.SlotCount(); ++i)
        if (slots_.IsLive(i)) Free(i);
    timed_.clear();
    physicsWaiters_.clear();
    frameWaiters_.clear();
}

void Routine::promise_type::unhandled_exception() noexcept {
    // Game code does not throw; a routine that does is a programming error worth stopping at.
    std::terminate();
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

}  // namespace sf
