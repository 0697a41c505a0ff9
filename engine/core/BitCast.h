#pragma once
#include <cstring>
#include <type_traits>

namespace td {

// The bits of one trivially copyable value read as another of the same size (std::bit_cast, which
// the browser build's standard library lacks).
template <class To, class From> To BitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From), "BitCast needs types of one size");
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

} // namespace td
