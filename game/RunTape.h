#pragma once
// The tape of the run in progress: what a replay file needs, taken as the run goes, or played
// back into the game in place of the player.
//
// Recording: when a content scene is built the tape notes the state the run starts from (the
// random sequence, the clock, the player's choices that shape play); then, once per tick, the
// input manager hands it the touch as the game read it, and the game notes a continue granted
// and the pause screen. At the scene's end the tape holds a whole replay.
//
// Playing: the tape is loaded with a replay before the scene is built; the build puts the random
// sequence and the clock back as they were, the input manager takes its readings from the tape,
// and a continue is granted at the tick it was in the run. The player's own touches are ignored.
//
// Ticks are counted by the input manager's updates since the scene was built, the same way in both.
// Nothing here allocates once a run is going: the buffers are reserved for long runs up front.
#include "common/Replay.h"
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace td {
struct Vec2;
}

// One pose of the player's car per tick, for the ghost.
struct CarPose {
    float x = 0, y = 0, angle = 0;
    bool operator==(const CarPose&) const = default;
};

class RunTape {
public:
    enum class State { Off, Recording, Playing };

    static RunTape& Shared();

    // ---- set up by the program ----
    void StartRecording();
    // Plays `file` in the next content scene built; recording stops.
    void StartPlaying(const replay::ReplayFile& file);
    void Stop();
    // Who records: asked at the end of each recorded run, so a sign-in that answers during the
    // session counts from the next run on (the game server's player id; empty when not signed in).
    void SetRecordingPlayer(std::function<std::string()> source) { playerSource_ = std::move(source); }
    State Mode() const { return state_; }
    bool Playing() const { return state_ == State::Playing; }
    bool Recording() const { return state_ == State::Recording; }

    // ---- the scene and the game call these ----
    // A content scene is being built (before any of its objects): a recording starts its header;
    // a playback puts back the run's starting state (the first build only).
    void SceneBuilding(std::uint32_t runNumber);
    // Once per tick, from the input manager, with the readings it made; a playback replaces them.
    // Ticks are counted (for the ghost) also when the tape neither records nor plays.
    void Tick(bool& touching, bool& down);
    // The scene's start screen goes away by itself (RETRY drove straight into this run).
    void NoteStartsAtOnce(bool atOnce);
    void NoteContinue();
    void NotePause(bool paused);
    void NotePerfect();
    void NoteLevelEnd(bool passed, int stars, float seconds);
    // The end of the run's scene: the header's claims are filled in from the game manager.
    // True when a started run was recorded (then File() and Poses() hold it).
    bool SceneEnding();

    // ---- playback ----
    // True at the tick the run's continue was granted (the continue offer takes it then).
    bool ContinueDue();
    // Whether the run played back takes a continue after the crash at this tick.
    bool ContinueAhead() const;
    // Every tick of the replay has been played.
    bool PlaybackDone() const { return state_ == State::Playing && started_ && tick_ >= file_.header.frames; }
    // The recorded run's claims (the score shown on the "REPLAY" badge).
    const replay::ReplayFile& File() const { return file_; }
    const std::vector<CarPose>& Poses() const { return poses_; }
    std::uint32_t Ticks() const { return tick_; }
    // Drifts and perfect drifts the tape counted in this scene.
    int Drifts() const { return drifts_; }
    int PerfectDrifts() const { return perfects_; }
    bool RunStarted() const { return runStarted_; }
    // A playback's level result as the re-simulation reached it (levelPassed, stars, finishSeconds).
    const replay::ReplayHeader& PlayedLevelEnd() const { return played_; }
    // The tick at which the run of this scene started (its start tap took effect).
    std::uint32_t RunStartTick() const { return runStartTick_; }

    // The stored "GHOST" setting: 1 when the best run's ghost drives along.
    static constexpr const char* kGhostSettingKey = "GhostOn";

private:
    std::uint32_t CurrentTick() const;
    void Add(replay::EventKind kind, std::uint32_t tick);

    State state_ = State::Off;
    replay::ReplayFile file_;
    std::vector<CarPose> poses_;
    bool started_ = false; // a scene has been built since the tape was set up
    bool runStarted_ = false;
    std::uint32_t runStartTick_ = 0;
    std::uint32_t tick_ = 0;
    long long lastTickFrame_ = -1;
    bool touching_ = false;
    bool roped_ = false;
    int drifts_ = 0, perfects_ = 0;
    std::function<std::string()> playerSource_;
    // Playback.
    replay::ReplayHeader played_;
    std::size_t cursor_ = 0;
    float scaleBeforePause_ = 1;
};
