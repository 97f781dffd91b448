#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

using RoutineId = uint64_t;

namespace detail {
double SchedulerTime();
uint64_t SchedulerFrame();
}  // namespace detail

struct WaitUntil;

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

        // A temporary WaitUntil hands its condition over here (see WaitUntil).
        std::suspend_always await_transform(WaitUntil&& w);
        template <class A>
        A&& await_transform(A&& a) {
            return static_cast<A&&>(a);
        }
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
// Trivially destructible on purpose: GCC 12 may copy a temporary awaiter bitwise and destroy it
// twice, so the condition lives on the heap and the awaiting routine adopts it. For the same
// reason, do not write a lambda that captures owning values (shared_ptr, strings) inside the
// co_await expression: name it first (`auto done = [...]{...}; co_await WaitUntil{done};`).
struct WaitUntil {
    // The requires clause keeps copies and moves away from it (clang-tidy 14 does not see that).
    template <class F>
    // NOLINTNEXTLINE(bugprone-forwarding-reference-overload)
    requires(!std::is_same_v<std::remove_cvref_t<F>, WaitUntil>) explicit WaitUntil(F&& f)
        : condition(new std::function<bool()>(std::forward<F>(f))) {}
    std::function<bool()>* condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { Adopt(h.promise()); }
    void await_resume() const noexcept {}
    void Adopt(Routine::promise_type& p) {
        p.wakeAt = 0;
        p.minFrame = detail::SchedulerFrame() + 1;
        if (condition) {
            p.until = std::move(*condition);
            delete condition;
            condition = nullptr;
        } else {
            p.until = nullptr;
        }
    }
};

inline std::suspend_always Routine::promise_type::await_transform(WaitUntil&& w) {
    w.Adopt(*this);
    return {};
}

}  // namespace engine
