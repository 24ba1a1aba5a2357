#pragma once
// Timed routines: C++20 coroutines that wait for time to pass, or for the next physics tick or frame.
//
//   Routine Blink(Light* light) {
//       for (;;) { light->Toggle(); co_await WaitForSeconds{0.5f}; }
//   }
//   handle = StartRoutine(Blink(light));   // on a Component; runs until its first wait at once
//
// A routine belongs to the component that started it and ends when that component's object is destroyed.
// Coroutine frames come from a pool, so starting a routine does not reach the heap once the pool is warm.
#include "platform/handle.h"

#include <coroutine>
#include <cstddef>
#include <cstdint>

namespace sf {

/// Resumes the routine in the first frame whose clock is at least `seconds` later than when it waited
/// (after that frame's tick hooks). Zero or negative waits resume in the next frame.
struct WaitForSeconds {
    float seconds;
};
/// Resumes the routine after the next physics step, inside that physics tick.
struct WaitForPhysicsTick {};
/// Resumes the routine in the next frame, after that frame's tick hooks.
struct WaitForFrame {};

/// Names a started routine. Zero is none; a handle to an ended routine is harmless.
using RoutineHandle = Handle<struct RoutineTag>;

namespace detail {
enum class WaitKind : uint8_t { None, Seconds, PhysicsTick, Frame };

void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

/// The return type of a routine. It owns the coroutine until StartRoutine takes it; a routine that is never
/// started is destroyed with this object without running.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        detail::WaitKind waitKind = detail::WaitKind::None;
        float waitSeconds = 0.0f;

        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        std::suspend_always await_transform(WaitForSeconds w) noexcept {
            waitKind = detail::WaitKind::Seconds;
            waitSeconds = w.seconds;
            return {};
        }
        std::suspend_always await_transform(WaitForPhysicsTick) noexcept {
            waitKind = detail::WaitKind::PhysicsTick;
            return {};
        }
        std::suspend_always await_transform(WaitForFrame) noexcept {
            waitKind = detail::WaitKind::Frame;
            return {};
        }

        static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            detail::FreeRoutineFrame(frame, size);
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    /// Hands the coroutine over; this object is empty afterwards.
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

}  // namespace sf
