#include "platform/Analytics.h"
#include "engine/core/Log.h"
#include <cstdio>

namespace HalyardSDK {

namespace {
IAnalyticsBackend* g_backend = nullptr;
std::vector<AnalyticsEvent> g_recorded;
bool g_logging = false;
constexpr std::size_t kMaxRecorded = 4096;

void Dispatch(AnalyticsEvent e) {
    if (g_logging) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(e.value));
        td::Log::Info("analytics: " + e.id +
                      (e.kind == AnalyticsEvent::Kind::DesignValue ? std::string(" = ") + buf : ""));
    }
    if (g_backend) g_backend->Send(e);
    if (g_recorded.size() < kMaxRecorded) g_recorded.push_back(std::move(e));
}
} // namespace

void Analytics::DesignEvent(std::string_view id) {
    Dispatch({AnalyticsEvent::Kind::Design, std::string(id), 0, ProgressionStatus::Start, 0});
}
void Analytics::DesignEvent(std::string_view id, float value) {
    Dispatch({AnalyticsEvent::Kind::DesignValue, std::string(id), value, ProgressionStatus::Start, 0});
}
void Analytics::ProgressionEvent(ProgressionStatus status, std::string_view level, int score) {
    Dispatch({AnalyticsEvent::Kind::Progression, std::string(level), 0, status, score});
}
void Analytics::ErrorEvent(std::string_view message) {
    Dispatch({AnalyticsEvent::Kind::Error, std::string(message), 0, ProgressionStatus::Start, 0});
}
void Analytics::SetBackend(IAnalyticsBackend* backend) {
    g_backend = backend;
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
