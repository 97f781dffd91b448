#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

using RoutineId = uint64_t;

// A timed routine: a C++20 coroutine returning Routine, started with Component::StartCoroutine.
//
//     Routine DelayCo() {
//         co_await WaitForSeconds{0.5f};   // scaled seconds; 0 means the next frame
//         ...
//     }
class Routine {
public:
    struct promise_type {
        double wakeAt = 0;            // scaled time at which the wait ends
        uint64_t minFrame = 0;        // never resume before this frame
        std::function<bool()> until;  // optional condition (WaitUntil)
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;

    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

namespace detail {
double SchedulerTime();
uint64_t SchedulerFrame();
}  // namespace detail

// Waits `seconds` of scaled time (time scale 0 freezes it). Resumes on the first routine pass of a
// later frame at which the scaled clock has moved on by at least `seconds`.
struct WaitForSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wakeAt = detail::SchedulerTime() + seconds;
        h.promise().minFrame = detail::SchedulerFrame() + 1;
        h.promise().until = nullptr;
    }
    void await_resume() const noexcept {}
};

// Waits until `condition` holds, checked once per frame from the next frame on.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wakeAt = 0;
        h.promise().minFrame = detail::SchedulerFrame() + 1;
        h.promise().until = condition;
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
