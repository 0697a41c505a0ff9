#pragma once
// The game's only reader of remote configuration: one typed accessor per value,
// each with a built-in default that applies while the service has delivered
// nothing. The feedback flag and the drift mode are mirrored into the
// preferences store, and the game reads those two from there.
#include "engine/core/Event.h"
#include "framework/MonoSingleton.h"
#include <string>
#include <string_view>

class CloudConfigManager : public CorvidGames::MonoSingleton<CloudConfigManager> {
public:
    static constexpr const char* KRY_UNLOCK_LEVEL_CONG = "unlock_level";
    static constexpr const char* KRY_CONTINUE_USED_COUNT = "continue_use";
    static constexpr const char* KRY_FEEDBACK_CONG = "fb_conf";
    static constexpr const char* KRY_FEEDBACK_TEMP = "feedback_temp";
    static constexpr const char* KRY_DRIFT_MODE = "Drift_mode";
    static constexpr const char* DRIFT_MODE = "drift_mode";
    static constexpr const char* DRIFT_MODE_TEMP = "drift_mode_temp";
    static constexpr const char* UNLOCK_LEVEL_CONG_DEFAULT = "20";
    static constexpr const char* CONTINUE_USED_COUNT_DEFAULT = "1";
    static constexpr const char* FEEDBACK_CONG_DEFAULT = "1";
    static constexpr const char* DRIFT_MODE_FREE = "0";
    static constexpr const char* DRIFT_MODE_NORMAL = "1";
    static constexpr const char* DRIFT_MODE_DEFAULT = "2";

    // Read from the service at every call (a refresh during play counts at the next call);
    // a value that is not a whole number gives one warning and the default.
    static int GetUnLockLevelCloudConfig();
    static int GetContinueUsedCountCloudConfig();
    // A 32-bit whole number in decimal, surrounding white space and a leading sign allowed.
    static bool ParseInt32(std::string_view text, int& out);

    // First read loads "feedback_temp" (default 1); a write that changes the value stores it.
    bool FeedbackConfig();
    void SetFeedbackConfig(bool value);

    static void RefreshDriftMode();
    static void SetDriftModeTemp(std::string_view mode);
    static std::string GetDriftModeTemp();
    static std::string GetDriftMode();
    static bool IsNormalMode() { return true; }

    // The handler of the service's refresh notification.
    void MyOnCommandCenterUpdateFunction();

    void Awake() override;
    void OnDestroy() override;

    bool feedbackConfig = true;
    bool feedbackConfigLoaded = false;

private:
    td::ListenerId updatedId_ = 0;
};
