/*
 * Points the crash reporter at its folder and gives it the build id and application ids.
 */
#include "services/Halyard/CrashLogManager.h"
#include "BuildId.h"
#include "PublisherSettings.h"
#include "platform/CrashReporter.h"

namespace HalyardSDK {

CrashLogManager::CrashLogManager() : androidAppId(TD_CRASH_APP_ID_ANDROID), iosAppId(TD_CRASH_APP_ID_IOS) {}

std::string CrashLogManager::CrashFolder(const std::string& dataDir) {
    // An empty data folder stands for the current directory, "."; without that the path would
    // begin at the root.
    return (dataDir.empty() ? std::string(".") : dataDir) + "/" + CrashReporter::kFolderName;
}

bool CrashLogManager::InstallReporter(const std::string& dataDir) {
    const std::string folder = CrashFolder(dataDir);
    // Announced before the install, so nothing written by the reporter installed below can be
    // among them.
    CrashReporter::AnnounceWaitingReports(folder);
    CrashReporter::Config config;
    config.folder = folder;
    config.buildId = TD_BUILD_ID;
    config.appId = std::string("android ") + TD_CRASH_APP_ID_ANDROID + ", ios " + TD_CRASH_APP_ID_IOS;
    return CrashReporter::Install(config);
}

} // namespace HalyardSDK
