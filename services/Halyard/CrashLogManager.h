#pragma once
// The crash reporter's component: holds the reporter's application ids (build settings)
// and, at start-up, installs the reporter over the data folder's crashes/ and announces
// reports left by an earlier run.
#include "engine/core/Component.h"
#include <string>

namespace HalyardSDK {

class CrashLogManager : public td::Component {
public:
    std::string androidAppId;
    std::string iosAppId;

    CrashLogManager();
    void Start() override {}

    // `<dataDir>/crashes`. False (logged) when reports cannot be written there.
    static bool InstallReporter(const std::string& dataDir);
    static std::string CrashFolder(const std::string& dataDir);
};

} // namespace HalyardSDK
