/*
 * Sends analytics events for the app's opening, its first start and the length of the run. Start
 * stores the local time as text in the preferences, and OnApplicationQuit parses it back and sends
 * the seconds since. FormatLocal and ParseLocal must therefore keep the same layout.
 */
#include "services/InitStatistic.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "platform/Analytics.h"
#include <algorithm>
#include <cstdio>
#include <ctime>

using HalyardSDK::Analytics;

std::string InitStatistic::FormatLocal(td::FileTime t) {
    // The fraction of a second is lost here: a start at 10.9 s is stored as 10, so quitting at
    // 12.0 s reports 2.
    const std::time_t secs =
        static_cast<std::time_t>((t - td::kFileTimeUnixEpoch) / td::kFileTimeTicksPerSecond);
    std::tm tm{};
    localtime_r(&secs, &tm);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

bool InitStatistic::ParseLocal(const std::string& text, td::FileTime& out) {
    std::tm tm{};
    int consumed = 0;
    // %n is not counted in the result, so the length needs its own check: a good text with one
    // letter added still yields six fields, but consumed is 19 and the size 20.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &consumed) != 6 ||
        static_cast<std::size_t>(consumed) != text.size())
        return false;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // Lets mktime decide whether daylight saving applies; the 0 left by the initializer would
    // shift summer times by an hour.
    tm.tm_isdst = -1;
    const std::time_t secs = std::mktime(&tm);
    if (secs == static_cast<std::time_t>(-1)) return false;
    out = td::kFileTimeUnixEpoch + static_cast<td::FileTime>(secs) * td::kFileTimeTicksPerSecond;
    return true;
}

void InitStatistic::Start() {
    td::Prefs& store = td::Prefs::Current();
    td::Log::Info("statistic App Open");
    Analytics::DesignEvent(APP_OPEN);
    store.SetString(KEY_APP_START_DATE, FormatLocal(td::FileTimeNow()));
    // The flag is stored after the event, so later starts with the same preferences do not send it
    // again.
    if (store.GetInt(KEY_APP_NEW_INSTALL, 0) == 0) {
        td::Log::Info("statistic App NewInstall");
        Analytics::DesignEvent(NEW_INSTALL);
        store.SetInt(KEY_APP_NEW_INSTALL, 1);
    }
}

void InitStatistic::OnApplicationQuit() {
    if (quitReported_) return;
    // Set ahead of the early returns, so a missing or unreadable start time is not tried again on
    // a second call.
    quitReported_ = true;
    const std::string text = td::Prefs::Current().GetString(KEY_APP_START_DATE, "");
    if (text.empty()) return;
    td::FileTime start = 0;
    if (!ParseLocal(text, start)) {
        td::Log::Warning("statistic: \"" + std::string(KEY_APP_START_DATE) + "\" holds \"" + text +
                         "\", not a date; no use time sent");
        return;
    }
    // Whole seconds, fraction dropped; a clock set back since the start counts as no time.
    const long long seconds =
        std::max<long long>(0, (td::FileTimeNow() - start) / td::kFileTimeTicksPerSecond);
    Analytics::DesignEvent(USE_TIME, static_cast<float>(seconds));
}
