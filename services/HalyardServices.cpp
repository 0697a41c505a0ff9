/*
 * Builds the run's services and connects them to the global entry points: Analytics,
 * GameCenterManager and the run report. These receive plain pointers to objects owned here, so the
 * destructor detaches them before the members are freed. The online client is optional, and its
 * presence decides where events go and whether the games service gets a server link.
 */
#include "services/HalyardServices.h"
#include "BuildId.h"
#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsFanout.h"
#include "platform/AnalyticsFileWriter.h"
#include "platform/DesktopGamesService.h"
#include "platform/OnlineClient.h"
#include "services/GameCenterManager.h"
#include "services/Halyard/CrashLogManager.h"
#include <cstdlib>

namespace HalyardSDK {

namespace {
std::string LocalPlayerName() {
    // The first variable that is set and not empty wins: with USER empty and USERNAME "player1"
    // the name is "player1".
    for (const char* var : {"USER", "USERNAME", "LOGNAME"})
        if (const char* v = std::getenv(var); v && *v) return v;
    return "Player";
}
} // namespace

HalyardServices::HalyardServices(const HalyardServicesOptions& options) {
    // Comes first, so the reporter is installed before the other services start.
    CrashLogManager::InstallReporter(options.dataDir);

    Analytics::SetRecording(false);
    if (!options.serverUrl.empty()) {
        OnlineOptions o;
        o.serverUrl = options.serverUrl;
        o.storePath = options.storePath;
        o.dataDir = options.dataDir;
        o.buildId = TD_BUILD_ID;
#ifdef __EMSCRIPTEN__
        // No threads in the browser: the page's fetch, stepped by the main loop.
        online_ = std::make_unique<OnlineClient>(o, MakeFetchClient());
#else
        online_ = std::make_unique<OnlineClient>(o, MakeCurlClient());
#endif
        // A client that fails to start is dropped, so each later test of online_ treats the run as
        // offline.
        if (online_->Start())
            td::Log::Info("online: using the game server " + options.serverUrl);
        else
            online_.reset();
    }
    // These conditions govern the local file only. If online_ exists, events still go to it
    // through the last branch of the backend choice below.
    if (options.analyticsOff) {
        td::Log::Info("analytics: off (--analytics-off); no events are written");
    } else if (options.dataDir.empty()) {
        td::Log::Warning("analytics: no data folder; no events are written");
    } else {
        analytics_ =
            std::make_unique<AnalyticsFileWriter>(options.dataDir + "/" + AnalyticsFileWriter::kFileName);
    }
    // The events go to the local file and, with a game server, to its outbox as well.
    if (analytics_ && online_) {
        // Needed only for two receivers; a single one is set as the backend directly. With
        // neither, no backend is set.
        fanout_ = std::make_unique<AnalyticsFanout>();
        fanout_->Add(analytics_.get());
        fanout_->Add(online_.get());
        Analytics::SetBackend(fanout_.get());
    } else if (analytics_) {
        Analytics::SetBackend(analytics_.get());
    } else if (online_) {
        Analytics::SetBackend(online_.get());
    }

    DesktopGamesService::Options g;
    // An empty path and "memory" both become ":memory:"; any other path is passed on, so the board
    // shares the save store's file.
    const bool kept = !options.storePath.empty() && options.storePath != "memory";
    g.databasePath = kept ? options.storePath : ":memory:";
    g.player = LocalPlayerName();
    g.online = !options.gamesOffline;
    if (options.headless) g.signInMs = 0;
    games_ = std::make_unique<DesktopGamesService>(g);
    // online_ may be null here, which leaves the games service without a server link.
    games_->SetOnline(online_.get());
    GameCenterManager::SetService(games_.get());

    reportProvider_ = td::RunReport::Shared().AddProvider([this](td::RunReport& r) {
        r.SetInt("analytics_events", Analytics::SentCount());
        if (analytics_) {
            // Flushed before Written() is read, so that events still in memory are counted too.
            Analytics::Flush();
            r.SetInt("analytics_written", analytics_->Written());
        }
        r.SetInt("leaderboard_signed_in", games_->SignedIn() ? 1 : 0);
        if (online_) {
            const OnlineStatus st = online_->Status();
            r.SetInt("online_signed_in", st.signedIn ? 1 : 0);
            r.SetInt("online_reachable", st.reachable ? 1 : 0);
            r.SetInt("online_events_acked", st.eventsAcked);
            r.SetInt("online_runs_submitted", st.runsSubmitted);
            r.SetInt("online_runs_accepted", st.runsAccepted);
            r.SetInt("online_outbox_rows", st.outboxRows);
        }
    });
}

HalyardServices::~HalyardServices() {
    // The provider reads the members through this, so it goes first, while they all still exist.
    td::RunReport::Shared().RemoveProvider(reportProvider_);
    GameCenterManager::SetService(nullptr);
    // Members are destroyed in reverse order of declaration, online_ before games_, so games_ has
    // to let go of the client here.
    if (games_) games_->SetOnline(nullptr);
    // Must come before the backend is cleared, since the flush needs it to deliver what is left.
    Analytics::Flush();
    Analytics::SetBackend(nullptr);
    // The last events and the session's best run get a few seconds to reach a server that answers;
    // what does not stays in the outbox for the next start.
    if (online_) online_->Finish(std::chrono::milliseconds(4000));
}

} // namespace HalyardSDK
