#pragma once
#include <exception>
#include <utility>

#include "platform/core/Coroutine.h"

namespace bf {

// A timed routine: a C++20 coroutine that waits with `co_await Wait(seconds)`. Its first step runs
// inside the call that creates it, up to the first wait; the scene resumes it on the first frame after
// the wait has elapsed, and destroys it with the behaviour that started it.
class Routine {
public:
    struct promise_type {
        float waitSeconds = 0.0f;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        // Kept alive at the end so the runner can tell a finished routine from a waiting one.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept
    {
        if (this != &other) {
            Reset();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // Hands the coroutine over to whoever resumes it from now on.
    Handle Release() { return std::exchange(handle, {}); }
    bool Done() const { return !handle || handle.done(); }

private:
    void Reset()
    {
        if (handle) {
            handle.destroy();
            handle = {};
        }
    }
    Handle handle;
};

struct Wait {
    // A constructor, not an aggregate: `Wait(0.2f)` must not rely on C++20's parenthesised aggregate
    // initialisation, which clang 14 (the browser build's compiler) lacks.
    explicit Wait(float seconds) : seconds(seconds) {}

    float seconds;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().waitSeconds = seconds; }
    void await_resume() const noexcept {}
};

}  // namespace bf
