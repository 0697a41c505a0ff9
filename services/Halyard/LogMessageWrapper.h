#pragma once
// The log hook: switches the game's logger on or off as configured and turns error
// and exception messages into report texts.
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include <memory>
#include <string>
#include <string_view>

namespace HalyardSDK {

enum class LogType { Log, Warning, Error, Exception };

class LogMessageWrapper {
public:
    static std::unique_ptr<LogMessageWrapper> Initialize();
    ~LogMessageWrapper();
    LogMessageWrapper(const LogMessageWrapper&) = delete;
    LogMessageWrapper& operator=(const LogMessageWrapper&) = delete;

    void HandleLogMessage(std::string_view logString, std::string_view stackTrace, LogType type);

    // Report texts have no destination on the desktop: the last one is kept for whoever asks.
    const std::string& LastReport() const { return lastReport_; }
    int ReportCount() const { return reports_; }

private:
    LogMessageWrapper();
    td::ListenerId listener_ = 0;
    bool debugEnable_ = true;
    std::string lastReport_;
    int reports_ = 0;
};

} // namespace HalyardSDK
