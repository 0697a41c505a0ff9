/*
 * Runs AdsManager against a simulated ad network and checks its log lines, the loads it starts,
 * the toasts and the analytics events. The network queues its notifications on a dispatcher and
 * the handlers run when that queue is drained, so a test moves time on and then drains, as a frame
 * loop would. Make builds the parts in a fixed order and TearDown takes them apart; both change
 * process-wide state such as the current prefs and the SDK pointer. Further tests cover option
 * parsing, placement ids, GameManager's reward check and the holder for placement handlers.
 */
#include "ServicesFixture.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefsStore.h"
#include "platform/MainThreadDispatcher.h"
#include "platform/SimulatedAdNetwork.h"
#include "services/AdsManager.h"
#include "services/Toast.h"
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using AdNetwork::AdNetworkOptions;
using AdNetwork::SimulatedAdNetwork;
using CorvidGames::MainThreadDispatcher;

namespace {

// The log texts expected from AdsManager, compared as text, so a rewording there has to be
// repeated here. kFailed is only the start of its line: the network's reason follows the colon,
// and tests append it before counting.
const std::string kNotInit = "AdsManager: RequestRewardVideo: the ad unit is not initialised";
const std::string kAlready =
    "AdsManager: RequestRewardVideo: a rewarded video is already loaded, nothing to do";
const std::string kFailed = "AdsManager: HandleRewardVideoFailedToLoad: the rewarded video failed to load: ";
const std::string kExpired =
    "AdsManager: HandleRewardVideoExpired: the rewarded video expired, loading another";
const std::string kClosed = "AdsManager: HandleRewardVideoClosed: the rewarded video closed";
const std::string kClick = "AdsManager: HandleRewardVideoClick: the rewarded video was clicked";

// Every notification of the SDK, as a placement would see it.
struct NoteLog {
    std::vector<std::string> notes;
    std::vector<td::ListenerId> ids;
    AdNetwork::IRewardedVideoSdk& sdk;
    // The lambdas capture this, so a NoteLog has to stay where it was built: a copy or a move
    // would leave the SDK calling into the old object.
    explicit NoteLog(AdNetwork::IRewardedVideoSdk& s) : sdk(s) {
        ids.push_back(
            sdk.OnSdkInitializedEvent.Add([this](std::string_view) { notes.push_back("initialized"); }));
        ids.push_back(
            sdk.OnRewardedVideoLoadedEvent.Add([this](std::string_view) { notes.push_back("loaded"); }));
        ids.push_back(sdk.OnRewardedVideoFailedEvent.Add(
            [this](std::string_view, std::string_view e) { notes.push_back("failed:" + std::string(e)); }));
        ids.push_back(
            sdk.OnRewardedVideoExpiredEvent.Add([this](std::string_view) { notes.push_back("expired"); }));
        ids.push_back(
            sdk.OnRewardedVideoClickedEvent.Add([this](std::string_view) { notes.push_back("clicked"); }));
        ids.push_back(
            sdk.OnRewardedVideoClosedEvent.Add([this](std::string_view) { notes.push_back("closed"); }));
        ids.push_back(sdk.OnRewardedVideoReceivedRewardEvent.Add(
            [this](std::string_view, std::string_view, float) { notes.push_back("reward"); }));
    }
};

struct AdsTest : ::testing::Test {
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    // Declared before net because the network keeps using it: members are destroyed in reverse
    // order, so the network goes first and the dispatcher after it.
    MainThreadDispatcher dispatcher;
    std::unique_ptr<SimulatedAdNetwork> net;
    std::unique_ptr<NoteLog> notes;
    td::Engine engine;
    AdsManager* ads = nullptr;
    LogRecorder log;

    // Can be called again within one test once TearDown has run. Prefs and the log recorder belong
    // to the fixture and carry over, while the network, the note log and the manager are new each
    // time.
    void Make(AdNetworkOptions o, SimulatedAdNetwork::Clock clock = SimulatedAdNetwork::Clock::Stepped) {
        td::Prefs::SetCurrent(prefs.get());
        HalyardSDK::Analytics::ClearRecorded();
        Toast::Instance().Reset();
        net = std::make_unique<SimulatedAdNetwork>(o, 42, clock, "0123456789abcdef0123456789abcdef",
                                                   dispatcher);
        // The SDK pointer is set before the manager is created, and Start comes last, after one
        // frame. The manager is thus in place before the network can report that it is
        // initialised.
        AdNetwork::SetSdk(net.get());
        notes = std::make_unique<NoteLog>(*net);
        ads = engine.CreateObject("ads")->AddComponent<AdsManager>();
        engine.Tick(1.0f / 60);
        net->Start();
    }
    // Moves the network on and hands its notifications over, as frames would.
    void Run(double seconds) {
        // Time moves first and the queue is drained second. A load that a handler requests during
        // the drain is therefore timed from the end of the step, not from the moment inside it
        // when the notification arose.
        net->Advance(seconds);
        dispatcher.Drain();
    }
    // Stops exactly at the moment of initialisation. The drain delivers that notification and the
    // manager answers it with its first load, so latencies in the tests count from here.
    void Init() { Run(SimulatedAdNetwork::kInitSeconds); }
    // Also called by hand between two Makes. It leaves ads pointing at the destroyed component, so
    // before it runs again either Make must assign a new one or the test must set ads to null.
    void TearDown() override {
        if (ads) engine.DestroyImmediate(&ads->Object());
        dispatcher.Clear();
        AdNetwork::SetSdk(nullptr);
        // Reachability is shared by the whole process; without this reset an offline test would
        // leave the next one offline.
        AdNetwork::SetInternetReachability(AdNetwork::NetworkReachability::ReachableViaLocalAreaNetwork);
        td::Prefs::SetCurrent(nullptr);
    }
};

AdNetworkOptions Opts(float fill, int latencyMs = 800, double expire = 1800, bool offline = false) {
    AdNetworkOptions o;
    o.fill = fill;
    o.latencyMs = latencyMs;
    o.expireSeconds = expire;
    o.offline = offline;
    return o;
}

} // namespace

TEST_F(AdsTest, BeforeTheSdkStartsNoLoadIsRequested) {
    Make(Opts(1));
    EXPECT_EQ(ads->getRewardLoadFailReason(), "Not Initialize");
    EXPECT_FALSE(ads->isRewardReady());
    // The readiness test is what asks for a video here. The manager turns the request down with
    // one log line, and the network's load counter stays at 0.
    EXPECT_EQ(log.Count(kNotInit), 1);
    EXPECT_FALSE(ads->isRewardAdLoading);
    EXPECT_EQ(net->LoadsStarted(), 0);
}

TEST_F(AdsTest, NotificationTableFromStartToTheFirstAnswer) {
    struct Case {
        const char* name;
        AdNetworkOptions opts;
        std::vector<std::string> notes;
        bool ready;
        std::string reason;
    } cases[] = {
        {"fill 1", Opts(1), {"initialized", "loaded"}, true, "Loading"},
        {"fill 0",
         Opts(0),
         {"initialized", "failed:No ad available (no fill)"},
         false,
         "No ad available (no fill)"},
        {"offline",
         Opts(1, 800, 1800, true),
         {"initialized", "failed:No network connection"},
         false,
         "No network connection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the previous case. In the first round there is no manager yet, which the
        // null check in TearDown allows for.
        TearDown();
        Make(c.opts);
        Init();
        EXPECT_TRUE(ads->isSdkInitialized);
        EXPECT_TRUE(ads->isRewardAdLoading);
        EXPECT_EQ(ads->getRewardLoadFailReason(), "Loading");
        // The two steps straddle the 800 ms latency: after 0.799 s the load is still open, after
        // 0.801 s it has been answered.
        Run(0.799);
        EXPECT_TRUE(ads->isRewardAdLoading) << "the answer comes after the latency";
        Run(0.002);
        EXPECT_EQ(notes->notes, c.notes);
        EXPECT_FALSE(ads->isRewardAdLoading);
        // A successful load does not clear the reason, so the case with fill 1 expects "Loading"
        // even though the video is ready.
        EXPECT_EQ(ads->getRewardLoadFailReason(), c.reason);
        EXPECT_EQ(net->HasRewardedVideo(ads->RewardedVideo_AdUnit[0]), c.ready);
        // The recorder is not emptied between cases. A count of 1 still holds because the two
        // failing cases have different reasons, and so different lines.
        if (!c.ready) {
            EXPECT_EQ(log.Count(kFailed + c.reason), 1);
        }
        ads->Object().SetActive(false);
        engine.DestroyImmediate(&ads->Object());
        // The component is gone, so the pointer must be null before TearDown runs again, in the
        // next round or after the test.
        ads = nullptr;
    }
}

TEST_F(AdsTest, AReadyVideoStartsNoSecondLoadAndALoadInProgressStartsNothing) {
    Make(Opts(1));
    Init();
    // Asking for readiness during a load must not start another: the counter stays at the one load
    // that Init set off.
    EXPECT_FALSE(ads->isRewardReady()) << "still loading";
    EXPECT_EQ(net->LoadsStarted(), 1);
    Run(1);
    ASSERT_TRUE(ads->isRewardReady());
    ads->requestRewardVideo();
    EXPECT_EQ(log.Count(kAlready), 1);
    EXPECT_EQ(net->LoadsStarted(), 1);
}

TEST_F(AdsTest, AFailureIsReportedUntilTheNextReadinessTestStartsANewLoad) {
    Make(Opts(0));
    Init();
    Run(1);
    EXPECT_EQ(ads->getRewardLoadFailReason(), SimulatedAdNetwork::kNoFill);
    EXPECT_EQ(net->LoadsStarted(), 1) << "no retry is scheduled";
    // Thirty more seconds pass without a second load, which shows that no timer retries. The
    // readiness test below then returns false and starts load number 2 itself, which also replaces
    // the failure reason with "Loading".
    Run(30);
    EXPECT_EQ(net->LoadsStarted(), 1);
    EXPECT_FALSE(ads->isRewardReady());
    EXPECT_EQ(net->LoadsStarted(), 2);
    EXPECT_EQ(ads->getRewardLoadFailReason(), "Loading");
}

TEST_F(AdsTest, OfflineShowSaysNoInternetAndMakesExactlyOneLoadRequest) {
    Make(Opts(1, 800, 1800, true));
    Init();
    Run(1);
    // The first load must have failed by now. If it were still running, the show would start
    // nothing and the count below would not rise.
    ASSERT_FALSE(ads->isRewardAdLoading);
    const int before = net->LoadsStarted();
    ads->tryShowRewardVideo();
    EXPECT_EQ(net->LoadsStarted(), before + 1);
    EXPECT_EQ(Toast::Instance().Showing(), "No Internet Connection");
}

TEST_F(AdsTest, OnlineWithNothingReadyShowSaysNoVideoAndLoadsOnce) {
    Make(Opts(0));
    Init();
    Run(1);
    const int before = net->LoadsStarted();
    ads->tryShowRewardVideo();
    EXPECT_EQ(Toast::Instance().Showing(), "No video available now. Please try again.");
    EXPECT_EQ(net->LoadsStarted(), before + 1);
    EXPECT_TRUE(ads->isRewardAdLoading);
}

TEST_F(AdsTest, AnExpiredVideoIsReplacedAtOnce) {
    Make(Opts(1, 800, 5));
    Init();
    Run(1);
    ASSERT_TRUE(ads->isRewardReady());
    Run(4.7); // loaded at 1.3 s, expires at 6.3 s
    EXPECT_TRUE(ads->isRewardReady());
    // The clock goes from 6.2 s to 6.4 s and passes the expiry at 6.3 s. The replacement is
    // requested in the drain at 6.4 s and takes 0.8 s, so it is ready at 7.2 s, inside the next
    // step, which ends at 7.4 s.
    Run(0.2);
    EXPECT_EQ(log.Count(kExpired), 1);
    EXPECT_TRUE(ads->isRewardAdLoading);
    EXPECT_EQ(ads->getRewardLoadFailReason(), "Loading");
    EXPECT_EQ(net->LoadsStarted(), 2);
    Run(1);
    EXPECT_TRUE(ads->isRewardReady());
    EXPECT_EQ(notes->notes, (std::vector<std::string>{"initialized", "loaded", "expired", "loaded"}));
}

TEST_F(AdsTest, AWatchedVideoRewardsBeforeClosingAndTheNextOneLoads) {
    Make(Opts(1));
    Init();
    Run(1);
    notes->notes.clear();
    ads->tryShowRewardVideo();
    EXPECT_TRUE(notes->notes.empty()) << "notifications come in a later frame";
    EXPECT_FALSE(ads->isRewardReady());
    // Drained without moving the clock: the show itself has already queued both the reward and the
    // close.
    dispatcher.Drain();
    EXPECT_EQ(notes->notes, (std::vector<std::string>{"reward", "closed"}));
    EXPECT_EQ(log.Count(kClosed), 1);
    EXPECT_TRUE(ads->isRewardAdLoading) << "closing loads the next video";
    Run(1);
    EXPECT_TRUE(ads->isRewardReady());
}

namespace {
// Stands in for the player: clicks the ad, then closes it early or watches it through.
struct ScriptedPresenter : AdNetwork::IAdPresenter {
    // Passed on when the ad finishes; false stands for closing early, which yields "closed"
    // without "reward". Both calls are made from inside Present, so the click is queued ahead of
    // the close.
    bool watch = false;
    void Present(double, Listener& l) override {
        l.OnAdClicked();
        l.OnAdFinished(watch);
    }
};
} // namespace

TEST_F(AdsTest, ClosingEarlyGivesNoRewardAndAClickIsCounted) {
    Make(Opts(1));
    ScriptedPresenter player;
    net->SetPresenter(&player);
    Init();
    Run(1);
    notes->notes.clear();
    ads->tryShowRewardVideo();
    dispatcher.Drain();
    EXPECT_EQ(notes->notes, (std::vector<std::string>{"clicked", "closed"}));
    EXPECT_EQ(log.Count(kClick), 1);
    const auto ids = AnalyticsIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), "ad_reward_click"), ids.end());
}

TEST_F(AdsTest, SameSeedSameAnswers) {
    // Plays a complete session on a network and dispatcher of its own, apart from the fixture's,
    // and returns the notes. The locals are declared so that the log goes first, then the network,
    // then the dispatcher it refers to.
    auto answers = [](std::uint64_t seed) {
        MainThreadDispatcher d;
        SimulatedAdNetwork n(Opts(0.5f, 100), seed, SimulatedAdNetwork::Clock::Stepped, "u", d);
        NoteLog l(n);
        n.Start();
        n.LoadRewardedVideoPluginsForAdUnits({"u"});
        n.Advance(1);
        d.Drain();
        for (int i = 0; i < 20; ++i) {
            // A ready video is shown first, which uses it up, so the request that follows has
            // something to load.
            if (n.HasRewardedVideo("u")) n.ShowRewardedVideo("u", {});
            n.RequestRewardedVideo("u", nullptr, {}, {}, 0, 0, {});
            // 0.2 s is longer than the 100 ms latency, so each request is answered within its own
            // round.
            n.Advance(0.2);
            d.Drain();
        }
        return l.notes;
    };
    const auto a = answers(7), b = answers(7), c = answers(8);
    EXPECT_EQ(a, b);
    // Two different seeds could in principle give equal answers. The checks after this one make
    // sure that seed 7 yields both a fill and a no fill, since a run of equal answers would prove
    // little.
    EXPECT_NE(a, c);
    EXPECT_NE(std::find(a.begin(), a.end(), "loaded"), a.end());
    EXPECT_NE(std::find(a.begin(), a.end(), "failed:No ad available (no fill)"), a.end());
}

TEST_F(AdsTest, NotificationsFromTheWorkerThreadReachTheHandlersOnTheMainThread) {
    // This network runs on real time: 20 ms of latency and an expiry after 0.3 s keep the test
    // short. The 5 s limit below only stops the loop if the second load does not come.
    Make(Opts(1, 20, 0.3), SimulatedAdNetwork::Clock::Worker);
    const auto main = std::this_thread::get_id();
    bool allOnMain = true;
    auto id = net->OnRewardedVideoLoadedEvent.Add(
        [&](std::string_view) { allOnMain = allOnMain && std::this_thread::get_id() == main; });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Frames: drain until the first video has expired and its replacement has loaded.
    while (std::chrono::steady_clock::now() < until &&
           std::count(notes->notes.begin(), notes->notes.end(), "loaded") < 2) {
        dispatcher.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The handler refers to locals of this test, while the network lives on until the fixture is
    // destroyed. Nothing is drained after the loop, so the replacement's own expiry cannot add a
    // fifth note.
    net->OnRewardedVideoLoadedEvent.Remove(id);
    EXPECT_EQ(notes->notes, (std::vector<std::string>{"initialized", "loaded", "expired", "loaded"}));
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(log.Count(kExpired), 1);
    EXPECT_FALSE(ads->isRewardAdLoading);
    EXPECT_TRUE(ads->isRewardReady());
}

TEST(AdNetworkOptions, ParsesTheSpecAndRejectsBadValues) {
    AdNetworkOptions o;
    std::string error;
    ASSERT_TRUE(AdNetwork::ParseAdNetworkOptions("", o, error));
    EXPECT_EQ(o.fill, 1.0f);
    EXPECT_EQ(o.latencyMs, 800);
    EXPECT_EQ(o.expireSeconds, 1800);
    EXPECT_FALSE(o.offline);
    ASSERT_TRUE(AdNetwork::ParseAdNetworkOptions("fill=0.5,latency=300,expire=12.5,offline", o, error))
        << error;
    // 0.5 and 12.5 are exact in binary, so the parsed values can be compared for equality.
    EXPECT_EQ(o.fill, 0.5f);
    EXPECT_EQ(o.latencyMs, 300);
    EXPECT_EQ(o.expireSeconds, 12.5);
    EXPECT_TRUE(o.offline);
    // The rules behind the list: fill lies from 0 to 1, latency is a whole number not below 0,
    // expire is above 0, offline takes no value, and unknown keys and empty items are refused.
    // "nan" needs its own case because comparisons with it are false, so a plain test for below 0
    // or above 1 would let it through.
    for (const char* bad :
         {"fill=banana", "fill=1.5", "fill=-0.1", "fill=", "latency=-5", "latency=1.5", "expire=0",
          "expire=x", "offline=1", "speed=3", "fill=0.5,,latency=3", "fill=nan"}) {
        // Emptied each round so that the message of the previous bad value cannot satisfy the
        // search for "--ads".
        error.clear();
        EXPECT_FALSE(AdNetwork::ParseAdNetworkOptions(bad, o, error)) << bad;
        EXPECT_NE(error.find("--ads"), std::string::npos) << bad;
    }
}

TEST(RewardPlacement, IdsCarryThePlacementNumber) {
    // The placement's number becomes part of the event id: Continue gives 0, CarUnlock 3 and
    // DoubleLevelReward 5. Renumbering the placements would change the ids that are sent.
    EXPECT_EQ(AdRewardShowId(RewardPlacement::Continue), "ad_reward_show_0");
    EXPECT_EQ(AdRewardShowFailPrefix(RewardPlacement::CarUnlock) + AdsManager::LOADING,
              "ad_reward_show_3:Loading");
    EXPECT_EQ(AdRewardEndId(RewardPlacement::DoubleLevelReward), "ad_reward_end_5");
}

#include "game/GameManager.h"

TEST_F(AdsTest, CanShowRewardAsksTheAdsManagerAndSendsTheContinueShowEvent) {
    Make(Opts(0));
    auto* gm = engine.CreateObject("gm")->AddComponent<GameManager>();
    EXPECT_FALSE(gm->CanShowReward());
    Init();
    Run(1);
    // The readiness test restarts the failed load before the reason is read.
    EXPECT_FALSE(gm->CanShowReward());
    auto& rec = HalyardSDK::Analytics::Recorded();
    ASSERT_GE(rec.size(), 2u);
    EXPECT_EQ(rec[rec.size() - 2].id, "ad_reward_show_0:Not Initialize");
    EXPECT_EQ(rec.back().id, "ad_reward_show_0:Loading");

    // Only the ads manager and its network are replaced. The GameManager stays in the same engine,
    // so it has to find the new manager at the next call instead of relying on the old one.
    TearDown();
    Make(Opts(1));
    Init();
    Run(1);
    HalyardSDK::Analytics::ClearRecorded();
    EXPECT_TRUE(gm->CanShowReward());
    ASSERT_EQ(HalyardSDK::Analytics::Recorded().size(), 1u);
    EXPECT_EQ(HalyardSDK::Analytics::Recorded()[0].id, "ad_reward_show_0");
    EXPECT_EQ(HalyardSDK::Analytics::Recorded()[0].value, 0.0f);
    using Kind = std::remove_cvref_t<decltype(HalyardSDK::Analytics::Recorded()[0].kind)>;
    // A value of 0 alone says little, so the kind is checked too. The enum is reached through the
    // type of the field.
    EXPECT_EQ(HalyardSDK::Analytics::Recorded()[0].kind, Kind::DesignValue) << "sent with a value";
}

#include "services/RewardedVideoHandlers.h"

TEST_F(AdsTest, PlacementHandlersGetRewardThenClosedAndNothingOnceRemoved) {
    Make(Opts(1));
    Init();
    Run(1);
    std::vector<std::string> got;
    {
        RewardedVideoHandlers placement;
        ASSERT_TRUE(ads->isRewardReady());
        placement.Add([&] { got.push_back("reward"); }, [&] { got.push_back("closed"); },
                      [&] { got.push_back("failed"); });
        EXPECT_TRUE(placement.Added());
        ads->tryShowRewardVideo();
        dispatcher.Drain();
        EXPECT_EQ(got, (std::vector<std::string>{"reward", "closed"}));
        placement.Remove();
        EXPECT_FALSE(placement.Added());
        // The next video needs its 0.8 s. Without this step the show would have nothing to play,
        // and the count below would hold without proving anything.
        Run(1);
        ads->tryShowRewardVideo();
        dispatcher.Drain();
        EXPECT_EQ(got.size(), 2u) << "removed handlers hear nothing";
        // Added again so that the destructor has something to remove. If it left the handler
        // behind, the show after the block would add "reward2" and the size would become 3.
        placement.Add([&] { got.push_back("reward2"); }, nullptr, nullptr);
    } // the holder goes away: its handlers too
    Run(1);
    ads->tryShowRewardVideo();
    dispatcher.Drain();
    EXPECT_EQ(got.size(), 2u);
}
