/*
 * Erases the type of a callable behind two function pointers: one calls the object in the buffer,
 * the other moves or destroys it. The constructor sets both for the concrete type; moving hands
 * them over and leaves the source empty.
 */
#pragma once
// A move-only callable with inline storage. Captures that do not fit are a
// compile error, so storing one never touches the heap.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace td {

template <class Sig, std::size_t Capacity = 48> class SmallFunction;

template <class R, class... Args, std::size_t Capacity> class SmallFunction<R(Args...), Capacity> {
public:
    SmallFunction() = default;
    SmallFunction(std::nullptr_t) {}

    // Excluding SmallFunction itself keeps moves on the move constructor instead of nesting one
    // wrapper inside another.
    template <
        class F, class D = std::decay_t<F>,
        class = std::enable_if_t<!std::is_same_v<D, SmallFunction> && std::is_invocable_r_v<R, D&, Args...>>>
    SmallFunction(F&& f) {
        static_assert(sizeof(D) <= Capacity, "capture too large for SmallFunction");
        static_assert(alignof(D) <= alignof(std::max_align_t), "capture over-aligned");
        // The move operations are noexcept, so a throwing capture would end the program.
        static_assert(std::is_nothrow_move_constructible_v<D>, "capture must be nothrow movable");
        new (storage_) D(std::forward<F>(f));
        call_ = [](void* p, Args... a) -> R { return (*static_cast<D*>(p))(std::forward<Args>(a)...); };
        // With a null dst this only destroys src; otherwise it moves src into dst and then
        // destroys what is left.
        manage_ = [](void* dst, void* src) {
            if (dst) new (dst) D(std::move(*static_cast<D*>(src)));
            static_cast<D*>(src)->~D();
        };
    }

    SmallFunction(SmallFunction&& o) noexcept { moveFrom(o); }
    SmallFunction& operator=(SmallFunction&& o) noexcept {
        // On self-move, reset would destroy the callable before it could be moved.
        if (this != &o) {
            reset();
            moveFrom(o);
        }
        return *this;
    }
    SmallFunction(const SmallFunction&) = delete;
    SmallFunction& operator=(const SmallFunction&) = delete;
    ~SmallFunction() { reset(); }

    void reset() {
        if (manage_) manage_(nullptr, storage_);
        call_ = nullptr;
        manage_ = nullptr;
    }
    explicit operator bool() const { return call_ != nullptr; }
    // Must not be called while empty, as call_ is then null. The cast lets a const wrapper run a
    // callable that changes its captures.
    R operator()(Args... a) const {
        return call_(const_cast<unsigned char*>(storage_), std::forward<Args>(a)...);
    }

private:
    void moveFrom(SmallFunction& o) {
        if (o.manage_) o.manage_(storage_, o.storage_);
        call_ = o.call_;
        manage_ = o.manage_;
        o.call_ = nullptr;
        o.manage_ = nullptr;
    }
    alignas(std::max_align_t) unsigned char storage_[Capacity]{};
    R (*call_)(void*, Args...) = nullptr;
    void (*manage_)(void*, void*) = nullptr;
};

} // namespace td
