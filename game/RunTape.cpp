/*
 * Captures a run as a starting state plus touch changes stamped with tick numbers, and feeds those
 * changes back during a playback. SceneBuilding resets the counters and then writes the header or
 * restores the random sequence and clock, so it has to come before the scene's first Tick. Tick
 * stamps or applies events against tick_ and advances it last, while the continue and pause notes
 * go through CurrentTick to share that numbering. SceneEnding completes the header of a recording.
 */
#include "game/RunTape.h"
#include "car/Car.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/prefs/FileTime.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameManager.h"
#include "levels/LevelFactory.h"
#include "progress/CarUserDataManager.h"
#include <algorithm>
#include <string_view>

namespace {

// Runs of up to this long record without growing a buffer; the ghost's track stops there.
constexpr std::size_t kReservedTicks = 60u * 60u * 15u;
// 16,384 events is a starting capacity, not a limit: Add keeps appending beyond it.
constexpr std::size_t kReservedEvents = 1u << 14;

// Has to list the same fields as PutClockBack; a field copied in one direction only would start a
// playback from a different clock than the run had.
replay::Clock ClockNow() {
    const td::TimeState& t = td::Time::State();
    replay::Clock c;
    c.time = t.time;
    c.unscaledTime = t.unscaledTime;
    c.fixedTime = t.fixedTime;
    c.deltaTime = t.deltaTime;
    c.unscaledDeltaTime = t.unscaledDeltaTime;
    c.fixedDeltaTime = t.fixedDeltaTime;
    c.timeScale = t.timeScale;
    c.maximumDeltaTime = t.maximumDeltaTime;
    c.accumulator = t.accumulator;
    c.frameDelta = t.frameDelta;
    c.frameCount = t.frameCount;
    c.maxStepsPerFrame = t.maxStepsPerFrame;
    c.inFixedStep = t.inFixedStep;
    return c;
}

void PutClockBack(const replay::Clock& c) {
    td::TimeState& t = td::Time::State();
    t.time = c.time;
    t.unscaledTime = c.unscaledTime;
    t.fixedTime = c.fixedTime;
    t.deltaTime = c.deltaTime;
    t.unscaledDeltaTime = c.unscaledDeltaTime;
    t.fixedDeltaTime = c.fixedDeltaTime;
    t.timeScale = c.timeScale;
    t.maximumDeltaTime = c.maximumDeltaTime;
    t.accumulator = c.accumulator;
    t.frameDelta = c.frameDelta;
    t.frameCount = c.frameCount;
    t.maxStepsPerFrame = c.maxStepsPerFrame;
    t.inFixedStep = c.inFixedStep;
}

// The stored choices that shape a run: the car, the road skin, the lesson counters and the
// upgrade levels; and the coin balance, so that a playback counts from it.
void ReadSettings(std::vector<replay::StoredSetting>& out) {
    out.clear();
    td::Prefs& store = td::Prefs::Current();
    // A key that is not in the store is left out, so an unset choice stays distinct from a stored
    // 0.
    for (const char* key : {VexUserDataManager::NewUserKey, VexUserDataManager::CurrencyKey,
                            CarUserDataManager::CarPrefsValue, CarUserDataManager::RoadPrefsValue,
                            CarUserDataManager::TutorialShownKey, CarUserDataManager::TutorialShowCounterKey})
        if (store.HasKey(key)) out.push_back({key, store.GetInt(key, 0)});
    // Upgrade keys are found by prefix instead of a fixed list. The type test comes before
    // std::get<int>, which throws when the entry holds another type.
    for (const td::PrefEntry& e : store.Entries())
        if (std::string_view(e.key).starts_with("Upgrade_") && td::TypeOf(e.value) == td::PrefType::Int)
            out.push_back({e.key, std::get<int>(e.value)});
}

} // namespace

RunTape& RunTape::Shared() {
    static RunTape tape;
    return tape;
}

void RunTape::StartRecording() {
    state_ = State::Recording;
    started_ = false;
    file_ = {};
    // Reserving has to follow the reset above, because assigning an empty file replaces the events
    // vector along with its capacity.
    file_.events.reserve(kReservedEvents);
    poses_.reserve(kReservedTicks);
}

void RunTape::StartPlaying(const replay::ReplayFile& file) {
    state_ = State::Playing;
    started_ = false;
    file_ = file;
    poses_.clear();
    poses_.reserve(std::min<std::size_t>(file.header.frames + 1u, kReservedTicks));
}

void RunTape::Stop() {
    state_ = State::Off;
}

void RunTape::SceneBuilding(std::uint32_t runNumber) {
    // These resets run in every state, so tick and drift counts start from zero even when the tape
    // is off.
    tick_ = 0;
    lastTickFrame_ = -1;
    touching_ = roped_ = runStarted_ = false;
    runStartTick_ = 0;
    drifts_ = perfects_ = 0;
    cursor_ = 0;
    played_ = {};
    poses_.clear();
    if (state_ == State::Playing) {
        if (started_) {
            // A second scene in a playback (the player left the replay): nothing more is played.
            state_ = State::Off;
            return;
        }
        started_ = true;
        td::Random::SetState(file_.header.random, file_.header.seed);
        PutClockBack(file_.header.clock);
        return;
    }
    if (state_ != State::Recording) return;
    started_ = true;
    // clear() keeps the reserved capacity, so the next run records into the same buffer.
    file_.events.clear();
    replay::ReplayHeader& h = file_.header;
    // Wipes the previous run's claims, and also startsAtOnce, so NoteStartsAtOnce counts only when
    // called after this point.
    h = {};
    h.build = replay::BuildKey();
    h.runNumber = runNumber;
    h.seed = td::Random::Seed();
    h.random = td::Random::State();
    h.clock = ClockNow();
    if (const auto* levels = CorvidGames::LevelFactory::Instance(); levels && levels->isLevelMode) {
        h.mode = replay::Mode::Level;
        h.level = levels->currentLevel;
    }
    if (CarUserDataManager* user = CarUserDataManager::Instance()) {
        h.car = user->SelectedCarIndex();
        h.road = user->SelectedRoadIndex();
        h.bestAtStart = user->HighScore();
    }
    ReadSettings(h.settings);
}

// Example: the first Tick handles tick 0 and leaves tick_ at 1. A note later in that frame gets 0;
// a note in the next frame before its Tick gets 1. The test for tick_ > 0 keeps the unsigned
// subtraction from wrapping.
std::uint32_t RunTape::CurrentTick() const {
    // Before the input manager's update of this frame the frame's tick is the next one to count.
    return lastTickFrame_ == td::Time::frameCount() && tick_ > 0 ? tick_ - 1 : tick_;
}

void RunTape::Add(replay::EventKind kind, std::uint32_t tick) {
    file_.events.push_back({tick, kind});
}

void RunTape::Tick(bool& touching, bool& down) {
    using K = replay::EventKind;
    if (state_ == State::Playing) {
        bool pressed = false;
        const std::vector<replay::Event>& events = file_.events;
        // Applies everything due up to this tick, in order. A Press at 10 and a Release at 25 give
        // touching on ticks 10 to 24 and down on tick 10 alone, since pressed starts false on each
        // call.
        while (cursor_ < events.size() && events[cursor_].tick <= tick_) {
            const replay::Event& e = events[cursor_];
            switch (e.kind) {
            case K::Touch:
                touching_ = true;
                break;
            case K::Press:
            // Plays back like Press; the two kinds differ only in whether the screen was already
            // held when the touch began.
            case K::DownAgain:
                touching_ = pressed = true;
                break;
            case K::Release:
                touching_ = false;
                break;
            case K::Pause:
                // The running scale is kept so that Resume returns to it rather than to an assumed
                // 1.
                scaleBeforePause_ = td::Time::timeScale();
                td::Time::SetTimeScale(0);
                break;
            case K::Resume:
                td::Time::SetTimeScale(scaleBeforePause_);
                break;
            case K::Continue:
                // Taken by the continue offer (ContinueDue); it lies in tick order with the rest.
                break;
            }
            ++cursor_;
        }
        // From tick header.frames on, both readings are forced to false, so a touch still held at
        // the end of the tape does not carry on.
        touching = tick_ < file_.header.frames && touching_;
        down = tick_ < file_.header.frames && pressed;
    } else {
        // Only changes become events, at most one per call. A new touch takes precedence, and
        // touching_ still holds the previous tick's state here, which tells DownAgain from Press.
        if (down)
            Add(touching_ ? K::DownAgain : K::Press, tick_);
        else if (touching && !touching_)
            Add(K::Touch, tick_);
        else if (!touching && touching_)
            Add(K::Release, tick_);
        touching_ = touching;
    }
    if (GameManager* gm = GameManager::Instance()) {
        // The start is noticed by polling, so runStartTick_ is the first tick that sees the game
        // manager started.
        if (gm->IsStarted() && !runStarted_) {
            runStarted_ = true;
            runStartTick_ = tick_;
        }
        if (Car* car = gm->car) {
            const td::Vec3 p = car->Object().Position();
            // The ghost follows the first quarter of an hour of a run and then stands aside: a run
            // of hours would otherwise keep growing its track (12 bytes a tick) all the while.
            if (state_ != State::Off && poses_.size() < kReservedTicks)
                poses_.push_back({p.x, p.y, car->Object().Rotation()});
            const bool roped = car->HasActiveRopeConnection;
            // A drift is counted when the rope lets go, not when it attaches, so one still
            // attached when the run finishes is not counted.
            if (roped_ && !roped && !gm->IsFinished()) ++drifts_;
            roped_ = roped;
        }
    }
    // Both updates come last: the events and the start tick above must carry the number of the
    // tick being handled.
    lastTickFrame_ = td::Time::frameCount();
    ++tick_;
}

void RunTape::NoteStartsAtOnce(bool atOnce) {
    if (state_ == State::Recording) file_.header.startsAtOnce = atOnce;
}

void RunTape::NoteContinue() {
    if (state_ == State::Recording) Add(replay::EventKind::Continue, CurrentTick());
}

void RunTape::NotePause(bool paused) {
    if (state_ == State::Recording)
        Add(paused ? replay::EventKind::Pause : replay::EventKind::Resume, CurrentTick());
}

void RunTape::NotePerfect() {
    if (state_ != State::Off) ++perfects_;
}

void RunTape::NoteLevelEnd(bool passed, int stars, float seconds) {
    if (state_ == State::Off) return;
    // A playback's result goes to played_, leaving the recorded claims in file_.header intact for
    // comparison.
    replay::ReplayHeader& h = state_ == State::Recording ? file_.header : played_;
    h.levelPassed = passed;
    h.stars = stars;
    h.finishSeconds = seconds;
}

// Does not use the event up: repeated calls within the same tick keep answering true, and a call
// one tick later answers false. The scan stops at the first later event, which relies on tick
// order.
bool RunTape::ContinueDue() {
    if (state_ != State::Playing) return false;
    const std::uint32_t now = CurrentTick();
    for (const replay::Event& e : file_.events) {
        if (e.tick > now) return false;
        if (e.kind == replay::EventKind::Continue && e.tick == now) return true;
    }
    return false;
}

bool RunTape::ContinueAhead() const {
    if (state_ != State::Playing) return false;
    for (const replay::Event& e : file_.events)
        if (e.kind == replay::EventKind::Continue && e.tick >= tick_) return true;
    return false;
}

bool RunTape::SceneEnding() {
    if (state_ != State::Recording || !started_) return false;
    // Makes a second call for the same scene return false instead of closing the header twice.
    started_ = false;
    replay::ReplayHeader& h = file_.header;
    GameManager* gm = GameManager::Instance();
    h.claimedScore = gm ? gm->Score() : 0;
    // Ticks are numbered from 0, so tick_ is now their count: after ticks 0 to 599 it is 600.
    h.frames = tick_;
    h.drifts = drifts_;
    h.perfectDrifts = perfects_;
    h.recordedAt = td::FileTimeNow();
    h.player = playerSource_ ? playerSource_() : std::string();
    // False when the scene was left before the run started, although the header has been filled
    // in.
    return runStarted_;
}
