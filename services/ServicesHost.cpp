/*
 * Builds the simulated ad network, the remote configuration service and either a URL opener or a
 * rumble device, and puts the network, opener and device into the process-wide slots they are
 * reached through. Configure comes before Start, which builds the network from the parsed ad
 * options. AddServiceObjects comes after Start, because it asks the installed network which clock
 * it runs on. The destructor empties the slots in its body, while the owned objects still exist.
 */
#include "services/ServicesHost.h"
#include "ServiceSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/RunReport.h"
#include "engine/core/Time.h"
#include "engine/prefs/PrefsStore.h"
#include "framework/ScreenDirectory.h"
#include "platform/MainThreadDispatcher.h"
#include "services/AdsManager.h"
#include "services/CloudConfigManager.h"
#include "services/MainThreadExecuter.h"
#include "services/Toast.h"

namespace {

// Moves a network on the stepped clock by each frame's real delta (fixed in headless runs).
class AdNetworkClock : public td::Component {
public:
    AdNetwork::SimulatedAdNetwork* network = nullptr;
    void Update() override {
        // Unscaled time, so a time scale of zero does not hold up the network.
        if (network) network->Advance(td::Time::unscaledDeltaTime());
    }
};

// The preview's listener: the player's choice goes nowhere.
class PreviewListener : public AdNetwork::IAdPresenter::Listener {
public:
    void OnAdClicked() override {}
    void OnAdFinished(bool) override {}
};

} // namespace

ServicesHost::~ServicesHost() {
    // The provider holds a raw pointer to the network, so it is taken out before network_ is
    // freed.
    if (reportId_) td::RunReport::Shared().RemoveProvider(reportId_);
    // Taken out only if it is still this host's network; one installed later by somebody else
    // stays.
    if (network_ && &AdNetwork::Sdk() == network_.get()) AdNetwork::SetSdk(nullptr);
    CorvidGames::Haptic::HapticFeedback::Instance().SetDevice(nullptr);
    CorvidGames::UrlOpener::SetOpener(nullptr);
    if (remote_) remote_->StopWatching();
    // Nothing drains the queue any more; drop what still points at the services.
    CorvidGames::MainThreadDispatcher::Shared().Clear();
}

bool ServicesHost::Configure(const ServiceOptions& options, std::string& error) {
    // The options are stored even when the ads text is then refused.
    options_ = options;
    return AdNetwork::ParseAdNetworkOptions(options.ads, ads_, error);
}

void ServicesHost::Start(bool headless, std::uint64_t seed) {
    using AdNetwork::SimulatedAdNetwork;
    // Headless runs put the network on the frame clock, so a seed gives the same run every time;
    // so does the browser, which has no threads.
#ifdef __EMSCRIPTEN__
    const bool stepped = true;
#else
    const bool stepped = headless;
#endif
    network_ = std::make_unique<SimulatedAdNetwork>(
        ads_, seed, stepped ? SimulatedAdNetwork::Clock::Stepped : SimulatedAdNetwork::Clock::Worker,
        TD_REWARDED_AD_UNIT);
    // Only a run with a window gets a presenter; in a headless run presenter_ stays null.
    if (!headless) {
        presenter_ = std::make_unique<AdNetwork::SponsoredScreenPresenter>();
        network_->SetPresenter(presenter_.get());
    }
    AdNetwork::SetSdk(network_.get());
    network_->Start();
    reportId_ = td::RunReport::Shared().AddProvider([net = network_.get()](td::RunReport& r) {
        r.SetInt("ad_loads", net->LoadsStarted());
        r.SetInt("ad_videos_shown", net->VideosShown());
        r.SetInt("ad_rewards", net->RewardsEarned());
        r.SetInt("toasts_shown", Toast::Instance().ShownCount());
    });

    const std::string dir = options_.dataDir.empty() ? td::Prefs::DefaultDataDir() : options_.dataDir;
    remote_ = std::make_unique<HalyardSDK::RemoteConfigService>(dir, options_.remote);
    remote_->LoadNow();
    remote_->StartWatching(1.0);

    // One of the two is made, never both: a headless run gets the logging opener and no rumble, a
    // run with a window gets rumble and leaves the opener as it was.
    if (headless) {
        quietOpener_ = std::make_unique<CorvidGames::LoggingUrlOpener>();
        CorvidGames::UrlOpener::SetOpener(quietOpener_.get());
    } else {
        rumble_ = std::make_unique<CorvidGames::Haptic::ControllerRumbleDevice>();
        CorvidGames::Haptic::HapticFeedback::Instance().SetDevice(rumble_.get());
    }
}

void AddServiceObjects(td::Engine& e) {
    e.CreateObject("MainThreadExecuter")->AddComponent<CorvidGames::MainThreadExecuter>();
    // The pointer cast gives null for a network of another type, and a network on the worker clock
    // moves by itself, so in both cases no clock object is created.
    if (auto* net = dynamic_cast<AdNetwork::SimulatedAdNetwork*>(&AdNetwork::Sdk());
        net && net->GetClock() == AdNetwork::SimulatedAdNetwork::Clock::Stepped) {
        auto* clock = e.CreateObject("AdNetworkClock")->AddComponent<AdNetworkClock>();
        clock->network = net;
    }
    e.CreateObject("AdsManager")->AddComponent<AdsManager>();
    e.CreateObject("CloudConfigManager")->AddComponent<CloudConfigManager>();
}

void RegisterServiceScreens() {
    CorvidGames::ScreenDirectory::Register("toast", [] {
        // Takes the same way as any other message, so it waits behind a showing toast and counts
        // in the report's toasts_shown.
        Toast::Instance().ShowToast(AdsManager::TOAST_NO_VIDEO);
        return true;
    });
    CorvidGames::ScreenDirectory::Register("sponsored", [] {
        // Static, so the reference handed to Present stays valid after this function has returned.
        static PreviewListener preview;
        AdNetwork::SponsoredScreenPresenter().Present(AdNetwork::SimulatedAdNetwork::kVideoSeconds, preview);
        return true;
    });
}
