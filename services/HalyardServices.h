#pragma once
// The publisher services of the desktop build, chosen at start-up and kept for the whole
// run: the crash reporter over the data folder, the analytics file (or none), and the
// games service whose board lives in the save store.
#include <memory>
#include <string>

namespace HalyardSDK {

class AnalyticsFanout;
class AnalyticsFileWriter;
class DesktopGamesService;
class OnlineClient;

struct HalyardServicesOptions {
    std::string dataDir;       // the save store's folder
    std::string storePath;     // the save store's file; empty or "memory" when it is not kept
    bool analyticsOff = false; // no analytics file
    bool gamesOffline = false; // the games service cannot be reached
    // Headless runs go faster than real time: the sign-in answers at once instead of after its
    // simulated wait, so that a run of a few simulated seconds still sees it.
    bool headless = false;
    std::string serverUrl; // the game server; empty: offline
};

class HalyardServices {
public:
    explicit HalyardServices(const HalyardServicesOptions& options);
    // Writes out the analytics still in memory and detaches the services.
    ~HalyardServices();
    HalyardServices(const HalyardServices&) = delete;
    HalyardServices& operator=(const HalyardServices&) = delete;

    DesktopGamesService* Games() const { return games_.get(); }
    AnalyticsFileWriter* AnalyticsFile() const { return analytics_.get(); }
    OnlineClient* Online() const { return online_.get(); }

private:
    std::unique_ptr<AnalyticsFileWriter> analytics_;
    std::unique_ptr<DesktopGamesService> games_;
    std::unique_ptr<OnlineClient> online_;
    std::unique_ptr<AnalyticsFanout> fanout_;
    int reportProvider_ = 0;
};

} // namespace HalyardSDK
