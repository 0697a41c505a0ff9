#pragma once
// The desktop's ad network: a rewarded-video SDK that behaves like a real one
// without a server. It starts a short while after launch, loads a video with a
// latency, fills a request with a given probability, lets a loaded video expire,
// can be offline, and shows a video through a presenter (the sponsored screen)
// or, without one, resolves the show at once as watched to the end.
//
// Two clocks: the worker clock runs a thread of its own that waits in real time
// and hands notifications to the main-thread dispatcher; the stepped clock
// (headless runs, tests) moves only when Advance is called, so a run with a
// given seed gets the same notifications on the same frames.
#include "platform/MainThreadDispatcher.h"
#include "platform/RewardedVideoSdk.h"
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace AdNetwork {

struct AdNetworkOptions {
    float fill = 1.0f;           // chance that a request is filled, 0..1
    int latencyMs = 800;         // from a request to its answer
    double expireSeconds = 1800; // a loaded video expires after this long
    bool offline = false;        // no network: every load fails, reachability says so
};

// Reads "fill=F,latency=MS,expire=S,offline" (any subset, any order; empty: defaults).
// False with a message naming the bad part.
bool ParseAdNetworkOptions(std::string_view options, AdNetworkOptions& out, std::string& error);

// Shows a video to the player and reports back on the main thread.
class IAdPresenter {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void OnAdClicked() = 0;
        // completed: watched to the end (the reward is earned).
        virtual void OnAdFinished(bool completed) = 0;
    };
    virtual ~IAdPresenter() = default;
    virtual void Present(double seconds, Listener& listener) = 0;
};

class SimulatedAdNetwork : public IRewardedVideoSdk, private IAdPresenter::Listener {
public:
    enum class Clock { Worker, Stepped };
    static constexpr double kInitSeconds = 0.5;
    static constexpr double kVideoSeconds = 6;
    static constexpr const char* kNoFill = "No ad available (no fill)";
    static constexpr const char* kOffline = "No network connection";
    static constexpr const char* kNotStarted = "The ad network has not started";
    static constexpr const char* kNothingToShow = "No video ready to show";
    static constexpr const char* kRewardLabel = "Reward";

    SimulatedAdNetwork(
        const AdNetworkOptions& options, std::uint64_t seed, Clock clock, std::string adUnitId,
        CorvidGames::MainThreadDispatcher& dispatcher = CorvidGames::MainThreadDispatcher::Shared());
    ~SimulatedAdNetwork() override;

    // Starts the SDK: it reports itself initialised after kInitSeconds.
    void Start();
    // Stepped clock: moves the network's time on (seconds) and hands over what fell due.
    void Advance(double seconds);
    // Null: shows resolve at once.
    void SetPresenter(IAdPresenter* presenter) { presenter_ = presenter; }
    const AdNetworkOptions& Options() const { return options_; }
    Clock GetClock() const { return clock_; }
    // Requests that started a load, videos shown and rewards earned so far.
    int LoadsStarted() const;
    int VideosShown() const;
    int RewardsEarned() const;

    void LoadRewardedVideoPluginsForAdUnits(const std::vector<std::string>& adUnitIds) override;
    void RequestRewardedVideo(std::string_view adUnitId,
                              const std::vector<MediationSetting>* mediationSettings,
                              std::string_view keywords, std::string_view userDataKeywords, double latitude,
                              double longitude, std::string_view customerId) override;
    bool HasRewardedVideo(std::string_view adUnitId) const override;
    void ShowRewardedVideo(std::string_view adUnitId, std::string_view customData) override;

private:
    enum class Note { Initialized, Loaded, Failed, Expired, Clicked, Closed, Reward };
    struct Notification {
        Note note;
        std::string unit;
        std::string text;
    };
    enum class TimerKind { InitDone, LoadDone, Expire };
    struct Timer {
        double due;
        TimerKind kind;
        std::string unit;
        bool filled = false;
        std::uint64_t generation = 0;
    };
    struct Unit {
        std::string id;
        bool loading = false;
        bool ready = false;
        std::uint64_t generation = 0; // bumped when a ready video is used or expires
    };

    void OnAdClicked() override;
    void OnAdFinished(bool completed) override;

    double NowLocked() const;
    Unit* FindLocked(std::string_view id);
    const Unit* FindLocked(std::string_view id) const;
    void AddTimerLocked(Timer t);
    // Fires the timers due by now; true when something was queued for the main thread.
    bool FireDueLocked();
    void NotifyLocked(Note note, std::string_view unit, std::string_view text = {});
    void PostDelivery();
    void Deliver();
    void WorkerLoop();
    double NextRandom();

    AdNetworkOptions options_;
    Clock clock_;
    std::string adUnitId_;
    CorvidGames::MainThreadDispatcher& dispatcher_;
    IAdPresenter* presenter_ = nullptr;
    std::string showingUnit_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::uint64_t rng_;
    double steppedNow_ = 0;
    double startedAt_ = 0;
    bool started_ = false;
    bool initialized_ = false;
    bool stop_ = false;
    bool deliveryPosted_ = false;
    int loadsStarted_ = 0;
    int videosShown_ = 0;
    int rewardsEarned_ = 0;
    std::vector<Unit> units_;
    std::vector<Timer> timers_;
    std::vector<Notification> outbox_;
    std::vector<Notification> delivering_; // main thread only
    std::thread worker_;
};

} // namespace AdNetwork
