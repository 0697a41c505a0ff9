#pragma once
// The analytics SDK seam. Game code reports through these static calls; the
// desktop build records events in memory (for tests) and logs them when asked.
// A phone build swaps in an adapter for the real SDK.
#include <string>
#include <string_view>
#include <vector>

namespace HalyardSDK {

enum class ProgressionStatus { Start, Complete };

struct AnalyticsEvent {
    enum class Kind { Design, DesignValue, Progression, Error } kind;
    std::string id; // design id, progression level name or error message
    float value = 0;
    ProgressionStatus status = ProgressionStatus::Start;
    int score = 0;
};

class IAnalyticsBackend {
public:
    virtual ~IAnalyticsBackend() = default;
    virtual void Send(const AnalyticsEvent& e) = 0;
};

class Analytics {
public:
    static void DesignEvent(std::string_view id);
    static void DesignEvent(std::string_view id, float value);
    static void ProgressionEvent(ProgressionStatus status, std::string_view level, int score);
    static void ErrorEvent(std::string_view message);

    // Null: the in-memory recorder only.
    static void SetBackend(IAnalyticsBackend* backend);
    // Events sent since the last Clear (kept for tests and the headless report; capped).
    static const std::vector<AnalyticsEvent>& Recorded();
    static void ClearRecorded();
    static void SetLogging(bool on);
};

} // namespace HalyardSDK
