/*
 * Turns finished runs into replay files, keeps the best of each mode and level with its ghost
 * track, and checks a replay by playing it again in a private headless engine. Recording goes
 * through g_keeper and the shared RunTape: StartReplayRecording resets both, each scene end saves
 * a run, and FinishReplayRecording saves the last one and stops the tape. Verification uses that
 * same tape for playback and swaps the process-wide store and random seed, so it cannot overlap
 * with recording. The file helpers in between serve the saving, the replays list and the ghost
 * loading.
 */
#include "scenes/Replays.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundBank.h"
#include "engine/content/Assets.h"
#include "engine/core/BitCast.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/HeadlessDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "progress/CarUserDataManager.h"
#include "scenes/GameScenes.h"
#include "scenes/GameTables.h"
#include "services/ServicesHost.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>

namespace fs = std::filesystem;

namespace {

constexpr char kGhostMagic[4] = {'T', 'D', 'G', 'H'};

struct Keeper {
    ReplayRecording where;
    bool on = false;
    std::uint32_t runs = 0;
    // Starts below zero so that a first run with a score of 0 still becomes the session's best.
    int bestScore = -1;
    std::string bestPath;
};
Keeper g_keeper;

// Writes the lowest byte first whatever the machine's own order is: 0x01020304 becomes 04 03 02
// 01. GetU32 reads it back the same way.
void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Does not check the range: the caller must know that four bytes exist from `at` on. DecodeGhost
// checks the size before its first call.
std::uint32_t GetU32(std::span<const std::uint8_t> b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
    return v;
}

// A missing, unreadable or damaged file all give false, which SaveEndedRun takes as no kept best,
// so the new run replaces it. The build is not compared here; LoadGhost does that itself.
bool ReadKept(const std::string& path, replay::ReplayFile& out) {
    std::vector<std::uint8_t> bytes;
    std::string reason;
    if (!fs::exists(path) || !replay::ReadFileBytes(path, bytes, reason)) return false;
    return replay::Decode(bytes, out).ok();
}

void Write(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::string reason;
    // A failed write is only logged, so a full disk does not stop the game.
    if (!replay::WriteFileAtomically(path, bytes, reason)) td::Log::Error("Replays: " + reason);
}

// The run of the scene that ends, written where it belongs.
void SaveEndedRun() {
    RunTape& tape = RunTape::Shared();
    // False means the scene has no run to save, and then no run number is used up.
    if (!tape.SceneEnding()) return;
    replay::ReplayFile file = tape.File();
    // Set before encoding, because the number is stored in the file as well as in its name. The
    // first run of a session is 1, so its file name starts with run-0001.
    file.header.runNumber = ++g_keeper.runs;
    const std::vector<std::uint8_t> bytes = replay::Encode(file);
    const replay::ReplayHeader& h = file.header;
    std::string written;
    if (!g_keeper.where.recordDir.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "run-%04u%s", h.runNumber, replay::kExtension);
        written = (fs::path(g_keeper.where.recordDir) / name).string();
        Write(written, bytes);
    }
    if (!g_keeper.where.dataDir.empty()) {
        const std::string kept = KeptReplayPath(g_keeper.where.dataDir, h.mode, h.level);
        replay::ReplayFile old;
        // ReplayBeats is only asked when the old file was read, so it never compares with an empty
        // header. A tie leaves the kept files alone.
        if (!ReadKept(kept, old) || ReplayBeats(h, old.header)) {
            Write(kept, bytes);
            // Written together with the replay, so that the ghost beside a kept run shows that
            // same run.
            Write(GhostPathFor(kept), EncodeGhost({tape.Poses(), tape.RunStartTick(), h.finishSeconds}));
        }
    }
    // Of equal scores the earlier run stays. Without a record folder `written` is empty, and the
    // session has no best path even when a kept best was saved.
    if (!written.empty() && h.claimedScore > g_keeper.bestScore) {
        g_keeper.bestScore = h.claimedScore;
        g_keeper.bestPath = written;
    }
}

} // namespace

// ---------------------------------------------------------------- files

std::string KeptReplayPath(const std::string& dataDir, replay::Mode mode, int level) {
    char name[32];
    if (mode == replay::Mode::Level)
        std::snprintf(name, sizeof name, "level-%02d%s", level + 1, replay::kExtension);
    else
        std::snprintf(name, sizeof name, "endless%s", replay::kExtension);
    return (fs::path(dataDir) / "replays" / name).string();
}

std::string GhostPathFor(const std::string& replayPath) {
    fs::path p(replayPath);
    p.replace_extension(".ghost");
    return p.string();
}

// Returns at the first difference, so a later rule counts only between equals. Passed with 2 stars
// in 50 s beats a failed run of any score, and at equal stars 41.2 s beats 43.0 s. Times are
// compared only when both runs passed; otherwise, and for equal times, the score decides. A full
// tie is false, so the kept run stays. Endless runs compare by score alone.
bool ReplayBeats(const replay::ReplayHeader& run, const replay::ReplayHeader& kept) {
    if (run.mode == replay::Mode::Level) {
        if (run.levelPassed != kept.levelPassed) return run.levelPassed;
        if (run.stars != kept.stars) return run.stars > kept.stars;
        if (run.levelPassed && run.finishSeconds != kept.finishSeconds)
            return run.finishSeconds < kept.finishSeconds;
    }
    return run.claimedScore > kept.claimedScore;
}

// Layout: the 4 magic bytes, the pose count at 4, the start tick at 8, the finish time at 12, 12
// bytes per pose from 16, then a checksum. That is 20 + 12n bytes, 1220 for 100 poses. DecodeGhost
// relies on the same offsets, so change both together.
std::vector<std::uint8_t> EncodeGhost(const GhostTrack& ghost) {
    const std::vector<CarPose>& poses = ghost.poses;
    std::vector<std::uint8_t> b;
    b.reserve(20 + poses.size() * 12);
    for (char c : kGhostMagic)
        b.push_back(static_cast<std::uint8_t>(c));
    PutU32(b, static_cast<std::uint32_t>(poses.size()));
    PutU32(b, ghost.startTick);
    // Floats are stored as their bit patterns, so they come back exactly as they were.
    PutU32(b, td::BitCast<std::uint32_t>(ghost.finishSeconds));
    for (const CarPose& p : poses) {
        PutU32(b, td::BitCast<std::uint32_t>(p.x));
        PutU32(b, td::BitCast<std::uint32_t>(p.y));
        PutU32(b, td::BitCast<std::uint32_t>(p.angle));
    }
    // The checksum is computed before its own bytes are appended, so it covers everything in front
    // of it.
    PutU32(b, replay::Crc32(b));
    return b;
}

bool DecodeGhost(std::span<const std::uint8_t> b, GhostTrack& ghost) {
    // Cleared first, so a refused file leaves an empty track rather than the caller's old one.
    ghost = {};
    if (b.size() < 20 || !std::equal(std::begin(kGhostMagic), std::end(kGhostMagic), b.begin())) return false;
    const std::uint32_t n = GetU32(b, 4);
    // The count comes from the file, so it is bounded first and must then match the file size
    // exactly. Only after that may it size the vector and drive the reads below. A count of 0
    // passes; LoadGhost refuses the empty track.
    if (n > replay::kMaxFrames || b.size() != 20 + static_cast<std::size_t>(n) * 12) return false;
    if (GetU32(b, b.size() - 4) != replay::Crc32(b.first(b.size() - 4))) return false;
    ghost.startTick = GetU32(b, 8);
    ghost.finishSeconds = td::BitCast<float>(GetU32(b, 12));
    ghost.poses.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::size_t at = 16 + static_cast<std::size_t>(i) * 12;
        ghost.poses[i] = {td::BitCast<float>(GetU32(b, at)), td::BitCast<float>(GetU32(b, at + 4)),
                          td::BitCast<float>(GetU32(b, at + 8))};
    }
    return true;
}

bool LoadGhost(const std::string& dataDir, replay::Mode mode, int level, replay::ReplayFile& run,
               GhostTrack& ghost) {
    if (dataDir.empty()) return false;
    const std::string path = KeptReplayPath(dataDir, mode, level);
    std::vector<std::uint8_t> bytes;
    std::string reason;
    // `run` may already be filled when this returns false, so callers should use both outputs only
    // on true.
    if (!ReadKept(path, run) || run.header.build != replay::BuildKey()) return false;
    if (!replay::ReadFileBytes(GhostPathFor(path), bytes, reason) || !DecodeGhost(bytes, ghost)) return false;
    return !ghost.poses.empty();
}

std::vector<KeptReplay> ListKeptReplays(const std::string& dataDir) {
    std::vector<KeptReplay> out;
    std::error_code ec;
    const fs::path dir = fs::path(dataDir) / "replays";
    // The overload with an error code turns a missing folder into an empty list instead of an
    // exception, as before the first kept run.
    if (dataDir.empty() || !fs::is_directory(dir, ec)) return out;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        // Leaves out the ghost files that lie in the same folder.
        if (entry.path().extension() != replay::kExtension) continue;
        replay::ReplayFile f;
        if (ReadKept(entry.path().string(), f)) out.push_back({entry.path().string(), f.header});
    }
    // Endless first, then the levels in order.
    std::sort(out.begin(), out.end(), [](const KeptReplay& a, const KeptReplay& b) {
        // The order of the modes comes from the values of the Mode enum, so reordering that enum
        // would reorder the list.
        return std::pair(a.header.mode, a.header.level) < std::pair(b.header.mode, b.header.level);
    });
    return out;
}

// ---------------------------------------------------------------- recording

void StartReplayRecording(const ReplayRecording& where) {
    // A fresh session: run numbers start at 1 again and the earlier best path is forgotten.
    g_keeper = {};
    g_keeper.where = where;
    g_keeper.on = true;
    RunTape::Shared().StartRecording();
}

void ReplaySceneEnding() {
    // Without this guard a scene ending in a process that records nothing would still go through
    // the saving.
    if (g_keeper.on) SaveEndedRun();
}

void FinishReplayRecording() {
    if (!g_keeper.on) return;
    // The run is saved before the tape stops, since saving reads it. Clearing `on` afterwards
    // makes a second call do nothing.
    SaveEndedRun();
    g_keeper.on = false;
    RunTape::Shared().Stop();
}

std::string SessionBestReplayPath() {
    return g_keeper.bestPath;
}

// ---------------------------------------------------------------- verification

namespace {

// Held for a whole verification. It also guards the plain static flags in SharedContent, so call
// that function only under this lock.
std::mutex g_verifyLock;

GameContent* SharedContent(std::string& problem) {
    static GameContent content;
    static bool loaded = false, ok = false;
    if (!loaded) {
        // Set before the attempt, so the outcome stands for the whole process: a failed load is
        // not tried again.
        loaded = true;
        ok = content.Load();
        if (!ok && !content.errors.empty()) problem = content.errors.front();
    }
    return ok ? &content : nullptr;
}

// Takes the verdict by value and returns the changed copy, so fields already filled, such as the
// build and the claimed score, survive the refusal.
ReplayVerdict Unreadable(const replay::ReadResult& r, ReplayVerdict v) {
    v.readable = false;
    v.reason = r.reason;
    v.reasonCode = replay::ReadErrorName(r.error);
    return v;
}

} // namespace

void PrepareReplayStore(td::Prefs& store, const replay::ReplayHeader& h) {
    for (const replay::StoredSetting& s : h.settings)
        store.SetInt(s.key, s.value);
    store.SetFloat(VexUserDataManager::HighScoreKey, h.bestAtStart);
}

ReplayVerdict VerifyReplay(std::span<const std::uint8_t> bytes) {
    return VerifyReplay(bytes, {});
}

ReplayVerdict VerifyReplay(std::span<const std::uint8_t> bytes,
                           const std::function<void(td::PhysicsWorld&)>& afterTick) {
    std::lock_guard<std::mutex> lock(g_verifyLock);
    ReplayVerdict v;
    replay::ReplayFile file;
    replay::ReadResult read = replay::Decode(bytes, file);
    if (!read.ok()) return Unreadable(read, v);
    const replay::ReplayHeader& h = file.header;
    v.build = replay::BuildKeyText(h.build);
    v.claimedScore = h.claimedScore;
    v.frames = h.frames;
    v.seconds = h.frames * replay::kTickSeconds;
    v.mode = h.mode == replay::Mode::Level ? "level" : "endless";
    v.levelIndex = h.mode == replay::Mode::Level ? h.level : 0;
    // The claims are copied above this test, so a replay from another build still reports its
    // build, length and claimed score.
    if (h.build != replay::BuildKey()) {
        read.error = replay::ReadError::OtherBuild;
        read.reason = "recorded by another build of the game (build " + v.build + ", this is " +
                      replay::BuildKeyText(replay::BuildKey()) + ")";
        return Unreadable(read, v);
    }
    v.readable = true;

    std::string problem;
    GameContent* content = SharedContent(problem);
    if (!content) {
        v.readable = false;
        v.reasonCode = "no-content";
        v.reason = "the game data cannot be read: " + problem;
        return v;
    }
    // The level index comes from the file and is checked against the loaded levels before it is
    // used as the start level.
    if (h.mode == replay::Mode::Level && h.level >= static_cast<int>(content->levels.size())) {
        v.readable = false;
        v.reasonCode = "malformed";
        v.reason =
            "the replay plays level " + std::to_string(h.level + 1) + ", which this game does not have";
        return v;
    }

    // The store below is destroyed when this function returns, so the caller's store, or null if
    // there was none, is put back once the simulation is gone.
    td::Prefs* before = td::Prefs::HasCurrent() ? &td::Prefs::Current() : nullptr;
    std::unique_ptr<td::Prefs> store = td::Prefs::InMemory();
    PrepareReplayStore(*store, h);
    td::Prefs::SetCurrent(store.get());
    // The store and the seed are in place before any scene is built, so the run starts from the
    // same choices and the same random sequence as the recorded one.
    td::Random::InitState(h.seed);
    RegisterGameTables();
    int score = 0;
    RunTape& tape = RunTape::Shared();
    {
        // Everything in this block is destroyed in reverse order at its end: the UI and the
        // renderer before the device they draw to, the systems before the engine, and all of it
        // before the store is swapped back. Keep the declaration order.
        ServicesHost services;
        std::string error;
        services.Configure({}, error);
        td::Engine engine;
        td::PhysicsWorld physics(&engine);
        td::InputSystem input;
        engine.AddSystem(&input);
        td::AudioSystem audio({.backend = td::AudioBackend::Null, .muted = true});
        engine.AddSystem(&audio);
        td::SoundBank::SetTimingOnly(true);
        td::SoundBank::Shared().Preload(audio);
        std::unique_ptr<td::RenderDevice> device = td::HeadlessDevice::Create(540, 960);
        services.Start(true, h.seed);
        td::RenderSystem render(&engine, device.get());
        render.SetDrawing(false);
        td::UiSystem ui(engine);
        ui.SetInput(&input);
        ui.AttachTo(render);
        GameOptions options;
        options.content = content;
        options.post = &render.Post();
        // -1 selects endless mode; a level run passes its index.
        options.startLevel = h.mode == replay::Mode::Level ? h.level : -1;
        RegisterGameScenes(engine, options);
        // Playback is armed before the start scene is loaded, so the scene's first tick already
        // finds the tape playing.
        tape.StartPlaying(file);
        LoadStartScene(engine, kLoaderScene);
        // The content scene is built in the first tick; a few spare ticks cover a file whose scene
        // never came up.
        const long long limit = static_cast<long long>(h.frames) + 120;
        for (long long i = 0; i < limit && !tape.PlaybackDone(); ++i) {
            // The step is constant and independent of real time. A file of 3000 frames gets at
            // most 3120 ticks, so the loop ends even if playback does not.
            engine.Tick(static_cast<float>(replay::kTickSeconds));
            if (afterTick) afterTick(physics);
        }
        // The score is read while the engine and its scene still exist. Without a game manager it
        // stays 0.
        if (GameManager* gm = GameManager::Instance()) score = gm->Score();
        const replay::ReplayHeader& reached = tape.PlayedLevelEnd();
        v.levelPassed = reached.levelPassed;
        v.stars = reached.stars;
        v.finishSeconds = reached.finishSeconds;
        v.drifts = tape.Drifts();
        v.perfectDrifts = tape.PerfectDrifts();
        const bool done = tape.PlaybackDone();
        tape.Stop();
        if (!done) {
            v.reasonCode = "diverged";
            v.reason = "the run's scene did not play to its end";
        }
    }
    td::Prefs::SetCurrent(before);
    v.score = score;
    v.level = h.mode == replay::Mode::Level;
    // The finish time must match bit for bit, not within a tolerance, so a simulation that is off
    // in the last digit is refused. Endless runs have no level result and agree by default.
    const bool levelAgrees = !v.level || (v.levelPassed == h.levelPassed && v.stars == h.stars &&
                                          td::BitCast<std::uint32_t>(v.finishSeconds) ==
                                              td::BitCast<std::uint32_t>(h.finishSeconds));
    v.valid = v.reasonCode.empty() && score == h.claimedScore && levelAgrees;
    // The first cause wins: an earlier "diverged" is kept, and a wrong score is reported as
    // "score" even if the level result differs too.
    if (v.reasonCode.empty() && score == h.claimedScore && !levelAgrees) {
        v.reasonCode = "level-result";
        v.reason = "the re-simulated level result is not the claimed one (tampered or diverged)";
    } else if (v.reasonCode.empty() && !v.valid) {
        v.reasonCode = "score";
        v.reason = "the re-simulated score " + std::to_string(score) + " is not the claimed " +
                   std::to_string(h.claimedScore) + " (tampered or diverged)";
    }
    return v;
}

std::string VerdictJson(const ReplayVerdict& v) {
    std::string reason;
    for (char c : v.reason) {
        // Quotes and backslashes are escaped and control characters dropped, so the text stays a
        // valid JSON string.
        if (c == '"' || c == '\\') reason += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        reason += c;
    }
    char buf[512];
    std::snprintf(
        buf, sizeof buf,
        "{\"valid\": %s, \"score\": %d, \"claimed_score\": %d, \"seconds\": %.3f, \"frames\": %lld, "
        "\"drifts\": %d, \"perfect_drifts\": %d, \"build\": \"%s\", \"reason\": \"",
        v.valid ? "true" : "false", v.score, v.claimedScore, v.seconds, v.frames, v.drifts, v.perfectDrifts,
        v.build.c_str());
    // The reason is joined outside the fixed buffer, so a long one is not cut at 512 bytes.
    std::string out = std::string(buf) + reason + "\", \"reason_code\": \"" + v.reasonCode +
                      "\", \"mode\": \"" + v.mode + "\", \"level\": " + std::to_string(v.levelIndex);
    if (v.level) {
        std::snprintf(buf, sizeof buf, ", \"level_passed\": %s, \"stars\": %d, \"finish_seconds\": %.3f",
                      v.levelPassed ? "true" : "false", v.stars, static_cast<double>(v.finishSeconds));
        out += buf;
    }
    return out + "}";
}

int VerdictExitCode(const ReplayVerdict& v) {
    // Tested first, because an unreadable file also has `valid` false and would otherwise give 3.
    // A run that diverged was readable and gives 3.
    if (!v.readable) return 2;
    return v.valid ? 0 : 3;
}
