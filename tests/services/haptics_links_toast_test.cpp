#include "ServicesFixture.h"
#include "engine/core/Engine.h"
#include "engine/input/ControllerRumble.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiSelectable.h"
#include "engine/ui/UiText.h"
#include "platform/Haptics.h"
#include "platform/SponsoredScreen.h"
#include "platform/UrlOpener.h"
#include "services/GameLinks.h"
#include "services/Toast.h"
#include "services/ToastView.h"
#include <gtest/gtest.h>
#include <set>
#include <tuple>

using namespace CorvidGames::Haptic;

namespace {
struct FakeRumble : IRumbleDevice {
    bool connected = true;
    std::vector<RumblePattern> played;
    // With `connected` off it refuses and keeps no record, so `played` holds only the patterns
    // that were accepted.
    bool Rumble(const RumblePattern& p) override {
        if (!connected) return false;
        played.push_back(p);
        return true;
    }
};

struct HapticsTest : ::testing::Test {
    FakeRumble device;
    HapticFeedback& h = HapticFeedback::Instance();
    void SetUp() override {
        h.ResetCounts();
        h.SetDevice(&device);
    }
    void TearDown() override {
        // The singleton outlives the fixture, so it must let go of `device` before that member is
        // destroyed.
        h.SetDevice(nullptr);
        h.disabled = false;
        h.typesInUse = {true, true, true, true, true, true, true, false};
    }
};
} // namespace

TEST_F(HapticsTest, EachTypePlaysItsOwnShortPattern) {
    // Holds the whole triple of strengths and length, so seven entries mean that no two types
    // share a pattern; a difference in one part is enough.
    std::set<std::tuple<int, int, unsigned>> distinct;
    for (int t = 0; t <= 6; ++t) {
        h.Trigger(static_cast<iOSFeedbackType>(t));
        const RumblePattern p = PatternFor(static_cast<iOSFeedbackType>(t));
        EXPECT_GT(p.ms, 0u);
        EXPECT_LE(p.ms, 250u) << "short";
        distinct.insert({p.strong, p.weak, p.ms});
    }
    EXPECT_EQ(distinct.size(), 7u);
    EXPECT_EQ(device.played.size(), 7u);
    EXPECT_EQ(h.Played(), 7);
    EXPECT_EQ(device.played[static_cast<int>(iOSFeedbackType::Failure)].strong, 0xFFFF)
        << "failure is the strongest";
}

TEST_F(HapticsTest, TheSwitchTheTypesInUseAndNoneDecide) {
    h.Trigger(iOSFeedbackType::None);
    h.disabled = true;
    h.Trigger(iOSFeedbackType::ImpactLight);
    // Switched back on before the next step, so that the list of types in use is the only thing
    // that can stop Success.
    h.disabled = false;
    h.typesInUse[static_cast<int>(iOSFeedbackType::Success)] = false;
    h.Trigger(iOSFeedbackType::Success);
    EXPECT_TRUE(device.played.empty());
    EXPECT_EQ(h.Count(iOSFeedbackType::ImpactLight) + h.Count(iOSFeedbackType::Success), 0);
    // Count and Played part here. Count goes up once a request has passed the switches, even if
    // the device then refuses it; Played goes up only when the device took it.
    device.connected = false;
    h.Trigger(iOSFeedbackType::ImpactHeavy);
    EXPECT_EQ(h.Count(iOSFeedbackType::ImpactHeavy), 1) << "accepted";
    EXPECT_EQ(h.Played(), 0) << "no controller: nothing plays";
}

TEST(ControllerRumble, WithoutAControllerAnswersFalse) {
    // This is the real device class, so the result holds on a machine with no controller attached.
    td::ControllerRumble r;
    EXPECT_FALSE(r.Rumble(0xFFFF, 0xFFFF, 50));
    EXPECT_FALSE(r.HasController());
}

namespace {
struct FailingOpener : CorvidGames::IUrlOpener {
    std::vector<std::string> asked;
    bool OpenURL(std::string_view url, std::string& error) override {
        asked.emplace_back(url);
        error = "no browser";
        return false;
    }
};
} // namespace

TEST(UrlOpener, TheGameLinksAreBuildSettingsAndAFailureIsLogged) {
    LogRecorder log;
    FailingOpener opener;
    CorvidGames::UrlOpener::SetOpener(&opener);
    EXPECT_FALSE(GameLinks::OpenStorePage());
    EXPECT_FALSE(GameLinks::OpenWebPage());
    // Refused before it gets to the opener, which is why `asked` holds two addresses after three
    // attempts.
    EXPECT_FALSE(CorvidGames::UrlOpener::Open(""));
    CorvidGames::UrlOpener::SetOpener(nullptr);
    ASSERT_EQ(opener.asked.size(), 2u);
    EXPECT_EQ(opener.asked[0], GameLinks::StorePageUrl());
    EXPECT_EQ(opener.asked[1], GameLinks::WebPageUrl());
    // rfind with position 0 can match only at the very start, so this asks whether the address
    // begins with http.
    EXPECT_EQ(GameLinks::StorePageUrl().rfind("http", 0), 0u);
    EXPECT_EQ(log.Count("Could not open " + std::string(GameLinks::StorePageUrl()) + ": no browser"), 1);
    EXPECT_EQ(log.Count("Could not open a link: the address is empty"), 1);
}

TEST(Toast, MessagesQueueShowInTurnAndFadeAfterAboutTwoSeconds) {
    td::Engine engine;
    Toast& t = Toast::Instance();
    t.Reset();
    t.ShowToast("first");
    t.ShowToast(42); // the text form of anything
    // The first message shows at once, without a tick; the second has to wait its turn.
    EXPECT_EQ(t.Showing(), "first");
    ASSERT_EQ(t.Waiting().size(), 1u);
    EXPECT_EQ(t.Waiting().front(), "42");
    auto* view = engine.FindObjectOfType<ToastView>(true);
    ASSERT_NE(view, nullptr);
    float peak = 0;
    int frames = 0;
    // The limit of 600 frames, ten seconds, turns a toast that never ends into a failed check and
    // not an endless loop.
    while (t.Showing() == "first" && frames < 600) {
        engine.Tick(1.0f / 60);
        peak = std::max(peak, view->group->Alpha());
        ++frames;
    }
    // One fade in, the hold and one fade out. The tolerance of 0.05 s is three frames.
    EXPECT_NEAR(frames / 60.0f, 2 * Toast::kFadeSeconds + Toast::kHoldSeconds, 0.05f);
    EXPECT_FLOAT_EQ(peak, 1.0f);
    // The next message takes over in the same frame in which the first one ends.
    EXPECT_EQ(t.Showing(), "42");
    EXPECT_TRUE(t.Waiting().empty());
    EXPECT_EQ(t.ShownCount(), 2);
    // 200 frames are about 3.3 s, more than one toast lasts, so the second is gone as well and the
    // view is switched off.
    for (int i = 0; i < 200; ++i)
        engine.Tick(1.0f / 60);
    EXPECT_EQ(t.Showing(), "");
    EXPECT_FALSE(view->group->Object().ActiveSelf());
    t.Reset();
}

namespace {
struct Watcher : AdNetwork::IAdPresenter::Listener {
    int clicks = 0, finished = 0;
    bool completed = false;
    void OnAdClicked() override { ++clicks; }
    void OnAdFinished(bool c) override {
        ++finished;
        completed = c;
    }
};
} // namespace

TEST(SponsoredScreen, TheCloseButtonAppearsWhenTheCountdownEnds) {
    td::Engine engine;
    Watcher w;
    AdNetwork::SponsoredScreenPresenter().Present(2.0, w);
    auto* screen = engine.FindObjectOfType<AdNetwork::SponsoredScreen>(true);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->Showing());
    for (int i = 0; i < 60; ++i)
        engine.Tick(1.0f / 60);
    EXPECT_FALSE(screen->closeButton->Object().ActiveSelf());
    EXPECT_EQ(screen->countdown->Text(), "Reward in 1 s");
    for (int i = 0; i < 62; ++i)
        engine.Tick(1.0f / 60);
    EXPECT_TRUE(screen->closeButton->Object().ActiveSelf());
    screen->Click();
    screen->Close();
    EXPECT_EQ(w.finished, 1);
    EXPECT_TRUE(w.completed);
    EXPECT_EQ(w.clicks, 1);
    EXPECT_FALSE(screen->Showing());

    Watcher early;
    AdNetwork::SponsoredScreenPresenter().Present(2.0, early);
    engine.Tick(1.0f / 60);
    screen->Close();
    EXPECT_EQ(early.finished, 1);
    EXPECT_FALSE(early.completed) << "closed before the end: no reward";
}
