#pragma once
// Shared by the fuzz targets: quiet logging once, the input as text, and a way to cut one input
// into parts (for parsers that take more than one text).
#include "engine/core/Log.h"
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tdfuzz {

inline void Quiet() {
    static const bool once = [] {
        td::Log::SetEnabled(false);
        return true;
    }();
    (void)once;
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The parts of the input between `separator` bytes (the last part runs to the end).
inline std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    for (;;) {
        std::size_t next = text.find(separator, at);
        if (next == std::string_view::npos) {
            parts.push_back(text.substr(at));
            return parts;
        }
        parts.push_back(text.substr(at, next - at));
        at = next + 1;
    }
}

} // namespace tdfuzz
