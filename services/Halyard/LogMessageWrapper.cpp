/*
 * Listens to the logger and keeps a one-line report of the latest error. The constructor
 * subscribes first and then applies the configured debug switch, which governs both the logger and
 * this hook.
 */
#include "services/Halyard/LogMessageWrapper.h"
#include "platform/CrashReporter.h"
#include "services/Halyard/Halyard.h"

namespace HalyardSDK {

namespace {
// Keeps a report on one line and free of double quotes: each such character is replaced by one
// other, so the length stays the same.
std::string Clean(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c == '"') c = '\'';
        if (c == '\n' || c == '\r') c = ' ';
    }
    return out;
}
} // namespace

std::unique_ptr<LogMessageWrapper> LogMessageWrapper::Initialize() {
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<LogMessageWrapper>(new LogMessageWrapper());
}

LogMessageWrapper::LogMessageWrapper() {
    listener_ = td::Log::LogMessageReceived().Add([this](td::LogLevel level, std::string_view msg) {
        // Log levels never map to Exception; that type comes only from direct calls to
        // HandleLogMessage.
        const LogType type = level == td::LogLevel::Error     ? LogType::Error
                             : level == td::LogLevel::Warning ? LogType::Warning
                                                              : LogType::Log;
        HandleLogMessage(msg, {}, type);
    });
    // Read once here: the hook sees every log line and must not read a file for each.
    debugEnable_ = Halyard::HYConfig().DebugEnable;
    td::Log::SetEnabled(debugEnable_);
}

LogMessageWrapper::~LogMessageWrapper() {
    // The listener captures this and must not outlive it.
    td::Log::LogMessageReceived().Remove(listener_);
}

void LogMessageWrapper::HandleLogMessage(std::string_view logString, std::string_view stackTrace,
                                         LogType type) {
    if (!debugEnable_) return;
    if (type != LogType::Error && type != LogType::Exception) return;
    if (type == LogType::Exception) {
        // Only an exception's report carries the trace, so only then is it taken.
        const std::string trace =
            stackTrace.empty() ? CrashReporter::CurrentStackTrace(2) : std::string(stackTrace);
        lastReport_ = "Crashed! See the log: " + Clean(trace);
    } else {
        lastReport_ = "Error! See the log: " + Clean(logString);
    }
    ++reports_;
}

} // namespace HalyardSDK
