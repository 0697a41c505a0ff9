#include "engine/core/Log.h"
#include <cstdio>

namespace td {
namespace {
bool g_enabled = true;
LogLevel g_consoleLevel = LogLevel::Info;
} // namespace

Event<LogLevel, std::string_view>& Log::LogMessageReceived() {
    static Event<LogLevel, std::string_view> ev;
    return ev;
}

void Log::SetEnabled(bool on) {
    g_enabled = on;
}
bool Log::Enabled() {
    return g_enabled;
}
void Log::SetConsoleLevel(LogLevel level) {
    g_consoleLevel = level;
}

void Log::Write(LogLevel level, std::string_view msg) {
    if (g_enabled && level >= g_consoleLevel) {
        const char* tag = level == LogLevel::Error     ? "error"
                          : level == LogLevel::Warning ? "warning"
                                                       : "info";
        std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(msg.size()), msg.data());
    }
    LogMessageReceived().Invoke(level, msg);
}

} // namespace td
