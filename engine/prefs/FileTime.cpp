/*
 * Supplies the current instant to the preferences code and turns instants into text, Unix seconds
 * and elapsed time. FileTimeNow takes a pinned instant if there is one, otherwise the system clock
 * plus an offset; the three globals behind that choice are shared by the setters and the scoped
 * override. The timestamp functions at the end store instants as decimal strings through Prefs and
 * treat an absent or unreadable one as now, so elapsed time then comes out as 0.
 */
#include "engine/prefs/FileTime.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include <charconv>
#include <chrono>
#include <cstdio>

namespace td {
namespace {

// A separate flag, since 0 is itself a valid instant and cannot stand for "no override".
bool g_hasOverride = false;
FileTime g_override = 0;
FileTime g_offset = 0;

// C++ division truncates toward zero, so a negative inexact quotient is lowered by one: -1 / 10
// gives 0 and becomes -1. Needs b > 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

} // namespace

FileTime FileTimeNow() {
    if (g_hasOverride) return g_override;
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, kFileTimeTicksPerSecond>>;
    // system_clock counts from the Unix epoch in UTC.
    const auto since1970 =
        std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
    return kFileTimeUnixEpoch + since1970.count() + g_offset;
}

void SetFileTimeOffset(FileTime offset) {
    g_offset = offset;
}

FileTime FileTimeOffset() {
    return g_offset;
}

void SetFileTimeOverride(FileTime now) {
    g_hasOverride = true;
    g_override = now;
}

void ClearFileTimeOverride() {
    g_hasOverride = false;
}

bool HasFileTimeOverride() {
    return g_hasOverride;
}

// The initializers run before the body, so they capture the outer state first; nested scopes
// therefore unwind to the right instant. The offset is not touched.
ScopedFileTimeOverride::ScopedFileTimeOverride(FileTime now)
    : hadOverride_(g_hasOverride), previous_(g_override) {
    SetFileTimeOverride(now);
}

ScopedFileTimeOverride::~ScopedFileTimeOverride() {
    g_hasOverride = hadOverride_;
    g_override = previous_;
}

std::int64_t FileTimeToUnixSeconds(FileTime t) {
    // Split first so that instants near either end of the range do not overflow.
    return floorDiv(t, kFileTimeTicksPerSecond) - kFileTimeUnixEpoch / kFileTimeTicksPerSecond;
}

std::string FileTimeToUtcStamp(FileTime t) {
    const std::int64_t secs = FileTimeToUnixSeconds(t);
    const std::int64_t days = floorDiv(secs, 86400);
    const std::int64_t sod = secs - days * 86400;
    // Civil date from days since 1970-01-01 (proleptic Gregorian), by 400-year eras.
    const std::int64_t z = days + 719468;
    // Years here start on March 1, which puts the leap day last. For 2024-01-31, z is 739221, era
    // 5, doe 8736, yoe 23, doy 336 and mp 10, giving day 31, month 1 and year 23 + 2000 + 1 =
    // 2024, as January and February belong to the year that began the March before.
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld%02lld%02lldT%02lld%02lld%02lldZ", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day),
                  static_cast<long long>(sod / 3600), static_cast<long long>(sod / 60 % 60),
                  static_cast<long long>(sod % 60));
    return buf;
}

std::string FileTimeToString(FileTime t) {
    return std::to_string(t);
}

bool ParseFileTime(std::string_view text, FileTime& out) {
    if (text.empty()) return false;
    FileTime v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // Trailing characters such as the x in "12x" stop the parse early and are caught by ptr !=
    // end. Parsing into v keeps out unchanged on failure.
    if (ec != std::errc() || ptr != end) return false;
    out = v;
    return true;
}

std::int64_t ElapsedSeconds(FileTime from, FileTime now) {
    if (now <= from) return 0;
    // The difference of two signed values can exceed the signed range but always fits unsigned.
    const std::uint64_t ticks = static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(from);
    return static_cast<std::int64_t>(ticks / static_cast<std::uint64_t>(kFileTimeTicksPerSecond));
}

FileTime ReadTimestamp(const Prefs& prefs, std::string_view key, FileTime now) {
    PrefValue stored;
    if (!prefs.Find(key, stored)) return now;
    FileTime t = 0;
    if (const auto* text = std::get_if<std::string>(&stored)) {
        if (ParseFileTime(*text, t)) return t;
        Log::Warning("prefs: timestamp \"" + std::string(key) + "\" holds \"" + *text +
                     "\", which is not a file time; reading it as now");
    } else {
        Log::Warning("prefs: timestamp \"" + std::string(key) + "\" is stored as " +
                     PrefTypeName(TypeOf(stored)) + " instead of string; reading it as now");
    }
    return now;
}

FileTime ReadTimestamp(const Prefs& prefs, std::string_view key) {
    return ReadTimestamp(prefs, key, FileTimeNow());
}

bool WriteTimestamp(Prefs& prefs, std::string_view key, FileTime t) {
    char buf[24];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, t);
    (void)ec; // 20 digits and a sign always fit
    return prefs.SetString(key, std::string_view(buf, static_cast<std::size_t>(ptr - buf)));
}

bool WriteTimestampNow(Prefs& prefs, std::string_view key) {
    return WriteTimestamp(prefs, key, FileTimeNow());
}

std::int64_t ElapsedSecondsSince(const Prefs& prefs, std::string_view key) {
    // The clock is read once, so an absent key yields exactly 0.
    const FileTime now = FileTimeNow();
    return ElapsedSeconds(ReadTimestamp(prefs, key, now), now);
}

} // namespace td
