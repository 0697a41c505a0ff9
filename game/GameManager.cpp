/*
 * Runs one play of the game, from the scene's start to the end of an endless run or a level.
 * Signals from the track and car arrive through RunEvents handlers that look up the current
 * manager, while lower code reads the state back through RunState. Perfect drifts build a streak
 * that drives the fever dial, and the dial drives bloom, trails and roads. A crash in an endless
 * run ends in CompleteEndGame, and a level ends through LevelComplete or LevelFailed, which meet
 * in CompleteEndLevel. The flags isStarted and isFinished gate these paths, so their order of
 * change matters.
 */
#include "game/GameManager.h"
#include "car/Car.h"
#include "car/CarTachometer.h"
#include "common/PlayerSettings.h"
#include "common/RunState.h"
#include "common/SoundService.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/RunReport.h"
#include "engine/core/Time.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/PostEffects.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/UiText.h"
#include "feedback/EncourageCounter.h"
#include "feedback/PerfectText.h"
#include "feedback/RubyItem.h"
#include "feedback/Shake.h"
#include "framework/ObjectPooler.h"
#include "game/Camera2DFollow.h"
#include "game/EndGamePanel.h"
#include "game/EndLevelPanel.h"
#include "game/LevelChangerUIHandler.h"
#include "game/RunTape.h"
#include "levels/LevelFactory.h"
#include "levels/LevelRules.h"
#include "market/CarSetup.h"
#include "market/LoadingManager.h"
#include "platform/Analytics.h"
#include "platform/Haptics.h"
#include "progress/CarUserDataManager.h"
#include "progress/Currency.h"
#include "progress/MissionsManager.h"
#include "services/AdsManager.h"
#include "services/CloudConfigManager.h"
#include "services/GameCenterManager.h"
#include "services/Toast.h"
#include "track/RoadFactory.h"
#include "track/RoadObject.h"
#include <algorithm>
#include <cstdio>
#include <string>

using CorvidGames::BaseLevel;
using CorvidGames::LevelEndResult;
using CorvidGames::LevelFactory;
using CorvidGames::LevelRoadEntry;
using CorvidGames::Haptic::HapticFeedback;
using CorvidGames::Haptic::iOSFeedbackType;
using HalyardSDK::Analytics;

// Static, so it belongs to no single manager and outlives a scene load. It holds unscaled time,
// unlike levelStartGameTime, which holds game time.
double GameManager::levelStartTime = 0;

namespace {
// The level the run report speaks of, and its best stars in this run.
int g_reportedLevel = -1;
// Kept outside the manager so that replaying a level, which loads the scene again, does not lose
// the best stars already reported.
int g_reportedStars = 0;
} // namespace

namespace {
td::Prefs& Store() {
    return td::Prefs::Current();
}
CarUserDataManager* UserData() {
    return CarUserDataManager::Instance();
}
// Without user data the best score reads as 0, so callers need no check of their own.
float BestScore() {
    auto* u = UserData();
    return u ? u->HighScore() : 0.0f;
}

// What lower folders read of the run: the game manager of the loaded scenes, found as it always is.
class GameRun final : public RunState {
public:
    bool IsPresent() const override { return GameManager::Instance() != nullptr; }
    bool IsStarted() const override { return Read(&GameManager::IsStarted, false); }
    bool IsFinished() const override { return Read(&GameManager::IsFinished, false); }
    bool IsFeverMode() const override { return Read(&GameManager::IsFeverMode, false); }
    bool IsLevelInterrupt() const override { return Read(&GameManager::IsLevelInterrupt, false); }
    int Score() const override { return Read(&GameManager::Score, 0); }
    int PerfectStreak() const override { return Read(&GameManager::PerfectStreak, 0); }
    float FeverDial() const override { return Read(&GameManager::FeverDial, 0.0f); }
    float GlobalDifficulty() const override { return Read(&GameManager::GlobalDifficulty, 0.0f); }
    // Falls back to the base class's tuning when there is no manager or the manager has no
    // settings, so the returned reference is valid in both cases.
    const GameSettings& Tuning() const override {
        GameManager* gm = GameManager::Instance();
        return gm && gm->Settings ? *gm->Settings : RunState::Tuning();
    }
    td::Color RopeColor() const override {
        GameManager* gm = GameManager::Instance();
        return gm ? gm->ropeColor : RunState::RopeColor();
    }
    const std::vector<td::Color>& PointerIndexColors() const override {
        GameManager* gm = GameManager::Instance();
        return gm ? gm->PointerIndexColors() : RunState::PointerIndexColors();
    }
    int RacePlace() const override { return Read(&GameManager::RacePlace, 0); }
    int RaceCars() const override { return Read(&GameManager::RaceCars, 0); }
    bool IsLevelMode() const override { return GameManager::Instance() && GameManager::InLevelMode(); }

private:
    // Looks the manager up on every call instead of keeping a pointer, because a scene load can
    // replace it. With no manager the idle value is the answer.
    template <class R> static R Read(R (GameManager::*get)() const, R idle) {
        GameManager* gm = GameManager::Instance();
        return gm ? (gm->*get)() : idle;
    }
};

// The run's signals go to the game manager of the loaded scenes; without one they change nothing.
bool InstallRun() {
    // A function static, because RunState is given its address and goes on reading it after this
    // function returns.
    static const GameRun run;
    RunState::Install(&run);
    // The handlers capture nothing and find the manager when the signal comes, so they are added
    // once and need no removal when a scene goes away.
    RunEvents::DriftJudged().Add([](bool perfect) {
        if (GameManager* gm = GameManager::Instance()) perfect ? gm->PerfectSuccess() : gm->PerfectFail();
    });
    RunEvents::IndexPointPassed().Add([](int index) {
        if (GameManager* gm = GameManager::Instance()) gm->SetScore(index);
    });
    RunEvents::RunCrashed().Add([](bool isNewHighscore) {
        if (GameManager* gm = GameManager::Instance()) gm->CompleteEndGame(isNewHighscore);
    });
    RunEvents::CarSpeed().Add([](float speed) {
        if (GameManager* gm = GameManager::Instance()) gm->UpdateCarTachometer(speed);
    });
    RunEvents::LevelCrashed().Add([](int roadIndex) {
        if (GameManager* gm = GameManager::Instance()) gm->LevelFailed(roadIndex);
    });
    RunEvents::LevelFinishCrossed().Add([](int rate) {
        if (GameManager* gm = GameManager::Instance()) gm->LevelComplete(rate);
    });
    // The two numbers differ in use: amount is added to the balance and to the run's coins, while
    // collected is the count written to the level's display.
    RunEvents::CoinsPicked().Add([](td::SceneObject* from, int amount, int collected) {
        GameManager* gm = GameManager::Instance();
        if (!gm) return;
        if (gm->CurrencyPanel) gm->CurrencyPanel->AddSingleCoinAnimation(from);
        gm->IncreaseCurrency(amount);
        gm->runCoins_ += amount;
        gm->UpdateCollected(collected);
    });
    return true;
}
// Installed when this file is part of the program: without it no game manager can exist either.
[[maybe_unused]] const bool g_runInstalled = InstallRun();
} // namespace

void GameManager::Awake() {}

void GameManager::PayRewardLeftUncollected() {
    // Start runs for each loaded scene, but the check for a left-over reward is made once per
    // program run; the flag is set before the attempt, so a run with nothing to pay does not ask
    // again.
    static bool checked = false;
    if (checked) return;
    checked = true;
    CorvidGames::PendingLevelReward paid;
    if (!CorvidGames::PayPendingLevelReward(paid)) return;
    // The payment has been made by now, so the counter is told to show the stored balance; adding
    // the coins here would count them twice.
    if (CurrencyPanel) CurrencyPanel->ShowStoredBalance();
    // The game ended before the reward was collected: it is paid now, and the player hears of it.
    if (paid.coins > 0)
        Toast::Instance().ShowToast("Level reward collected: +" + std::to_string(paid.coins) + " coins");
    if (paid.carId >= 0) Toast::Instance().ShowToast("Level reward collected: a new car is in your garage");
}

void GameManager::Start() {
    PayRewardLeftUncollected();
    // Cleared before SetScore below, which announces a passed best only while isStarted is set;
    // the reset to 0 therefore cannot trigger it.
    isStarted = isFinished = isGameOver = isContinueUsed = false;
    isResuming = false;
    passedBestAnnounced = false;
    // The best is captured here so that the announcement check has the value from before this run,
    // even if the stored best changes later.
    bestAtRunStart = BestScore();
    if (resumeCountdownText) resumeCountdownText->Object().SetActive(false);
    if (auto* u = UserData()) u->SetPlayCounter(u->PlayCounter() + 1);
    SetScore(0);
    // SetScore has just added the change from the old score to this counter, so it is zeroed after
    // that call and not before.
    difficultyScoreCounter = 0;
    UpdateFeverValues();
    UpdateSelectedCar();
    Analytics::DesignEvent(GAME_SCENE_SHOW, BestScore());
    hasLevelResult = false;
    finishedPlace_ = 0;
    ShowTimer(false);
    ShowCollected(false);
    // Racing opponents appear only in racing levels.
    const LevelFactory* levels = LevelFactory::Instance();
    const BaseLevel* level = levels && InLevelMode() ? levels->GetCurrentBaseLevel() : nullptr;
    // Must come after UpdateSelectedCar, which settles which object the player drives; ShowAICar
    // uses that to avoid lending the same object to an opponent.
    ShowAICar(level && level->entry.levelModeTypes == LevelModeTypes::Racing);
}

bool GameManager::InLevelMode() {
    return RoadFactory::LevelModeOn;
}

void GameManager::SetScore(int v) {
    // Adds the change, not the score itself, so the counter that sets the difficulty can be reset
    // on its own without touching the score. A step from 10 to 12 adds 2.
    difficultyScoreCounter += v - score;
    score = v;
    // A counter of 6 gives difficulty 0 and 65 gives 1; at 36 it is 30/59, about 0.51.
    globalDifficulty = td::math::InverseLerp(6.0f, 65.0f, static_cast<float>(difficultyScoreCounter));
    if (!passedBestAnnounced && isStarted && IsPastBest(v)) {
        auto* u = UserData();
        // A player whose best is still the default has no record of their own to pass, so nothing
        // is announced; otherwise the flag lets it happen once per run.
        if (u && bestAtRunStart > u->DefaultHighscore) {
            passedBestAnnounced = true;
            OnPassedBest.Invoke();
        }
    }
}

void GameManager::StartGame() {
    // Taken again here although RestartGame also sets it, so the time spent waiting on the start
    // screen does not count as play time.
    levelStartTime = td::Time::unscaledTime();
    RoadFactory* factory = RoadFactory::Instance();
    Analytics::ProgressionEvent(HalyardSDK::ProgressionStatus::Start,
                                std::to_string(factory ? factory->currentRoadLevel : 0),
                                static_cast<int>(BestScore()));
    if (factory) factory->UpdateActivePin();
    isStarted = true;
    StartLevelBookkeeping();
    Sound::Play(AudioTypes::EngineStart);
}

void GameManager::StartLevelBookkeeping() {
    // Set before the level-mode check, so the game-time start is recorded for endless runs as
    // well.
    levelStartGameTime = td::Time::time();
    if (!InLevelMode()) return;
    LevelFactory* levels = LevelFactory::Instance();
    if (!levels || !levels->GetCurrentBaseLevel()) return;
    const LevelRoadEntry entry = levels->GetCurrentLevelEntrye();
    // The count is static and would carry over from the previous attempt; LevelComplete and
    // LevelFailed read it as the coins of this one.
    RubyItem::CollectedRubys = 0;
    StartLevelTimer(entry);
    StartCountCoin(entry);
    ShowCarTachometer();
    // The report follows the level being played: a new level's figures start over.
    if (g_reportedLevel != levels->currentLevel) {
        g_reportedLevel = levels->currentLevel;
        td::RunReport& report = td::RunReport::Shared();
        report.SetInt("level", levels->currentLevel);
        report.SetInt("stars", 0);
        report.SetInt("reward", 0);
        g_reportedStars = 0;
    }
}

void GameManager::RestartGame() {
    levelStartTime = td::Time::unscaledTime();
    if (InLevelMode()) StartLevelBookkeeping();
    if (RoadFactory* factory = RoadFactory::Instance()) factory->CleanAllRoads();
    if (LoadingManager* loader = LoadingManager::Instance()) loader->LoadScene("GameScene");
}

void GameManager::PerfectSuccess() {
    RunTape::Shared().NotePerfect();
    MissionsManager::Report(MissionsType::TotalPerfects, 1);
    // Counts the perfects from the start of the run up to the first miss; once PerfectFail has set
    // the flag, later perfects do not add to it.
    if (!anyPerfectFailed) MissionsManager::Report(MissionsType::ConsecInitialPerfects, 1);
    // This is the streak before the current drift. The first perfect sees 0 and does nothing
    // extra, the second sees 1 and starts the fever, the third sees 2 and gives no haptic, and
    // from the fourth on each gives a heavy one.
    const int s = perfectStreak;
    if (s > 2) {
        HapticFeedback::Instance().Trigger(iOSFeedbackType::ImpactHeavy);
    } else if (s == 1) {
        FeverStart();
        HapticFeedback::Instance().Trigger(iOSFeedbackType::Success);
    }
    ++perfectStreak;
    if (perfectText) perfectText->ShowRoutine();
    if (encourageCounter) encourageCounter->LightCounter();
    MissionsManager::Report(MissionsType::MaxConsecPerfectCount, perfectStreak);
    // Stored only when it rises, so it keeps the longest streak until CompleteEndGame reports it
    // and sets it back to 0.
    if (perfectStreak > Store().GetInt(HIGHEST_PERFECT, 0)) Store().SetInt(HIGHEST_PERFECT, perfectStreak);
}

void GameManager::PerfectFail() {
    // Remembered before the reset, because the text and the counter react only when there was a
    // streak to lose. The end-of-run paths call this too, often with a streak of 0.
    const int s = perfectStreak;
    anyPerfectFailed = true;
    perfectStreak = 0;
    if (isFeverMode) FeverEnd();
    if (s != 0) {
        if (perfectText) perfectText->ShowRoutine();
        if (encourageCounter) encourageCounter->LostCounter();
    }
}

void GameManager::FeverStart() {
    MissionsManager::Report(MissionsType::TimesEnteredFever, 1);
    // The tween below starts from the dial's current value, not from 0, so a fever that begins
    // while the last one is still fading picks up without a jump.
    isFeverMode = true;
    // With reduced flashing the fever look comes up gently instead of lighting the screen at once.
    td::Tween::Value(&Object(), feverDial, 1.0f, PlayerSettings::ReduceFlashing() ? 1.5f : 0.5f)
        .SetName("FeverStart")
        .SetEase(td::Ease::OutCirc)
        .SetOnUpdate([this](float v) { OnFeverDialChange(v); });
    RoadFactory* factory = RoadFactory::Instance();
    if (car && factory) car->UpdateCarTrailColor(factory->GetCurrentLevelColor());
    if (car) car->SetPerfectCar();
}

void GameManager::FeverEnd() {
    // The flag drops at once while the look fades over half a second, so code that asks
    // IsFeverMode sees the end before the screen does.
    isFeverMode = false;
    td::Tween::Value(&Object(), feverDial, 0.0f, 0.5f)
        .SetName("FeverEnd")
        .SetEase(td::Ease::OutCirc)
        .SetOnUpdate([this](float v) { OnFeverDialChange(v); });
    if (car) car->SetNormalCar();
}

namespace {
// Bloom, trail colour and length and the road overlays follow the dial.
void ApplyDial(GameManager& gm, float v) {
    // For example, BloomMin 1 and BloomMax 3 at a dial of 0.5 give a bloom of 2, or 0.9 with
    // reduced flashing.
    const GameSettings& s = gm.GetGameSettings();
    RoadFactory* factory = RoadFactory::Instance();
    // Reduced flashing keeps the glow soft: under half as strong, fever or not.
    const float softer = PlayerSettings::ReduceFlashing() ? 0.45f : 1.0f;
    if (gm.ppp) gm.ppp->bloomIntensity = td::math::Lerp(s.BloomMin, s.BloomMax, v) * softer;
    if (gm.car) {
        const td::Color level = factory ? factory->GetCurrentLevelColor() : td::Color::White();
        // The colour runs from the plain tyre trail towards the level's own colour; with no road
        // factory white stands in for the level colour.
        const td::Color c = td::Color::Lerp(s.TireTrailMin, level, td::math::Clamp01(v));
        gm.car->CurrentTrailColor = c;
        gm.car->UpdateTireTrailColors(c);
        gm.car->UpdateCarTrailLength(td::math::Lerp(s.CarTrailMin, s.CarTrailMax, v));
    }
    if (factory) factory->HandlePerfectRoads();
}
} // namespace

void GameManager::OnFeverDialChange(float val) {
    // Stored on each tween step, since the next fever tween reads it as its starting value.
    feverDial = val;
    ApplyDial(*this, val);
    if (RoadFactory* factory = RoadFactory::Instance()) factory->SetBackgroundColor();
}

void GameManager::UpdateFeverValues() {
    // Applies the dial as it stands, without changing it, so a newly loaded scene gets looks that
    // match the current value.
    ApplyDial(*this, feverDial);
    RoadFactory* factory = RoadFactory::Instance();
    if (car && factory) car->UpdateCarTrailColor(factory->GetCurrentLevelColor());
}

void GameManager::CompleteEndGame(bool isNewHighscore) {
    for (Car* ai : aiCars)
        if (ai) ai->StopAICar();
    ShowTimer(false);
    // Unlocking level mode needs a new best that also reaches the configured score. The second
    // flag is stored with it, and the check on the first keeps this from repeating.
    if (isNewHighscore && score >= CloudConfigManager::GetUnLockLevelCloudConfig() && !IsLevelUnLock()) {
        SetIsLevelUnLock(true);
        SetIsShowLevelUnlock(true);
    }
    RoadFactory* factory = RoadFactory::Instance();
    Analytics::ProgressionEvent(HalyardSDK::ProgressionStatus::Complete,
                                std::to_string(factory ? factory->currentRoadLevel : 0), score);
    if (GameCenterManager* gc = GameCenterManager::Instance(); gc && gc->IsLoginSuccessful())
        gc->PostScoreOnLeaderBoard(score);
    float total = Store().GetFloat(KEY_ENDLESS_PLAY_TOTAL_TIME, 0) +
                  static_cast<float>(td::Time::unscaledTime() - levelStartTime);
    Store().SetFloat(KEY_ENDLESS_PLAY_TOTAL_TIME, total);
    Analytics::DesignEvent(ENDLESS_PLAY_TOTAL_TIME, total);
    // Sent before the value is cleared at the end of this method; swapping the two would always
    // report 0.
    Analytics::DesignEvent(GAME_RESULT, static_cast<float>(Store().GetInt(HIGHEST_PERFECT, 0)));
    HapticFeedback::Instance().Trigger(iOSFeedbackType::Failure);
    isFinished = true;
    if (cameraZoom) cameraZoom->AnimateToZoom(10);
    // A short kick at the hit, inside the range the other shakes use.
    if (shake) {
        shake->shakeAmount = 0.4f;
        shake->shakeDuration = 0.2f;
    }
    // Ends the streak and any fever. It may start the perfect text, which is why the text object
    // is switched off only afterwards; EnablePerfectText brings it back for a continued run.
    PerfectFail();
    if (perfectText) perfectText->Object().SetActive(false);

    // An offer needs a configured limit other than 0, continues left, a high enough score and a
    // video that is ready. The video is asked about last because CanShowReward sends an analytics
    // event.
    bool offered = false;
    const int n = CloudConfigManager::GetContinueUsedCountCloudConfig();
    if (n == 0) {
        isContinueUsed = true;
    } else if (!isContinueUsed && score >= Settings->MinimumScoreForContinue &&
               (RunTape::Shared().Playing() ? RunTape::Shared().ContinueAhead() : CanShowReward())) {
        // A replay offers the continue exactly when the run took one: no video decides it.
        offered = true;
        // Counted when offered, whether or not the player accepts. With n 2 and a count of 0, the
        // first two qualifying crashes get an offer, and the second sets isContinueUsed so that a
        // third gets none. A negative n never reaches that limit.
        ++continueUsedCount;
        td::Log::Info("GameManager: CompleteEndGame: continues allowed by remote config: " +
                      std::to_string(n) + ", used: " + std::to_string(continueUsedCount));
        if (n >= 1 && continueUsedCount >= n) isContinueUsed = true;
    }
    if (endGamePanel)
        endGamePanel->ShowEndRoutine(score, static_cast<int>(BestScore()), isNewHighscore, offered);
    Analytics::DesignEvent(RETRY_SHOW, static_cast<float>(score));
    Store().SetInt(HIGHEST_PERFECT, 0);
}

bool GameManager::CanShowReward() {
    AdsManager* ads = AdsManager::Instance();
    // Both outcomes send an event, the failure with its reason attached, so calling this is not a
    // free query.
    if (ads && ads->isRewardReady()) {
        Analytics::DesignEvent(AD_REWARD_SHOW_CONTINUE, 0);
        return true;
    }
    Analytics::DesignEvent(
        std::string(AD_REWARD_SHOW_CONTINUE) + ":" +
        (ads ? ads->Report_Fail_Load_Reward_Video_Reason : std::string(AdsManager::NOT_INITIALIZE)));
    return false;
}

void GameManager::EndGame() {
    // Missions are judged here, when the run is really over, and not at the crash, because a
    // continue could still carry the run on. Level mode leaves them alone.
    if (!InLevelMode())
        if (MissionsManager* missions = MissionsManager::Instance()) missions->CheckMissionCompleted();
    SetGameCount(GameCount() + 1);
    isGameOver = true;
}

void GameManager::ResumeGame() {
    RunTape::Shared().NoteContinue();
    // The car is revived before the countdown starts, but the run stays finished until the
    // countdown is over.
    if (car) car->ReviveCar();
    StartRoutine(ResumeCountdown());
    if (cameraZoom) cameraZoom->AnimateToZoom(8.5f);
}

td::Routine GameManager::ResumeCountdown() {
    // While this is set isFinished is still true as well; the pair tells the countdown apart from
    // an end screen that is waiting for input.
    isResuming = true;
    td::UiText* text = resumeCountdownText;
    if (text) text->Object().SetActive(true);
    for (const char* n : {"3", "2", "1"}) {
        if (text) {
            text->SetText(n);
            td::SceneObject* o = &text->Object();
            // Stops the previous number's pop before the scale is set, or that tween could
            // overwrite the new starting size.
            td::Tween::StopAll(o);
            o->SetLocalScale({1.6f, 1.6f, 1});
            td::Tween::Scale(o, {1, 1, 1}, 0.35f).SetEase(td::Ease::OutBack);
        }
        co_await td::Wait(1.0f);
    }
    if (text) text->Object().SetActive(false);
    Sound::Play(AudioTypes::Accelerator2);
    isResuming = false;
    // Cleared last, after three waits of one second, so the run does not count as going on while
    // numbers are still shown.
    isFinished = false;
}

void GameManager::EnablePerfectText() {
    // Back from a continue: the words and the counter start clean, not where the crash left them.
    if (perfectText) {
        perfectText->HideNow();
        perfectText->Object().SetActive(true);
    }
    if (encourageCounter) encourageCounter->HideNow();
}

bool GameManager::IsLevelInterrupt() const {
    if (!InLevelMode()) return false;
    const LevelFactory* levels = LevelFactory::Instance();
    // True once a timed level's clock has run out. It relies on OnTimeUpdate keeping leftTime
    // current even when no timer text exists.
    return levels && levels->IsCurrentLevelTimeLevel() && leftTime <= 0;
}

// ---------------------------------------------------------------- level mode

float GameManager::LevelSeconds() const {
    return static_cast<float>(td::Time::time() - levelStartGameTime);
}

void GameManager::StartLevelTimer(const LevelRoadEntry& entry) {
    // Set before the level type is checked, so a value left by an earlier timed attempt does not
    // remain. The old tween is stopped next, or two of them would write leftTime in turn.
    leftTime = entry.FinishTime;
    td::Tween::StopByName(&Object(), "LevelTimer");
    if (entry.levelModeTypes != LevelModeTypes::Timing) {
        ShowTimer(false);
        return;
    }
    ShowTimer(true);
    OnTimeUpdate(entry.FinishTime);
    // Eased: the shown time falls fast at first and slowly near the end, reaching 0 on time.
    td::Tween::Value(&Object(), entry.FinishTime, 0.0f, entry.FinishTime)
        .SetName("LevelTimer")
        .SetEase(td::Ease::OutSine)
        .SetOnUpdate([this](float v) { OnTimeUpdate(v); });
}

void GameManager::OnTimeUpdate(float time) {
    // Stored before the text check, because the rules need the time left even in a scene that
    // shows no timer.
    leftTime = time;
    if (!timerText) return;
    // The exact comparison works because the tween's end value is exactly 0; the display is hidden
    // instead of showing a row of zeros.
    if (time == 0) {
        ShowTimer(false);
        return;
    }
    // Two decimals with ":" for the point; the buffer keeps its room, so no frame allocates.
    char buf[32];
    CorvidGames::FormatN2(time, buf, sizeof buf);
    for (char* c = buf; *c; ++c)
        if (*c == '.') *c = ':';
    timerText->SetText(buf);
}

void GameManager::ShowTimer(bool show) {
    // The group is preferred so that its decoration goes along with the text; with no group the
    // text's own object is switched, and with neither nothing happens.
    if (td::SceneObject* o = timerGroup ? timerGroup : timerText ? &timerText->Object() : nullptr)
        o->SetActive(show);
}

void GameManager::ShowCollected(bool show) {
    if (td::SceneObject* o = collectedGroup  ? collectedGroup
                             : collectedText ? &collectedText->Object()
                                             : nullptr)
        o->SetActive(show);
}

void GameManager::StartCountCoin(const LevelRoadEntry& entry) {
    const bool show = entry.levelModeTypes == LevelModeTypes::Collecting;
    ShowCollected(show);
    if (show) UpdateCollected(0);
}

void GameManager::LevelComplete(int rate) {
    // Recorded before the checks below, and only the first time, so RacePlace keeps the place
    // given at the line even if cars move on. A rate under 1 counts as first.
    if (RaceCars() > 0 && finishedPlace_ == 0) finishedPlace_ = std::max(1, rate);
    if (!InLevelMode() || isFinished) return;
    HideCarTachometer();
    if (car) car->StopCar();
    LevelFactory* levels = LevelFactory::Instance();
    const BaseLevel* level = levels ? levels->GetCurrentBaseLevel() : nullptr;
    if (!level) return;
    td::Tween::StopByName(&Object(), "LevelTimer");
    CorvidGames::LevelFinish finish;
    finish.position = rate;
    // A timed level is measured by the clock the player saw, which is eased. Ten seconds into a 20
    // second limit it shows about 5.9, so the used time is about 14.1; other levels use plain game
    // time.
    finish.usedTime = level->entry.levelModeTypes == LevelModeTypes::Timing
                          ? level->entry.FinishTime - leftTime
                          : LevelSeconds();
    finish.coins = RubyItem::CollectedRubys;
    finish.playSeconds = static_cast<float>(td::Time::unscaledTime() - levelStartTime);
    // Noted before the factory moves on, because a passed level changes currentLevel inside the
    // transaction and the end screen must still show the one just played.
    const int played = levels->currentLevel;
    // The rules store the counters and, when passed, move the factory on to the next level. The
    // stars, the unlocking and the reward waiting to be collected are one transaction.
    LevelEndResult result;
    Store().WriteTogether([&] {
        result =
            CorvidGames::CompleteLevel(*level, levels->GetNextBaseLevel(), levels->IsLastLevel(), finish);
        if (result.isFinishLevel) levels->UpdateCurrentLevel();
    });
    const BaseLevel& shown = levels->LevelList()[static_cast<std::size_t>(played)];
    // The rate counts down from best to worst, so 1 gives three stars, 2 gives two and 3 gives
    // one; a rate of 0 gives none.
    RunTape::Shared().NoteLevelEnd(result.isFinishLevel, result.rate > 0 ? 4 - result.rate : 0,
                                   finish.usedTime);
    CompleteEndLevel(result, shown);
}

void GameManager::LevelFailed(int roadIndex) {
    // The isFinished check lets only the first ending of a level count: a crash after the finish
    // line, or a second crash signal, is dropped.
    if (!InLevelMode() || isFinished) return;
    LevelFactory* levels = LevelFactory::Instance();
    const BaseLevel* level = levels ? levels->GetCurrentBaseLevel() : nullptr;
    if (!level) return;
    td::Tween::StopByName(&Object(), "LevelTimer");
    CorvidGames::LevelFinish finish;
    finish.usedTime = level->entry.levelModeTypes == LevelModeTypes::Timing
                          ? level->entry.FinishTime - leftTime
                          : LevelSeconds();
    finish.coins = RubyItem::CollectedRubys;
    finish.playSeconds = static_cast<float>(td::Time::unscaledTime() - levelStartTime);
    RunTape::Shared().NoteLevelEnd(false, 0, finish.usedTime);
    // Unlike a completed level, a failed one never moves the factory on, so the current level can
    // be passed straight to the shared ending.
    CompleteEndLevel(CorvidGames::FailLevel(*level, finish, roadIndex), *level);
}

void GameManager::CompleteEndLevel(const LevelEndResult& result, const BaseLevel& baseLevel) {
    HideCarTachometer();
    for (Car* ai : aiCars)
        if (ai) ai->StopAICar();
    ShowTimer(false);
    ShowCollected(false);
    HapticFeedback::Instance().Trigger(iOSFeedbackType::Failure);
    // Set before the panel starts, so signals that still arrive from the track are ignored by
    // LevelComplete and LevelFailed.
    isFinished = true;
    if (cameraZoom) cameraZoom->AnimateToZoom(10);
    if (shake) shake->shakeDuration = 0.2f;
    PerfectFail();
    if (perfectText) perfectText->Object().SetActive(false);

    levelResult = result;
    // Marks this ending as a level's, as opposed to an endless run's, which also sets isFinished
    // but has no level result.
    hasLevelResult = true;
    // The report keeps the best result of the run on its level.
    const int stars = result.rate == 1 ? 3 : result.rate == 2 ? 2 : result.rate == 3 ? 1 : 0;
    // Only a better result replaces the reported one: two stars followed by a one-star replay
    // leave two stars and their reward in the report.
    if (stars > g_reportedStars) {
        g_reportedStars = stars;
        td::RunReport::Shared().SetInt("stars", stars);
        td::RunReport::Shared().SetInt("reward", result.Reward);
    }
    if (levelEndPanel) {
        levelEndPanel->ShowEndRoutine(result, baseLevel);
    } else {
        const LevelFactory* levels = LevelFactory::Instance();
        // The level goes in as an index and the result by value, because the routine can outlive
        // the references held here.
        StartRoutine(LevelEndFallback(result, levels ? levels->IndexOf(baseLevel) : -1));
    }
}

td::Routine GameManager::LevelEndFallback(LevelEndResult result, int levelIndex) {
    // No screen to pay through: what the result grants is paid at once, so nothing is lost.
    const LevelFactory* levels = LevelFactory::Instance();
    // An index of -1 leaves no level, and then no coins are paid, since the kind of reward is
    // unknown; a reward car does not depend on the level and is still unlocked.
    const BaseLevel* level =
        levels && levelIndex >= 0 ? &levels->LevelList()[static_cast<std::size_t>(levelIndex)] : nullptr;
    if (level && result.Reward > 0 && level->rewardType == CorvidGames::LevelRewardTypes::Coin)
        IncreaseCurrency(result.Reward);
    else if (result.isRewardCar)
        if (auto* u = UserData()) u->UnlockCar(result.rewardCarId);
    co_await td::Wait(1.0f);
    EndGame();
}

void GameManager::UpdateCarTachometer(float speed) {
    if (carTachometer) carTachometer->UpdateRotation(speed);
}

void GameManager::ShowCarTachometer() {
    if (carTachometer) carTachometer->ShowCarTachometer();
}

void GameManager::HideCarTachometer() {
    if (carTachometer) carTachometer->HideCarTachometer();
}

void GameManager::UpdateSelectedCar() {
    auto* u = UserData();
    if (!u) return;
    // Searches by Id because the position of an entry in the catalogue need not equal its Id.
    auto find = [u](int id) -> CarSetup* {
        for (int i = 0; i < u->carDetails.Count(); ++i)
            if (auto* c = u->GetCar(i); c && c->Id == id) return c;
        return nullptr;
    };
    CarSetup* entry = find(u->SelectedCarIndex());
    if (!entry) {
        // A save from a catalogue that had this car: drive the default one instead, and keep it.
        td::Log::Warning("GameManager: the selected car " + std::to_string(u->SelectedCarIndex()) +
                         " is not in the catalogue; driving the default car " +
                         std::to_string(CarUserDataManager::kDefaultCarIndex));
        entry = find(CarUserDataManager::kDefaultCarIndex);
        if (!entry) return;
        // The replacement is saved, so the warning does not return on the next start.
        u->SetSelectedCarIndex(entry->Id);
    }
    // The entry's type picks the scene object to drive, and ChangeSelectedCar below then receives
    // the entry itself, so several entries can share one object.
    const std::size_t type = static_cast<std::size_t>(entry->Type);
    Car* chosen = type < cars.size() ? cars[type] : nullptr;
    // An object lent to an opponent stays with it: the plain car drives instead.
    if ((!chosen || chosen->isOtherPlayer) && !cars.empty()) chosen = cars[0];
    if (!chosen) return;
    chosen->Object().SetActive(true);
    // Objects lent to opponents are skipped, or choosing a car would make a racing opponent
    // vanish.
    for (Car* c : cars)
        if (c && c != chosen && !c->isOtherPlayer) c->Object().SetActive(false);
    car = chosen;
    // Only level mode takes the speed from the catalogue; an endless run keeps the object's own
    // default.
    if (RoadFactory::LevelModeOn) car->defaultVelocity = entry->Speed;
    car->ChangeSelectedCar(*entry);
    if (RoadFactory* factory = RoadFactory::Instance()) {
        factory->currentCar = car;
        // Slot 0 of the factory's list is the player's. The opponent at index i of aiCars sits at
        // i + 1, which ShowAICar relies on.
        if (!factory->currentCars.empty()) factory->currentCars[0] = car;
    }
    if (auto* pool = CorvidGames::ObjectPooler::Instance()) pool->replaceRoadSprite(u->SelectedRoadIndex());
    if (camera2DFollow) {
        camera2DFollow->target = &car->Object();
        // Resets the camera's last target position along with the target, so the jump from one car
        // to another is not read as movement and does not set off the look-ahead.
        camera2DFollow->SetInitialPosition(car->Object().Position());
    }
}

namespace {
// How far along the laid level a car is: the piece it is on, then how close to that piece's end.
bool Ahead(const Car& a, const Car& b, const RoadFactory& f) {
    // The later piece wins outright; distance matters only on the same piece, so a car just onto
    // piece 5 is ahead of one about to leave piece 4.
    const int ia = f.GetIndexOfCurrentRoad(a.currentRoad), ib = f.GetIndexOfCurrentRoad(b.currentRoad);
    if (ia != ib) return ia > ib;
    const td::SceneObject* end = a.currentRoad ? a.currentRoad->GetEndPoint() : nullptr;
    if (!end) return false;
    const td::Vec3 e = end->Position();
    const td::Vec3 pa = a.Object().Position(), pb = b.Object().Position();
    // Squared distances order the same way as real ones, so no square root is needed. Equal
    // distances, or a missing end point, count as not ahead.
    const float da = (pa.x - e.x) * (pa.x - e.x) + (pa.y - e.y) * (pa.y - e.y);
    const float db = (pb.x - e.x) * (pb.x - e.x) + (pb.y - e.y) * (pb.y - e.y);
    return da < db;
}
} // namespace

int GameManager::RaceCars() const {
    const LevelFactory* levels = LevelFactory::Instance();
    const BaseLevel* level = levels && InLevelMode() ? levels->GetCurrentBaseLevel() : nullptr;
    if (!level || level->entry.levelModeTypes != LevelModeTypes::Racing) return 0;
    // Starts at 1 for the player; empty slots and inactive opponents are not counted.
    int n = 1;
    for (const Car* ai : aiCars)
        n += ai && ai->Object().ActiveInHierarchy() ? 1 : 0;
    return n;
}

int GameManager::RacePlace() const {
    // A place of 0 means there is no race, which callers can tell from a real place, as those
    // start at 1.
    if (RaceCars() == 0 || !car) return 0;
    // Once over the line the place is the one the line gave.
    if (finishedPlace_ > 0) return finishedPlace_;
    const RoadFactory* f = RoadFactory::Instance();
    if (!f) return 1;
    // The place is one more than the number of opponents ahead: with two ahead the player is
    // third. Opponents that were knocked out are passed over, and a tie favours the player.
    int place = 1;
    for (const Car* ai : aiCars)
        if (ai && ai->Object().ActiveInHierarchy() && !ai->isOtherPlayerKilled && Ahead(*ai, *car, *f))
            ++place;
    return place;
}

void GameManager::ShowAICar(bool isShow) {
    auto* u = UserData();
    for (std::size_t i = 0; i < aiCars.size(); ++i) {
        Car* slot = aiCars[i];
        if (!slot || !u) continue;
        // The draw happens for hidden opponents too, so the number of random values used at a
        // scene's start does not depend on isShow alone.
        const int id = getRandomSetupId(static_cast<int>(i));
        CarSetup* entry = u->GetCar(id);
        if (!entry) continue;
        const bool special = std::find(spicialCars.begin(), spicialCars.end(), id) != spicialCars.end();
        const std::size_t type = static_cast<std::size_t>(entry->Type);
        // Special objects are lent only to opponents that race: a hidden opponent would keep the
        // object from the player's own choice in the market.
        if (special && isShow && type < cars.size() && cars[type] && cars[type] != car) {
            // The borrowed object takes over the slot's position, id and opponent tag. Its
            // isOtherPlayer flag is what keeps UpdateSelectedCar from handing it to the player or
            // switching it off.
            Car* borrowed = cars[type];
            borrowed->Object().SetPosition(slot->Object().Position());
            borrowed->carId = slot->carId;
            borrowed->isOtherPlayer = true;
            borrowed->Object().SetTag(Car::kAICarTag);
            borrowed->ChangeRopeColor();
            slot->Object().SetActive(false);
            // Later loops over aiCars, such as stopping the opponents or counting the race, must
            // find the object that really drives; the factory's list is changed for the same
            // reason.
            aiCars[i] = borrowed;
            if (RoadFactory* factory = RoadFactory::Instance();
                factory && i + 1 < factory->currentCars.size())
                factory->currentCars[i + 1] = borrowed;
            slot = borrowed;
        }
        // From here slot is either the original object or the borrowed one, and both are dressed
        // and shown the same way.
        slot->ChangeSelectedCar(*entry);
        slot->Object().SetActive(isShow);
    }
}

int GameManager::getRandomSetupId(int i) {
    auto* u = UserData();
    const int selected = u ? u->SelectedCarIndex() : -1;
    auto draw = [&]() {
        // The first four slots draw from separate stretches of the ids, which varies the field; a
        // slot beyond them draws from the whole range.
        switch (i) {
        case 0:
            return td::Random::Range(0, 10);
        case 1:
            return td::Random::Range(10, 21);
        case 2:
            return td::Random::Range(21, 32);
        case 3: {
            int id = td::Random::Range(32, 41);
            bool special = std::find(spicialCars.begin(), spicialCars.end(), id) != spicialCars.end();
            CarSetup* c = u ? u->GetCar(id) : nullptr;
            // One redraw makes a special car that the player already owns less likely, but it can
            // still come up.
            if (special && c && c->IsUnlocked()) id = td::Random::Range(32, 41);
            return id;
        }
        default:
            return td::Random::Range(0, 44);
        }
    };
    int id = draw();
    // Keeps an opponent from driving the player's selected car. The guard ends the loop after 1000
    // redraws, so the selected id could still be returned then.
    for (int guard = 0; id == selected && guard < 1000; ++guard)
        id = draw();
    return id;
}

void GameManager::IncreaseCurrency(int amount) {
    const int balance = VexUserDataManager::BalanceAfterAdding(GetCurrency(), amount);
    // The new balance goes to one place only: the panel when there is one, otherwise straight to
    // the user data.
    if (CurrencyPanel) {
        CurrencyPanel->SetValuePermanent(balance);
    } else if (auto* u = UserData()) {
        // A scene without a counter still keeps the coins.
        u->SetCurrency(balance);
    }
}

int GameManager::GetCurrency() const {
    auto* u = UserData();
    return u ? u->Currency() : 0;
}

bool GameManager::CanAfford(int price) const {
    return GetCurrency() >= price;
}

bool GameManager::SpendCurrency(int amount) {
    auto* u = UserData();
    // Refuses before anything changes, so a false result means the balance is untouched. Missing
    // user data is refused too, even for a price of 0.
    if (!u || u->Currency() < amount) return false;
    const int balance = VexUserDataManager::BalanceAfterAdding(u->Currency(), -amount);
    if (CurrencyPanel)
        CurrencyPanel->SetValuePermanent(balance);
    else
        u->SetCurrency(balance);
    return true;
}

void GameManager::UpdateCollected(int count) {
    if (!collectedText) return;
    // Sixteen characters are enough for any 32-bit int with its sign and the closing zero, which
    // need at most twelve.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", count);
    collectedText->SetText(buf);
}

bool GameManager::IsLevelUnLock() const {
    // These flags are stored as 0 or 1, and a key that was never written reads as false.
    return Store().GetInt(LEVEL_UNLOCK_KEY, 0) == 1;
}
void GameManager::SetIsLevelUnLock(bool v) {
    Store().SetInt(LEVEL_UNLOCK_KEY, v ? 1 : 0);
}
bool GameManager::IsShowLevelUnlock() const {
    return Store().GetInt(LEVEL_NOTI_SHOW_KEY, 0) == 1;
}
void GameManager::SetIsShowLevelUnlock(bool v) {
    Store().SetInt(LEVEL_NOTI_SHOW_KEY, v ? 1 : 0);
}
bool GameManager::IsLevelNotShow() const {
    // The key names of this flag and of IsShowLevelUnlock are easy to mix up. Each getter must
    // stay paired with its setter's key, or existing saves would be read wrongly.
    return Store().GetInt(LEVEL_SHOW_UNLOCK_KEY, 0) == 1;
}
void GameManager::SetIsLevelNotShow(bool v) {
    Store().SetInt(LEVEL_SHOW_UNLOCK_KEY, v ? 1 : 0);
}
int GameManager::GameCount() const {
    return Store().GetInt(GAME_COUNT_KEY, 0);
}
void GameManager::SetGameCount(int v) {
    Store().SetInt(GAME_COUNT_KEY, v);
}

bool GameManager::CheckShowNativeReview() {
    auto* loader = CarLoadingManager::Instance();
    bool initial = loader && loader->IsInitialLoad;
    // Strictly greater: with a setting of 5 the sixth finished game is the first to qualify.
    // During the initial load the count is kept, so the chance is put off and not lost.
    if (GameCount() > Settings->PlayCountToShowReview && !initial) {
        // Asking has an effect: a true answer starts the count again, so the result must be acted
        // on and not merely polled.
        SetGameCount(0);
        return true;
    }
    return false;
}
