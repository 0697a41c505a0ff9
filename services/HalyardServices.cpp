/*
 * Brings up the crash reporter, analytics and the games service at start-up, and detaches the last
 * two in the destructor. This object owns the analytics writer and the games service, while
 * Analytics and GameCenterManager are handed plain pointers, so it must outlive their use.
 */
#include "services/HalyardServices.h"
#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsFileWriter.h"
#include "platform/DesktopGamesService.h"
#include "services/GameCenterManager.h"
#include "services/Halyard/CrashLogManager.h"
#include <cstdlib>

namespace HalyardSDK {

namespace {
std::string LocalPlayerName() {
    // The first variable that is set and not empty wins, so an empty USER falls through to
    // USERNAME.
    for (const char* var : {"USER", "USERNAME", "LOGNAME"})
        if (const char* v = std::getenv(var); v && *v) return v;
    return "Player";
}
} // namespace

HalyardServices::HalyardServices(const HalyardServicesOptions& options) {
    // Installed first, ahead of the other services; the result is not used, so start-up goes on
    // even if it fails.
    CrashLogManager::InstallReporter(options.dataDir);

    Analytics::SetRecording(false);
    if (options.analyticsOff) {
        td::Log::Info("analytics: off (--analytics-off); no events are written");
    } else if (options.dataDir.empty()) {
        td::Log::Warning("analytics: no data folder; no events are written");
    } else {
        analytics_ =
            std::make_unique<AnalyticsFileWriter>(options.dataDir + "/" + AnalyticsFileWriter::kFileName);
        Analytics::SetBackend(analytics_.get());
    }

    DesktopGamesService::Options g;
    // An empty path and "memory" both lead to ":memory:", so the board is kept only when the save
    // store is.
    const bool kept = !options.storePath.empty() && options.storePath != "memory";
    g.databasePath = kept ? options.storePath : ":memory:";
    g.player = LocalPlayerName();
    g.online = !options.gamesOffline;
    if (options.headless) g.signInMs = 0;
    games_ = std::make_unique<DesktopGamesService>(g);
    GameCenterManager::SetService(games_.get());

    reportProvider_ = td::RunReport::Shared().AddProvider([this](td::RunReport& r) {
        r.SetInt("analytics_events", Analytics::SentCount());
        if (analytics_) {
            // Flushed first, so that the written count takes in events still waiting in memory.
            Analytics::Flush();
            r.SetInt("analytics_written", analytics_->Written());
        }
        r.SetInt("leaderboard_signed_in", games_->SignedIn() ? 1 : 0);
    });
}

HalyardServices::~HalyardServices() {
    // The provider captures this and reads both services, so it is removed before they go.
    td::RunReport::Shared().RemoveProvider(reportProvider_);
    GameCenterManager::SetService(nullptr);
    // The flush needs the writer still attached. The members are destroyed after this body, so
    // both pointers are cleared while their objects still exist.
    Analytics::Flush();
    Analytics::SetBackend(nullptr);
}

} // namespace HalyardSDK
