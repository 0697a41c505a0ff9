#pragma once
// Reports app starts, first installs and the time spent in the app. Lives in the
// start scene: the start steps run before its first frame, the use time when the app quits.
#include "engine/prefs/FileTime.h"
#include "framework/VexBehaviour.h"
#include <string>

class InitStatistic : public CorvidGames::VexBehaviour {
public:
    static constexpr const char* APP_OPEN = "app_open";
    static constexpr const char* NEW_INSTALL = "new_install";
    static constexpr const char* USE_TIME = "use_time";
    static constexpr const char* KEY_APP_NEW_INSTALL = "key_new_install";
    static constexpr const char* KEY_APP_START_DATE = "key_app_start_date";

    void Start() override;
    void OnApplicationQuit() override;

    // Local date and time to the second, "2026-12-25 08:30:05"; parsing answers false on
    // anything else. Both follow the game clock.
    static std::string FormatLocal(td::FileTime t);
    static bool ParseLocal(const std::string& text, td::FileTime& out);

private:
    bool quitReported_ = false;
};
