#pragma once
// The base store of player state: the first-launch flag, the best endless score
// and the coin balance. Every persistent property is a StoredValue: the first
// read loads the key (or its default), every write updates the cache and stores
// the key at once; booleans are stored as 1 and 0.
#include "common/StoredValue.h"
#include "framework/MonoSingleton.h"

class VexUserDataManager : public CorvidGames::MonoSingleton<VexUserDataManager> {
public:
    static constexpr const char* NewUserKey = "IsNewUser";
    static constexpr const char* HighScoreKey = "HighScore";
    static constexpr const char* CurrencyKey = "CurrencyKey";

    // Best score assumed before any run has been recorded (the default of "HighScore"). Set in the scene.
    float DefaultHighscore = 0;

    // True until the app quits when this launch is the first on the device.
    bool IsNewUser() const { return isNewUser; }
    float HighScore();
    int Currency();
    // Apart from Init(), only the coin counter writes the balance.
    void SetCurrency(int value);

    void Init() override;
    void Start() override;

    // Records a new best score; a score equal to the best counts. Non-finite scores are refused.
    bool AddNewScore(float score);
    bool AddNewScore(int score);

    // The balance after adding `amount` (which may be negative): clamped to 0..INT32_MAX, so a
    // large reward saturates instead of wrapping. The coin counter adds through this.
    static int BalanceAfterAdding(int balance, int amount);

private:
    bool isNewUser = false;
    // Its default is DefaultHighscore, set in the scene.
    StoredValue<float> highScore{HighScoreKey, 0.0f};
    StoredValue<int> currency{CurrencyKey, 0};
};
