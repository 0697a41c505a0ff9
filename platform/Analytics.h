#pragma once
// The analytics SDK seam. Game code reports through these static calls at the moment
// of the action. A backend chosen at start-up receives the events once the SDK has been
// started (the desktop one appends them to a file from a background thread); until
// then, and whenever no backend is set, events are only counted and, for tests,
// recorded in memory.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace HalyardSDK {

enum class ProgressionStatus { Start, Complete };
enum class ErrorSeverity { Info, Warning, Error };

// One event as the game sent it; the views live only for the Send call.
struct AnalyticsEventView {
    enum class Kind { Design, DesignValue, Progression, Error } kind = Kind::Design;
    std::string_view id; // design id, progression level name or error message
    float value = 0;     // design value, or the progression score
    ProgressionStatus status = ProgressionStatus::Start;
    ErrorSeverity severity = ErrorSeverity::Info;
    std::string_view dimension;  // custom dimension 01 at the moment of sending
    std::int64_t unixMillis = 0; // game clock
};

// What the in-memory recorder keeps of an event.
struct AnalyticsEvent {
    using Kind = AnalyticsEventView::Kind;
    Kind kind = Kind::Design;
    std::string id;
    float value = 0;
    ProgressionStatus status = ProgressionStatus::Start;
    int score = 0;
    std::string dimension;
};

class IAnalyticsBackend {
public:
    virtual ~IAnalyticsBackend() = default;
    // Called once, when the SDK is started; false when the backend cannot work (it logs why).
    virtual bool Start() = 0;
    // Main thread; must not wait on the disk or the network.
    virtual void Send(const AnalyticsEventView& e) = 0;
    // Hands everything sent so far to its destination before returning (pause and quit).
    virtual void Flush() = 0;
};

class Analytics {
public:
    static void DesignEvent(std::string_view id);
    static void DesignEvent(std::string_view id, float value);
    static void ProgressionEvent(ProgressionStatus status, std::string_view level, int score);
    static void ErrorEvent(ErrorSeverity severity, std::string_view message);
    static void ErrorEvent(std::string_view message) { ErrorEvent(ErrorSeverity::Info, message); }

    // Custom dimension 01: the allowed values, then the current one. A value outside the
    // allowed list is refused with a warning; the empty text clears the dimension.
    static void SetAvailableCustomDimensions01(const std::vector<std::string>& values);
    static void SetCustomDimension01(std::string_view value);
    static const std::string& CustomDimension01();

    // Starts the SDK: from then on events reach the backend. Once per run; a second call
    // is ignored.
    static void Initialize();
    static bool IsInitialized();
    static void Flush();

    // Not owning; null leaves only the counter and the recorder. Resets the started state.
    static void SetBackend(IAnalyticsBackend* backend);
    // Events sent by the game since start-up (started or not).
    static std::int64_t SentCount();

    // The recorder keeps events for tests (capped); on by default, the game switches it off.
    static void SetRecording(bool on);
    static const std::vector<AnalyticsEvent>& Recorded();
    static void ClearRecorded();
    // Echoes every event to the log.
    static void SetLogging(bool on);
};

} // namespace HalyardSDK
