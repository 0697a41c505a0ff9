#pragma once
// Replays of the game: every run recorded, the best kept, any file checked by re-simulating it.
//
// ---- For a server (or any program linking the game's library) ----
//
//   #include "scenes/Replays.h"
//   std::vector<std::uint8_t> bytes = ...;            // a replay file as uploaded
//   ReplayVerdict v = VerifyReplay(bytes);             // re-simulates the run headless
//   std::string json = VerdictJson(v);                 // what `tetherdrift --verify FILE` prints
//   int code = VerdictExitCode(v);                     // 0 valid, 3 refused, 2 unreadable
//
// VerifyReplay needs no window, no sound device and no save: it builds the game's scenes in a
// private engine with an in-memory store, plays the file's presses into them at full speed and
// compares the score reached with the score the file claims. It reads the game's content from the
// assets folder once per process (td::SetAssetsDirOverride moves it).
//
// Threads: the game's engine is one per process (the current engine, the random sequence, the
// clock, the store and the managers are process-wide), so calls are serialised by a lock: several
// threads may call VerifyReplay, one simulation runs at a time. It must not be called while the
// process runs the game itself. To verify in parallel, run one process per file:
// `tetherdrift --verify FILE` prints the same JSON object and exits with the same code.
//
// ---- For the game ----
//
// The program starts recording (StartReplayRecording); each content scene then records its run,
// and when the scene ends a started run is written: to the record folder (one file per run, by run
// number) and, when it beats the one kept, as the best of endless mode or of its level in the data
// folder's replays/ (each with its ghost track).
#include "common/Replay.h"
#include "game/RunTape.h"
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

struct ReplayVerdict {
    bool readable = false; // the file could be read (else `reason` says why, exit 2)
    bool valid = false;    // the simulated score (and a level's result) is the claimed one (exit 0; else 3)
    int score = 0;         // reached by the re-simulation
    int claimedScore = 0;  // what the file says
    double seconds = 0;    // the run's length in game ticks, as seconds
    long long frames = 0;  // ticks the file covers
    int drifts = 0;        // counted by the re-simulation
    int perfectDrifts = 0;
    std::string build; // the file's build key (16 hex digits)
    // "endless" or "level", and the level's index (as --level takes it; 0 in endless mode).
    std::string mode = "endless";
    int levelIndex = 0;
    // Level mode: the result the re-simulation reached; a valid level run reaches the claimed one.
    bool level = false;
    bool levelPassed = false;
    int stars = 0;
    float finishSeconds = 0;
    std::string reason;     // empty when valid: cut, checksum, version, build, "the score ... differs"
    std::string reasonCode; // "", "not-a-replay", "version", "cut", "checksum", "malformed", "build",
                            // "score", "no-content"
};

ReplayVerdict VerifyReplay(std::span<const std::uint8_t> bytes);
// The same, calling `afterTick` with the simulation's physics world after every tick it plays
// (from the first, in which the run's scene is built), so a caller can follow the run's motion.
namespace td {
class PhysicsWorld;
}
ReplayVerdict VerifyReplay(std::span<const std::uint8_t> bytes,
                           const std::function<void(td::PhysicsWorld&)>& afterTick);
std::string VerdictJson(const ReplayVerdict& v);
int VerdictExitCode(const ReplayVerdict& v);

// ---- recording in the game ----
struct ReplayRecording {
    std::string dataDir;   // the save folder: replays/ keeps the bests there
    std::string recordDir; // --record-dir: every run of the session; empty: none
};
void StartReplayRecording(const ReplayRecording& where);
// A content scene ends (the game's scenes call it): its run is written.
void ReplaySceneEnding();
// Ends the run of the scene still loaded (the end of the session) and writes it.
void FinishReplayRecording();
// The file of this session's best run in the record folder; empty without one or before a run.
std::string SessionBestReplayPath();

// Puts the stored choices a replay's run started from into a (fresh, in-memory) store.
namespace td {
class Prefs;
}
void PrepareReplayStore(td::Prefs& store, const replay::ReplayHeader& header);

// ---- the kept bests ----
// replays/endless.tdr, replays/level-07.tdr (level index 6, shown as level 7).
std::string KeptReplayPath(const std::string& dataDir, replay::Mode mode, int level);
std::string GhostPathFor(const std::string& replayPath);
// Whether a run with these claims beats the one kept (levels: passed, then stars, then time).
bool ReplayBeats(const replay::ReplayHeader& run, const replay::ReplayHeader& kept);

// A ghost track: the car's pose at every tick of a run's scene, the tick its run started and,
// in a level, its time at the finish. Kept next to the replay (replays/endless.ghost).
struct GhostTrack {
    std::vector<CarPose> poses;
    std::uint32_t startTick = 0;
    float finishSeconds = 0;
};
std::vector<std::uint8_t> EncodeGhost(const GhostTrack& ghost);
bool DecodeGhost(std::span<const std::uint8_t> bytes, GhostTrack& ghost);
// The kept best of that mode and level with its ghost, when both read and the replay is of this build.
bool LoadGhost(const std::string& dataDir, replay::Mode mode, int level, replay::ReplayFile& run,
               GhostTrack& ghost);

// The data folder's bests, for the replays list: one entry per kept file that reads.
struct KeptReplay {
    std::string path;
    replay::ReplayHeader header;
};
std::vector<KeptReplay> ListKeptReplays(const std::string& dataDir);
