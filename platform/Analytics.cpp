/*
 * Funnels the game's events through one path: the public event calls fill an AnalyticsEventView,
 * and Dispatch stamps it with the current dimension and time, then counts, logs, sends and records
 * it. The state is file-wide and has no locks, so the calls belong on one thread. Set the backend
 * first and initialize afterwards, because choosing a backend clears the started flag.
 */
#include "platform/Analytics.h"
#include "engine/core/Log.h"
#include "engine/prefs/FileTime.h"
#include <algorithm>
#include <cstdio>

namespace HalyardSDK {

namespace {
IAnalyticsBackend* g_backend = nullptr;
bool g_started = false;
bool g_recording = true;
bool g_logging = false;
std::int64_t g_sent = 0;
std::vector<AnalyticsEvent> g_recorded;
std::vector<std::string> g_allowedDimensions;
std::string g_dimension;
// Bounds the recorder's memory: from the 4097th event on, nothing more is recorded, though events
// are still counted and sent.
constexpr std::size_t kMaxRecorded = 4096;

std::int64_t NowUnixMillis() {
    // Ticks per second divided by 1000 is the number of ticks in a millisecond; the integer
    // division drops what is left below one.
    return (td::FileTimeNow() - td::kFileTimeUnixEpoch) / (td::kFileTimeTicksPerSecond / 1000);
}

void Dispatch(AnalyticsEventView e) {
    ++g_sent;
    e.dimension = g_dimension;
    e.unixMillis = NowUnixMillis();
    if (g_logging) {
        char buf[48];
        std::snprintf(buf, sizeof buf, " = %g", static_cast<double>(e.value));
        td::Log::Info("analytics: " + std::string(e.id) +
                      (e.kind == AnalyticsEventView::Kind::Design ? std::string() : std::string(buf)));
    }
    if (g_backend && g_started) g_backend->Send(e);
    // A progression event travels with its score in value; the recorder moves it to score, so 1200
    // is kept as value 0 and score 1200. The texts are copied because the views may end with the
    // call.
    if (g_recording && g_recorded.size() < kMaxRecorded)
        g_recorded.push_back({e.kind, std::string(e.id),
                              e.kind == AnalyticsEventView::Kind::Progression ? 0 : e.value, e.status,
                              e.kind == AnalyticsEventView::Kind::Progression ? static_cast<int>(e.value) : 0,
                              g_dimension});
}
} // namespace

void Analytics::DesignEvent(std::string_view id) {
    AnalyticsEventView e;
    e.kind = AnalyticsEventView::Kind::Design;
    e.id = id;
    Dispatch(e);
}
void Analytics::DesignEvent(std::string_view id, float value) {
    AnalyticsEventView e;
    e.kind = AnalyticsEventView::Kind::DesignValue;
    e.id = id;
    e.value = value;
    Dispatch(e);
}
void Analytics::ProgressionEvent(ProgressionStatus status, std::string_view level, int score) {
    AnalyticsEventView e;
    e.kind = AnalyticsEventView::Kind::Progression;
    e.id = level;
    e.value = static_cast<float>(score);
    e.status = status;
    Dispatch(e);
}
void Analytics::ErrorEvent(ErrorSeverity severity, std::string_view message) {
    AnalyticsEventView e;
    e.kind = AnalyticsEventView::Kind::Error;
    e.id = message;
    e.severity = severity;
    Dispatch(e);
}

void Analytics::SetAvailableCustomDimensions01(const std::vector<std::string>& values) {
    g_allowedDimensions = values;
}
void Analytics::SetCustomDimension01(std::string_view value) {
    // A refusal returns before the assignment: with a and b allowed and b current, asking for c
    // leaves b on later events.
    if (!value.empty() && std::find(g_allowedDimensions.begin(), g_allowedDimensions.end(), value) ==
                              g_allowedDimensions.end()) {
        td::Log::Warning("analytics: custom dimension 01 \"" + std::string(value) +
                         "\" is not among the allowed values; kept \"" + g_dimension + "\"");
        return;
    }
    g_dimension = value;
}
const std::string& Analytics::CustomDimension01() {
    return g_dimension;
}

void Analytics::Initialize() {
    if (g_started) return;
    // A backend that cannot start has said why; events are then only counted.
    if (g_backend && !g_backend->Start()) g_backend = nullptr;
    g_started = true;
}
bool Analytics::IsInitialized() {
    return g_started;
}
void Analytics::Flush() {
    if (g_backend && g_started) g_backend->Flush();
}

void Analytics::SetBackend(IAnalyticsBackend* backend) {
    g_backend = backend;
    // The new backend has not been started yet, so nothing reaches it until Initialize runs again
    // and calls its Start.
    g_started = false;
}
std::int64_t Analytics::SentCount() {
    return g_sent;
}

void Analytics::SetRecording(bool on) {
    g_recording = on;
}
const std::vector<AnalyticsEvent>& Analytics::Recorded() {
    return g_recorded;
}
void Analytics::ClearRecorded() {
    g_recorded.clear();
}
void Analytics::SetLogging(bool on) {
    g_logging = on;
}

} // namespace HalyardSDK
