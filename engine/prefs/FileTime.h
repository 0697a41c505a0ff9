#pragma once
// Points in time as the preferences store keeps them: a signed 64-bit count of
// 100-nanosecond intervals since 1601-01-01 00:00 UTC, stored as decimal text.
// "Now" can be pinned so that daily rewards and offline earnings are testable.
#include <cstdint>
#include <string>
#include <string_view>

namespace td {

class Prefs;

using FileTime = std::int64_t;

constexpr FileTime kFileTimeTicksPerSecond = 10'000'000;
// 1970-01-01 00:00 UTC as a file time.
constexpr FileTime kFileTimeUnixEpoch = 116'444'736'000'000'000;

// The current UTC instant, or the pinned one while an override is set.
FileTime FileTimeNow();

// Pins FileTimeNow() to a fixed instant until cleared; tests move it by setting it again.
void SetFileTimeOverride(FileTime now);
void ClearFileTimeOverride();
bool HasFileTimeOverride();

// Moves the system clock's reading by a fixed amount (the --clock-offset option); an
// override, when set, still wins.
void SetFileTimeOffset(FileTime offset);
FileTime FileTimeOffset();

// Pins "now" for a scope and restores the previous state (override or system clock) after.
class ScopedFileTimeOverride {
public:
    explicit ScopedFileTimeOverride(FileTime now);
    ~ScopedFileTimeOverride();
    ScopedFileTimeOverride(const ScopedFileTimeOverride&) = delete;
    ScopedFileTimeOverride& operator=(const ScopedFileTimeOverride&) = delete;

private:
    bool hadOverride_;
    FileTime previous_;
};

constexpr FileTime FileTimeFromUnixSeconds(std::int64_t seconds) {
    return kFileTimeUnixEpoch + seconds * kFileTimeTicksPerSecond;
}
// Whole seconds since 1970, rounded toward negative infinity.
std::int64_t FileTimeToUnixSeconds(FileTime t);

// "20240131T235959Z": UTC calendar time, whole seconds; used in file names.
std::string FileTimeToUtcStamp(FileTime t);

std::string FileTimeToString(FileTime t);
// Accepts exactly what FileTimeToString writes: an optional '-' and decimal digits
// that fit in 64 bits. Leaves `out` alone and answers false otherwise.
bool ParseFileTime(std::string_view text, FileTime& out);

// Whole seconds from `from` to `now`, truncated; 0 when `from` lies in the future.
std::int64_t ElapsedSeconds(FileTime from, FileTime now);

// A timestamp key: absent reads as `now`; text that does not parse (or a value of
// another type) reads as `now` and logs a warning naming the key and what was stored.
FileTime ReadTimestamp(const Prefs& prefs, std::string_view key, FileTime now);
FileTime ReadTimestamp(const Prefs& prefs, std::string_view key);
bool WriteTimestamp(Prefs& prefs, std::string_view key, FileTime t);
bool WriteTimestampNow(Prefs& prefs, std::string_view key);
// Seconds elapsed since the instant stored under `key` (0 for an absent key).
std::int64_t ElapsedSecondsSince(const Prefs& prefs, std::string_view key);

} // namespace td
