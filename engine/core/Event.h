#pragma once
// Multicast listener lists. Listeners accumulate; each Add returns a token to
// remove it by. Removal while the event is being raised is safe.
#include "engine/core/SmallFunction.h"
#include <cstdint>
#include <vector>

namespace td {

using ListenerId = std::uint32_t;

template <class... Args> class Event {
public:
    using Fn = SmallFunction<void(Args...), 48>;

    ListenerId Add(Fn fn) {
        ListenerId id = ++next_;
        entries_.push_back(Entry{id, std::move(fn)});
        return id;
    }
    void Remove(ListenerId id) {
        for (auto& e : entries_)
            if (e.id == id) e.id = 0;
        if (depth_ == 0) compact();
    }
    // Room for n listeners, so that adding them later takes no allocation.
    void Reserve(std::size_t n) { entries_.reserve(n); }
    void Clear() {
        for (auto& e : entries_)
            e.id = 0;
        if (depth_ == 0) compact();
    }
    std::size_t Count() const {
        std::size_t n = 0;
        for (auto& e : entries_)
            n += e.id != 0;
        return n;
    }
    bool Empty() const { return Count() == 0; }

    void Invoke(Args... args) {
        ++depth_;
        // Listeners added while raising are not called this time.
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n; ++i)
            if (entries_[i].id != 0) entries_[i].fn(args...);
        if (--depth_ == 0) compact();
    }

private:
    struct Entry {
        ListenerId id;
        Fn fn;
    };
    void compact() {
        std::size_t w = 0;
        for (std::size_t r = 0; r < entries_.size(); ++r)
            if (entries_[r].id != 0) {
                if (w != r) entries_[w] = std::move(entries_[r]);
                ++w;
            }
        entries_.resize(w);
    }
    std::vector<Entry> entries_;
    ListenerId next_ = 0;
    int depth_ = 0;
};

// A single-slot callback: setting it replaces the previous listener.
template <class... Args> class Callback {
public:
    using Fn = SmallFunction<void(Args...), 48>;
    void Set(Fn fn) { fn_ = std::move(fn); }
    void Clear() { fn_.reset(); }
    explicit operator bool() const { return static_cast<bool>(fn_); }
    void Invoke(Args... args) const {
        if (fn_) fn_(args...);
    }

private:
    Fn fn_;
};

} // namespace td
