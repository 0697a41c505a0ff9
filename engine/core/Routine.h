#pragma once
// Routines: C++20 coroutines owned by a component and resumed by the engine.
//
//   Routine Blink() {
//       co_await Wait(0.5f);          // game time (frozen while time scale is 0)
//       co_await WaitRealtime(1.0f);  // real time
//       co_await NextFrame{};
//       co_await EndOfFrame{};
//       co_await WaitUntil([&] { return ready; });
//       co_await OtherRoutine();      // runs it to completion
//   }
//
// Coroutine frames come from a size-class free list, so a routine started in
// steady play does not reach the heap once its size class has been used.
#if __has_include(<coroutine>)
#include <coroutine>
#else
// The browser toolchain's library still has them under std::experimental only.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
} // namespace std
#endif
#include <cstddef>
#include <cstdint>
#include <utility>

namespace td {

class Component;
struct RoutineTask;

namespace detail {
void* RoutineFrameAlloc(std::size_t n);
void RoutineFrameFree(void* p, std::size_t n);
} // namespace detail

enum class WaitKind : std::uint8_t { None, GameTime, RealTime, NextFrame, EndOfFrame, Condition };

class Routine {
public:
    struct promise_type {
        promise_type() {}
        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto c = h.promise().continuation;
                return c ? c : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        static void* operator new(std::size_t n) { return detail::RoutineFrameAlloc(n); }
        static void operator delete(void* p, std::size_t n) { detail::RoutineFrameFree(p, n); }

        RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    bool Valid() const { return static_cast<bool>(h_); }
    Handle Release() { return std::exchange(h_, {}); }

    // Awaiting a routine runs it inside the awaiting one.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        h_.promise().task = parent.promise().task;
        h_.promise().continuation = parent;
        return h_;
    }
    void await_resume() const noexcept {}

private:
    Handle h_;
};

struct RoutineHandle {
    std::uint32_t index = 0xffffffffu;
    std::uint32_t generation = 0;
    bool Valid() const { return index != 0xffffffffu; }
};

namespace detail {
void SuspendOn(Routine::Handle h, WaitKind kind, double until, bool (*cond)(void*), void* condData,
               bool invert);
}

struct Wait {
    float seconds;
    explicit Wait(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitRealtime {
    float seconds;
    explicit WaitRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::SuspendOn(h, WaitKind::NextFrame, 0, nullptr, nullptr, false);
    }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::SuspendOn(h, WaitKind::EndOfFrame, 0, nullptr, nullptr, false);
    }
    void await_resume() const noexcept {}
};

// Resumes in the first routine phase in which the condition holds (checked from the next frame on).
template <class F> struct WaitUntil {
    F cond;
    explicit WaitUntil(F f) : cond(std::move(f)) {}
    bool await_ready() noexcept { return cond(); }
    void await_suspend(Routine::Handle h) {
        detail::SuspendOn(
            h, WaitKind::Condition, 0, [](void* p) { return static_cast<bool>((*static_cast<F*>(p))()); },
            &cond, false);
    }
    void await_resume() const noexcept {}
};

template <class F> struct WaitWhile {
    F cond;
    explicit WaitWhile(F f) : cond(std::move(f)) {}
    bool await_ready() noexcept { return !cond(); }
    void await_suspend(Routine::Handle h) {
        detail::SuspendOn(
            h, WaitKind::Condition, 0, [](void* p) { return static_cast<bool>((*static_cast<F*>(p))()); },
            &cond, true);
    }
    void await_resume() const noexcept {}
};

} // namespace td
