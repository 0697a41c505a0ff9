#pragma once
// Replay files: a run is its inputs.
//
// A run of the game is fixed by the state it starts from and the player's presses: the game
// advances in ticks of 1/60 s whatever the display does, and the touch is read once per tick.
// A replay file holds that starting state and the presses, so re-simulating it gives the run
// again, to the tick and to the point. What is here is the file alone: its layout, reading
// and writing, and the build key. Nothing of it needs a window, an engine or a scene; it is
// pure functions over bytes and may be called from any thread.
//
// Playing a file back (the game's `--replay`) and checking it (`--verify`) live higher up:
// scenes/ReplayVerify.h.
//
// Layout (integers little-endian; "varint" = unsigned LEB128, "zigzag" = signed varint):
//
//   offset 0   "TDRP"                      magic
//          4   u8    format version        kFormatVersion; a newer one is refused as such
//          5   u32   total file length     a shorter file was cut
//          9   u64   build key             BuildKey() of the program that recorded it
//         17   varint header length, then the header fields (ReplayHeader, in declaration order)
//              varint event count, then per event varint((tick delta << 3) | kind)
//     end - 4  u32   CRC-32 (IEEE) of every byte before it
//
// Ten minutes of play take a few kilobytes: one to three bytes per press or release.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace replay {

constexpr std::uint8_t kFormatVersion = 1;
constexpr char kMagic[4] = {'T', 'D', 'R', 'P'};
// The file name ending the game gives its replays.
constexpr const char* kExtension = ".tdr";
// One tick of the game, in seconds.
constexpr double kTickSeconds = 1.0 / 60.0;
// The longest run a file may describe (12 hours of ticks) and the most events it may carry.
constexpr std::uint32_t kMaxFrames = 12u * 3600u * 60u;
constexpr std::uint32_t kMaxEvents = 1u << 22;

// A key of the game's code and of the content that affects play (the sources of the
// simulation and the data files); two programs with the same key play a replay alike.
std::uint64_t BuildKey();
// The key as 16 lowercase hexadecimal digits.
std::string BuildKeyText(std::uint64_t key);

enum class Mode : std::uint8_t { Endless = 0, Level = 1 };

// What the player did at a tick. Touch and Press start a touch (Press also reads as a touch that
// began this tick); DownAgain is another finger going down while one is held.
enum class EventKind : std::uint8_t {
    Touch = 0,
    Press = 1,
    Release = 2,
    DownAgain = 3,
    Continue = 4, // the continue after a crash was granted
    Pause = 5,    // the pause screen stopped time
    Resume = 6,   // and let it go on
};
constexpr std::uint8_t kEventKinds = 7;

struct Event {
    std::uint32_t tick = 0; // counted from the first tick of the run's scene
    EventKind kind = EventKind::Press;
    bool operator==(const Event&) const = default;
};

// The engine's clock when the run's scene was built, bit for bit.
struct Clock {
    double time = 0, unscaledTime = 0, fixedTime = 0;
    float deltaTime = 0, unscaledDeltaTime = 0, fixedDeltaTime = 0, timeScale = 1, maximumDeltaTime = 0;
    float accumulator = 0, frameDelta = 0;
    std::int64_t frameCount = 0;
    std::int32_t maxStepsPerFrame = 0;
    bool inFixedStep = false;
    bool operator==(const Clock&) const = default;
};

// A stored value the run read at its start (the player's choices that shape play).
struct StoredSetting {
    std::string key;
    std::int32_t value = 0;
    bool operator==(const StoredSetting&) const = default;
};

struct ReplayHeader {
    std::uint64_t build = 0;
    Mode mode = Mode::Endless;
    std::int32_t level = -1;               // the level's index in the level list; -1 in endless mode
    std::int32_t car = 0;                  // catalogue index of the car driven
    std::int32_t road = 0;                 // catalogue index of the road skin
    float bestAtStart = 0;                 // the best endless score when the run began
    std::int64_t recordedAt = 0;           // file time (100 ns since 1601) of the run's end
    std::uint32_t runNumber = 0;           // the run's number in its session, from 1
    std::uint64_t seed = 0;                // the session's seed (the decoration streams follow it)
    std::array<std::uint32_t, 4> random{}; // the game's random sequence when its scene was built
    Clock clock;
    std::vector<StoredSetting> settings; // upgrade levels, tutorial counters
    // What the recording game saw.
    std::int32_t claimedScore = 0;
    std::uint32_t frames = 0; // ticks of the run's scene, from its build to its end
    std::int32_t drifts = 0;
    std::int32_t perfectDrifts = 0;
    std::int32_t coins = 0;
    // Level mode: whether the finish was reached, the stars, and the time at the finish (s).
    bool levelPassed = false;
    std::int32_t stars = 0;
    float finishSeconds = 0;
    // The game server's id of the player who recorded the run; empty when not signed in. Last in
    // the header and optional when read, so files written before it still read.
    std::string player;
    // The run started without a tap: RETRY on the end screen drives straight into it. After the
    // player, and optional when read like it.
    bool startsAtOnce = false;
    bool operator==(const ReplayHeader&) const = default;
};

struct ReplayFile {
    ReplayHeader header;
    std::vector<Event> events; // in tick order
    bool operator==(const ReplayFile&) const = default;
};

enum class ReadError : std::uint8_t {
    None,
    NotAReplay,   // no magic: another kind of file
    OtherVersion, // a format version this program does not read
    Cut,          // shorter than it says
    Checksum,     // the bytes do not add up
    Malformed,    // adds up but its fields make no sense
    OtherBuild,   // recorded by a build whose play differs (checked by Read with a build key)
};
// "not-a-replay", "version", "cut", "checksum", "malformed", "build" ("" for None).
const char* ReadErrorName(ReadError e);

struct ReadResult {
    ReadError error = ReadError::None;
    std::string reason; // a sentence for the player or the server's log; empty when read
    bool ok() const { return error == ReadError::None; }
};

// The file's bytes.
std::vector<std::uint8_t> Encode(const ReplayFile& file);
// Reads a file; with expectBuild nonzero a file of another build key is refused (OtherBuild),
// after every other check. `out` is complete only when the result is ok.
ReadResult Decode(std::span<const std::uint8_t> bytes, ReplayFile& out, std::uint64_t expectBuild = 0);
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// Reads a whole file from disk; false with a reason when it cannot be opened or read.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& out, std::string& reason);
// Writes through a temporary file in the same folder and a rename, so a reader sees the old file
// or the new one, never half of one; creates the folder. False with a reason.
bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string& reason);

} // namespace replay
