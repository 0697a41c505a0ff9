/*
 * Lets service tests check what was logged and which analytics events were sent. The recorder
 * listens from construction to destruction, so it has to exist before the code under test logs.
 */
#pragma once
// Shared helpers of the service tests: a log recorder and the analytics ids sent.
#include "engine/core/Log.h"
#include "platform/Analytics.h"
#include <string>
#include <vector>

struct LogRecorder {
    std::vector<std::string> lines;
    td::ListenerId id = 0;
    LogRecorder() {
        id = td::Log::LogMessageReceived().Add(
            [this](td::LogLevel, std::string_view msg) { lines.emplace_back(msg); });
    }
    // The listener captures this, so it must be removed before the recorder's memory goes.
    ~LogRecorder() { td::Log::LogMessageReceived().Remove(id); }
    int Count(const std::string& exact) const {
        int n = 0;
        for (const auto& l : lines)
            n += l == exact;
        return n;
    }
    int CountContaining(const std::string& part) const {
        int n = 0;
        for (const auto& l : lines)
            n += l.find(part) != std::string::npos;
        return n;
    }
};

inline std::vector<std::string> AnalyticsIds() {
    std::vector<std::string> ids;
    for (const auto& e : HalyardSDK::Analytics::Recorded())
        ids.push_back(e.id);
    return ids;
}
