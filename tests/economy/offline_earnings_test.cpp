// The offline amount for absences below, at and above the popup threshold and
// beyond the cap; a clock turned back; the override and the modifier.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/FileTime.h"
#include "engine/prefs/PrefsStore.h"
#include "progress/OfflineEarningsHandler.h"
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using CorvidGames::IOfflineEarningsPopup;
using CorvidGames::OfflineEarningsHandler;

namespace {

constexpr td::FileTime kQuit = td::FileTimeFromUnixSeconds(1'800'000'000);

// Stands in for the real popup and records the amount and the showing separately, so a popup that
// was filled but not shown is noticed.
struct FakePopup : IOfflineEarningsPopup {
    std::uint64_t shown = 0;
    bool showing = false;
    void Init(std::uint64_t amount) override { shown = amount; }
    void ShowNow() override { showing = true; }
};

class OfflineTest : public ::testing::Test {
protected:
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    // Members are initialised in order, and this one exists for its side effect: it makes prefs
    // the current store before the engine and the handler are built. The stored 0 has no use.
    int set = (td::Prefs::SetCurrent(prefs.get()), 0);
    td::Engine engine;
    OfflineEarningsHandler* handler = engine.CreateObject("Offline")->AddComponent<OfflineEarningsHandler>();
    // The test owns the popups and the handler receives a plain pointer, so one must stay alive
    // for as long as the handler may use it.
    std::vector<std::unique_ptr<FakePopup>> popups;
    std::vector<std::uint64_t> shortTerm, finished, collected;
    std::vector<std::string> warnings;
    // The listener captures this fixture, so the destructor has to remove it before the fixture
    // goes away.
    td::ListenerId logId = td::Log::LogMessageReceived().Add([this](td::LogLevel l, std::string_view m) {
        if (l == td::LogLevel::Warning) warnings.emplace_back(m);
    });

    OfflineTest() {
        // Three coins a second for at most 7200 seconds, so an offer cannot exceed 21600; the
        // popup opens from 300 seconds on.
        handler->SetMaximumSecondsAllowed(7200)
            .SetRubiesPerSecond(3)
            .SetMinimumSecondsToShowPanel(300)
            .AddOnShortTermEarnings([this](std::uint64_t a) { shortTerm.push_back(a); })
            .AddOnCalculationFinish([this](std::uint64_t a) { finished.push_back(a); })
            .AddOnCollectButtonPress([this](std::uint64_t a) { collected.push_back(a); });
        handler->offlineEarningsPopUpTemplate = [this] {
            popups.push_back(std::make_unique<FakePopup>());
            return popups.back().get();
        };
        // The override lasts only to the end of the constructor; OfferAfter() sets its own time
        // for the return.
        td::ScopedFileTimeOverride at(kQuit);
        handler->SetTimestamp();
    }
    ~OfflineTest() override {
        td::Log::LogMessageReceived().Remove(logId);
        td::Prefs::SetCurrent(nullptr);
    }

    void OfferAfter(std::int64_t seconds) {
        td::ScopedFileTimeOverride now(kQuit + seconds * td::kFileTimeTicksPerSecond);
        handler->ShowOfflineEarnings();
    }
};

TEST_F(OfflineTest, AbsencesBelowAtAndAboveTheThresholdAndTheCap) {
    struct Case {
        std::int64_t away;
        bool popup;
        std::uint64_t amount;
    };
    const Case cases[] = {
        {299, false, 299 * 3},                // just short: credited the quiet way
        {300, true, 300 * 3},                 // exactly the threshold opens the popup
        {3600, true, 3600 * 3},               // above it
        {7200, true, 7200 * 3},               // the cap itself
        {86400 * 365 * 30LL, true, 7200 * 3}, // thirty years count as the cap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away);
        popups.clear();
        shortTerm.clear();
        finished.clear();
        // Each absence is measured from the same stored quit. If an offer renewed the timestamp,
        // the second case would count one second instead of 300.
        OfferAfter(c.away);
        ASSERT_EQ(finished.size(), 1u);
        // The finish callback comes exactly once on both routes, while the short-term callback
        // comes only when no popup opens.
        EXPECT_EQ(finished[0], c.amount);
        if (c.popup) {
            ASSERT_EQ(popups.size(), 1u);
            EXPECT_TRUE(popups[0]->showing);
            EXPECT_EQ(popups[0]->shown, c.amount);
            // The popup takes its animation time from the handler.
            EXPECT_EQ(popups[0]->AnimTime, handler->AnimTime);
            EXPECT_TRUE(shortTerm.empty());
        } else {
            EXPECT_TRUE(popups.empty());
            EXPECT_EQ(shortTerm, std::vector<std::uint64_t>{c.amount});
        }
    }
}

TEST_F(OfflineTest, CollectingPaysWhatThePopupOffered) {
    OfferAfter(1000);
    ASSERT_EQ(popups.size(), 1u);
    popups[0]->OnButtonTap.Invoke();
    EXPECT_EQ(collected, std::vector<std::uint64_t>{3000});
}

TEST_F(OfflineTest, AClockTurnedBackEarnsNothingAndWarns) {
    // The quiet route is still taken and reports zero, so listeners get an answer even when
    // nothing was earned.
    OfferAfter(-3 * 86400);
    EXPECT_EQ(shortTerm, std::vector<std::uint64_t>{0});
    EXPECT_TRUE(popups.empty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("turned back"), std::string::npos) << warnings[0];
}

TEST_F(OfflineTest, FirstLaunchWithoutATimestampCountsNothing) {
    // The assignment destroys the store that is still current, so the new one has to be made
    // current before the handler reads anything.
    prefs = td::Prefs::InMemory();
    td::Prefs::SetCurrent(prefs.get());
    handler->ShowOfflineEarnings();
    EXPECT_EQ(shortTerm, std::vector<std::uint64_t>{0});
}

TEST_F(OfflineTest, TheOverrideSendsEvenALongAbsenceTheShortWay) {
    handler->AddShortTermOverride([] { return true; });
    // 5000 seconds is far above the threshold of 300 and would open the popup; the override sends
    // the full 5000 x 3 coins the short way.
    OfferAfter(5000);
    EXPECT_TRUE(popups.empty());
    EXPECT_EQ(shortTerm, std::vector<std::uint64_t>{15000});
}

TEST_F(OfflineTest, TheRateSaturatesAndTheModifierRewritesTheAmount) {
    // Half the 64-bit range times 7200 does not fit, and the product has to stop at the maximum
    // instead of wrapping to a small amount.
    handler->SetRubiesPerSecond(std::numeric_limits<std::uint64_t>::max() / 2);
    EXPECT_EQ(handler->CalculateEarnings(7200), std::numeric_limits<std::uint64_t>::max());
    handler->SetRubiesPerSecond(3);
    // The modifier works on the finished amount: 100 x 3 is 300, doubled to 600 before the
    // listeners receive it.
    handler->AddCalculationModify([](std::uint64_t a) { return a * 2; });
    OfferAfter(100);
    EXPECT_EQ(shortTerm, std::vector<std::uint64_t>{600});
}

TEST_F(OfflineTest, MissingListenersAreReported) {
    td::Engine other;
    auto* bare = other.CreateObject("Bare")->AddComponent<OfflineEarningsHandler>();
    bare->SetMinimumSecondsToShowPanel(10);
    std::vector<std::string> all;
    const td::ListenerId id =
        td::Log::LogMessageReceived().Add([&](td::LogLevel, std::string_view m) { all.emplace_back(m); });
    // Five seconds is below this handler's threshold of ten, so it takes the short route, where
    // both the finish and the short-term listeners are needed. The quit time comes from the store
    // the fixture has already stamped.
    td::ScopedFileTimeOverride now(kQuit + 5 * td::kFileTimeTicksPerSecond);
    bare->ShowOfflineEarnings();
    td::Log::LogMessageReceived().Remove(id);
    std::string joined;
    for (const auto& m : all)
        joined += m + "\n";
    EXPECT_NE(joined.find("CorvidGames: OnCalculationFinish not assigned!"), std::string::npos) << joined;
    EXPECT_NE(joined.find("CorvidGames: OnShortTermEarnings not assigned!"), std::string::npos) << joined;
}

} // namespace
