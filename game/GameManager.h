#pragma once
// The hub of one run: run flags, score and difficulty, perfect streak and
// fever, the selected car and the AI opponents, the level bookkeeping and the
// currency pass-through. One per load of the game scene.
#include "common/GameSettings.h"
#include "common/RunEvents.h"
#include "common/SharedTypes.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Tween.h"
#include "framework/MonoSingleton.h"
#include "levels/LevelTypes.h"
#include <string>
#include <vector>

class Camera2DFollow;
class Car;
class CarSetup;
class CarTachometer;
class EncourageCounter;
class LevelChangerUIHandler;
class PerfectText;
class Shake;
class IEndGamePanel;
class IEndLevelPanel;
class Tutorial;
namespace td {
class TextRenderer;
struct PostEffects;
class UiText;
} // namespace td
namespace CorvidGames::Economy {
class Currency;
}

class GameManager : public CorvidGames::MonoSingleton<GameManager> {
public:
    // The manager of a scene just built answers Instance() at once: after a retry the first
    // look-ups (the road's and the background's, before this one wakes) need no search.
    GameManager() { ClaimInstance(); }
    static constexpr const char* LEVEL_RETRY_TIMES = "level_retry_times";
    static constexpr const char* LEVEL_INFOS = "level_infos";
    static constexpr const char* LEVEL_COINS = "level_coins";
    static constexpr const char* LEVEL_USE_TIME = "level_use_time";
    static constexpr const char* LEVEL_PLAYED_TOTAL_TIME = "level_played_total_times";
    static constexpr const char* LEVEL_UNLOCK_KEY = "level_unlock_key";
    static constexpr const char* LEVEL_SHOW_UNLOCK_KEY = "level_show_unlock_key";
    static constexpr const char* LEVEL_NOTI_SHOW_KEY = "level_noti_show_key";
    static constexpr const char* HIGHEST_PERFECT = "highest_perfect";
    static constexpr const char* GAME_SCENE_SHOW = "game_scene_show";
    static constexpr const char* GAME_RESULT = "game_result";
    static constexpr const char* ENDLESS_PLAY_TOTAL_TIME = "endless_play_total_time";
    static constexpr const char* KEY_ENDLESS_PLAY_TOTAL_TIME = "key_endless_play_total_time";
    static constexpr const char* AD_REWARD_SHOW_CONTINUE = "ad_reward_show_0";
    static constexpr const char* RETRY_SHOW = "retry_show";
    static constexpr const char* GAME_COUNT_KEY = "GameCountKey";

    // ---- scene references ----
    GameSettings* Settings = nullptr; // the record (owned by the app)
    Car* car = nullptr;
    std::vector<Car*> cars;   // one per CarTypes value
    std::vector<Car*> aiCars; // four opponent slots
    std::vector<int> spicialCars;
    std::vector<td::Color> pointerIndexColors;
    td::Color ropeColor{1, 1, 1, 1};
    td::PostEffects* ppp = nullptr;
    Camera2DFollow* camera2DFollow = nullptr;
    LevelChangerUIHandler* cameraZoom = nullptr;
    Shake* shake = nullptr;
    // The level's countdown and coin count; each shows and hides with its group (its own
    // object when none is given).
    td::UiText* timerText = nullptr;
    td::SceneObject* timerGroup = nullptr;
    CarTachometer* carTachometer = nullptr;
    td::UiText* collectedText = nullptr;
    td::SceneObject* collectedGroup = nullptr;
    IEndGamePanel* endGamePanel = nullptr;
    // The level-end screen; without one (a headless run) the manager pays the result itself
    // and marks the game over a moment later, leaving the next step to the caller.
    IEndLevelPanel* levelEndPanel = nullptr;
    // "3", "2", "1" over the road while a continued run waits to go on.
    td::UiText* resumeCountdownText = nullptr;
    // The coin counter of this scene; every balance change goes through it.
    CorvidGames::Economy::Currency* CurrencyPanel = nullptr;
    PerfectText* perfectText = nullptr;
    EncourageCounter* encourageCounter = nullptr;
    // The hints of the first-curves lesson.
    ::Tutorial* Tutorial = nullptr;

    // The loaded settings; their defaults while none are loaded (a scene built without them).
    const GameSettings& GetGameSettings() const {
        static const GameSettings defaults;
        return Settings ? *Settings : defaults;
    }

    // ---- run state ----
    bool IsStarted() const { return isStarted; }
    bool IsFinished() const { return isFinished; }
    void SetFinished(bool v) { isFinished = v; }
    bool IsGameOver() const { return isGameOver; }
    bool IsContinueUsed() const { return isContinueUsed; }
    int ContinueUsedCount() const { return continueUsedCount; }
    bool IsFeverMode() const { return isFeverMode; }
    int PerfectStreak() const { return perfectStreak; }
    float FeverDial() const { return feverDial; }
    float GlobalDifficulty() const { return globalDifficulty; }
    const std::vector<td::Color>& PointerIndexColors() const { return pointerIndexColors; }
    int Score() const { return score; }
    // The best score as it stood when this run began (the crash rewrites the stored one).
    float BestAtRunStart() const { return bestAtRunStart; }
    // A run beats the best only by going past it: a tie, or a first run of 0, is no new best.
    bool IsPastBest(int s) const { return static_cast<float>(s) > bestAtRunStart; }
    // Raised once in a run, when its score goes past a best that an earlier run set.
    td::Event<> OnPassedBest;
    // The 3-2-1 after a continue is running.
    bool IsResuming() const { return isResuming; }
    void SetScore(int v);
    static double levelStartTime;

    // ---- operations ----
    void StartGame();
    void RestartGame();
    void PerfectSuccess();
    void PerfectFail();
    void FeverStart();
    void FeverEnd();
    void OnFeverDialChange(float val);
    void UpdateFeverValues();
    void CompleteEndGame(bool isNewHighscore);
    void EndGame();
    void ResumeGame();
    // Shows the word again after a continue (the end of the run hid it).
    void EnablePerfectText();
    bool IsLevelInterrupt() const;

    // ---- level mode ----
    // Whether this scene plays a level (the level factory's choice when the scene was built).
    static bool InLevelMode();
    void StartLevelTimer(const CorvidGames::LevelRoadEntry& entry);
    void OnTimeUpdate(float time);
    void StartCountCoin(const CorvidGames::LevelRoadEntry& entry);
    float LeftTime() const { return leftTime; }
    // In a racing level: the player's place now (1 = leading) and the cars in the race; else 0.
    int RacePlace() const;
    int RaceCars() const;
    // Coins picked up on the road in this scene's run (a continue keeps counting).
    int RunCoins() const { return runCoins_; }
    int runCoins_ = 0;
    int finishedPlace_ = 0; // the place the finish line gave, once crossed
    // The player crossed the finish line in place `rate` (1 = first).
    void LevelComplete(int rate);
    // The player's car crashed in level mode on the piece of this index.
    void LevelFailed(int roadIndex);
    void CompleteEndLevel(const CorvidGames::LevelEndResult& result, const CorvidGames::BaseLevel& baseLevel);
    // The result of the level that ended in this scene; null while it runs.
    const CorvidGames::LevelEndResult* LevelResult() const { return hasLevelResult ? &levelResult : nullptr; }
    // Seconds of game time since the level started.
    float LevelSeconds() const;
    void UpdateCarTachometer(float speed);
    void ShowCarTachometer();
    void HideCarTachometer();
    void UpdateSelectedCar();
    void ShowAICar(bool isShow);
    int getRandomSetupId(int i);
    bool CanShowReward();

    void IncreaseCurrency() { IncreaseCurrency(1); }
    void IncreaseCurrency(int amount);
    int GetCurrency() const;
    bool CanAfford(int price) const;
    bool SpendCurrency(int amount);
    // The collecting level's coin count.
    void UpdateCollected(int count);

    bool IsLevelUnLock() const;
    void SetIsLevelUnLock(bool v);
    bool IsShowLevelUnlock() const;
    void SetIsShowLevelUnlock(bool v);
    bool IsLevelNotShow() const;
    void SetIsLevelNotShow(bool v);
    int GameCount() const;
    void SetGameCount(int v);
    bool CheckShowNativeReview();
    void RequestReview(bool isAuto) { (void)isAuto; }

protected:
    void Awake() override; // own creation handler
    void Start() override;

private:
    // Once per launch: a level reward the last game left uncollected is paid.
    void PayRewardLeftUncollected();

    bool isStarted = false, isFinished = false, isGameOver = false, isContinueUsed = false,
         isFeverMode = false;
    bool anyPerfectFailed = false;
    int continueUsedCount = 0;
    int perfectStreak = 0;
    int score = 0;
    int difficultyScoreCounter = 0;
    float globalDifficulty = 0;
    float feverDial = 0;
    float leftTime = 0;
    double levelStartGameTime = 0;
    bool hasLevelResult = false;
    CorvidGames::LevelEndResult levelResult;
    void StartLevelBookkeeping();
    void ShowTimer(bool show);
    void ShowCollected(bool show);
    td::Routine LevelEndFallback(CorvidGames::LevelEndResult result, int levelIndex);
    float bestAtRunStart = 0;
    bool isResuming = false;
    bool passedBestAnnounced = false;

    td::Routine ResumeCountdown();
};
