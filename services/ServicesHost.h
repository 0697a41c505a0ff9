#pragma once
// Starts the desktop stand-ins of the platform services and installs them:
// the simulated ad network, the remote configuration service, the haptics
// device and the URL opener. main() owns one for the whole run; it must
// outlive the engine. AddServiceObjects puts the service managers into the
// loader scene.
#include "platform/Haptics.h"
#include "platform/RemoteConfigService.h"
#include "platform/SimulatedAdNetwork.h"
#include "platform/SponsoredScreen.h"
#include "platform/UrlOpener.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace td {
class Engine;
}

struct ServiceOptions {
    std::string ads;                 // the --ads text
    std::vector<std::string> remote; // --remote key=value, in order
    std::string dataDir;             // the data folder (empty: the default one)
};

class ServicesHost {
public:
    ServicesHost() = default;
    ~ServicesHost();
    ServicesHost(const ServicesHost&) = delete;
    ServicesHost& operator=(const ServicesHost&) = delete;

    // Checks the options; false with a message for a bad --ads.
    bool Configure(const ServiceOptions& options, std::string& error);
    // Starts and installs everything (after Configure, once it is known whether the run has a window).
    void Start(bool headless, std::uint64_t seed);

    AdNetwork::SimulatedAdNetwork* Network() const { return network_.get(); }
    HalyardSDK::RemoteConfigService* Remote() const { return remote_.get(); }

private:
    ServiceOptions options_;
    AdNetwork::AdNetworkOptions ads_;
    std::unique_ptr<AdNetwork::SimulatedAdNetwork> network_;
    std::unique_ptr<AdNetwork::SponsoredScreenPresenter> presenter_;
    std::unique_ptr<HalyardSDK::RemoteConfigService> remote_;
    std::unique_ptr<CorvidGames::Haptic::ControllerRumbleDevice> rumble_;
    std::unique_ptr<CorvidGames::LoggingUrlOpener> quietOpener_;
    int reportId_ = 0;
};

// The loader scene's service objects: the main-thread executer, the ads manager, the remote
// configuration manager and, for a network on the stepped clock, the component that moves it on.
void AddServiceObjects(td::Engine& engine);

// Names the service screens for --open: "toast" (a sample message) and "sponsored" (the ad
// network's video screen, shown as a preview that grants nothing).
void RegisterServiceScreens();
