#pragma once
// Small pieces of the game server's protocol that the server, its tests and the load tool share.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tdserver {

constexpr std::size_t kMaxBody = 1 << 20;       // any request body
constexpr std::size_t kMaxReplay = 256 * 1024;  // a replay file
constexpr std::size_t kMaxEventsPerBatch = 500; // events in one POST /v1/events
constexpr std::size_t kMaxNameLength = 16;

// 1 to 16 ASCII letters, digits, spaces, '-' or '_', not only spaces.
bool ValidName(std::string_view name);
// 8-4-4-4-12 hexadecimal digits.
bool ValidUuid(std::string_view id);
// Lower-case hexadecimal SHA-256 of the bytes.
std::string Sha256Hex(std::string_view bytes);
// 256 random bits from the system's generator, as 64 hexadecimal digits.
std::string RandomToken();
// A random (version 4) UUID.
std::string RandomUuid();
// A time-ordered (version 7) UUID: the Unix milliseconds first, then random bits. Ids made one
// after another sort one after another, so the server's index of ids grows at its end.
std::string TimeOrderedUuid();
// Scores for a made-up board of `count` players (benchmarks): most players score little and few
// score much, as on a real board (exponential, mean 60, at most 5000), so low scores are crowded.
std::vector<std::int64_t> MadeUpScores(std::size_t count, std::uint64_t seed = 1);

} // namespace tdserver
