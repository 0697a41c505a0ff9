/*
 * Loads and stores the launch flag, coin balance and best score through the preferences. Init must
 * read the new-user flag before it writes 1, or no launch would count as the first. The best score
 * is reloaded later, in Start, once its default has been taken from the scene setting.
 */
#include "progress/VexUserDataManager.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

void VexUserDataManager::Init() {
    MonoSingleton::Init();
    auto& prefs = td::Prefs::Current();
    isNewUser = prefs.GetInt(NewUserKey, 0) == 0;
    prefs.SetInt(NewUserKey, 1);
    SetCurrency(prefs.GetInt(CurrencyKey, 0));
}

void VexUserDataManager::Start() {
    highScore.SetDefault(DefaultHighscore);
    highScore.Reload();
}

float VexUserDataManager::HighScore() {
    highScore.SetDefault(DefaultHighscore);
    return highScore.Get();
}

int VexUserDataManager::Currency() {
    return currency.Get();
}

void VexUserDataManager::SetCurrency(int value) {
    currency.Set(value);
}

bool VexUserDataManager::AddNewScore(float score) {
    // NaN fails the comparison below, so without this test it would be stored as the best score.
    if (!std::isfinite(score)) {
        td::Log::Warning("VexUserDataManager: ignoring a non-finite score");
        return false;
    }
    if (HighScore() > score) return false;
    highScore.Set(score);
    return true;
}

bool VexUserDataManager::AddNewScore(int score) {
    return AddNewScore(static_cast<float>(score));
}

int VexUserDataManager::BalanceAfterAdding(int balance, int amount) {
    // Summed in 64 bits to avoid int overflow: 2147483600 + 100 gives 2147483647, and 30 - 50
    // gives 0.
    const std::int64_t sum = static_cast<std::int64_t>(balance) + amount;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < 0) return 0;
    return static_cast<int>(sum);
}
