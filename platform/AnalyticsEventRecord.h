#pragma once
// An analytics event kept by value in a fixed-size slot, so a ring of them takes events from the game
// thread without allocating: texts past their room are cut at a character boundary.
#include "platform/Analytics.h"
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace HalyardSDK {

struct AnalyticsEventRecord {
    static constexpr std::size_t kMaxText = 480;
    static constexpr std::size_t kMaxDimension = 64;

    AnalyticsEventView::Kind kind = AnalyticsEventView::Kind::Design;
    ProgressionStatus status = ProgressionStatus::Start;
    ErrorSeverity severity = ErrorSeverity::Info;
    float value = 0;
    std::int64_t unixMillis = 0;
    std::uint16_t idLen = 0;
    std::uint8_t dimLen = 0;
    char id[kMaxText];
    char dim[kMaxDimension];

    // The longest start of `s` of at most `max` bytes that ends on a UTF-8 character boundary.
    static std::size_t CutLength(std::string_view s, std::size_t max) {
        if (s.size() <= max) return s.size();
        std::size_t n = max;
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
            --n;
        return n;
    }

    void Store(const AnalyticsEventView& e) {
        kind = e.kind;
        status = e.status;
        severity = e.severity;
        value = e.value;
        unixMillis = e.unixMillis;
        idLen = static_cast<std::uint16_t>(CutLength(e.id, kMaxText));
        if (idLen) std::memcpy(id, e.id.data(), idLen);
        dimLen = static_cast<std::uint8_t>(CutLength(e.dimension, kMaxDimension));
        if (dimLen) std::memcpy(dim, e.dimension.data(), dimLen);
    }

    AnalyticsEventView View() const {
        AnalyticsEventView v;
        v.kind = kind;
        v.status = status;
        v.severity = severity;
        v.value = value;
        v.unixMillis = unixMillis;
        v.id = std::string_view(id, idLen);
        v.dimension = std::string_view(dim, dimLen);
        return v;
    }
};

} // namespace HalyardSDK
