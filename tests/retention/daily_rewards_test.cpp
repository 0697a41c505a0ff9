// The daily reward cycle over days: the timer, missed days, a clock turned back,
// doubled payouts and the car days.
#include "../progress/ProgressFixture.h"
#include "common/RunEvents.h"
#include "engine/prefs/FileTime.h"
#include "progress/DailyRewardsManager.h"
#include <gtest/gtest.h>

using progress_test::Launch;
using progress_test::MemoryPrefs;

namespace {

constexpr std::int64_t kDay = 86400;
// A fixed starting instant keeps the results independent of the machine's clock.
const td::FileTime kStart = td::FileTimeFromUnixSeconds(1'700'000'000);

// Days become whole seconds before they become ticks, so a fraction of a second is dropped:
// At(0.5) is 43200 seconds after the start.
td::FileTime At(double days) {
    return kStart + static_cast<td::FileTime>(days * kDay) * td::kFileTimeTicksPerSecond;
}

// One launch of the game with a reward manager on it. Tests set up the prefs and the clock first;
// building a second one over the same prefs acts as the next launch.
struct Daily {
    Daily() {
        // The batch stays open until the constructor returns, so the amounts and the timer are
        // filled in while it is still open.
        td::Engine::AwakeBatch batch(launch.engine);
        manager = launch.engine.CreateObject("Daily")->AddComponent<DailyRewardsManager>();
        manager->DailyRewards = {25, 40, 60, 80, 150};
        manager->DailyRewardsTimerSeconds = kDay;
    }
    // The count of claimed steps is also the index of the step due next, since steps count from 0
    // and wrap after the fifth.
    AwardDailyStatus Offered() {
        return manager->ButtonStates()[static_cast<std::size_t>(manager->ClaimedDay())];
    }
    Launch<> launch;
    DailyRewardsManager* manager = nullptr;
};

TEST(DailyRewards, EachStepOpensOneTimerAfterTheLastClaimAndPaysDoubled) {
    MemoryPrefs prefs;
    td::ScopedFileTimeOverride clock(At(0));
    Daily d;
    EXPECT_EQ(d.Offered(), AwardDailyStatus::Ready) << "the very first reward needs no waiting";
    d.manager->DailyRewardButtonPressed();
    // The first step pays 25, doubled to 50.
    EXPECT_EQ(d.launch.store->Currency(), 50);
    EXPECT_EQ(d.manager->ClaimedDay(), 1);
    td::SetFileTimeOverride(At(1) - td::kFileTimeTicksPerSecond);
    EXPECT_EQ(d.Offered(), AwardDailyStatus::Waiting) << "not a second early";
    // The limit is inclusive: exactly 86400 seconds after the claim is enough.
    td::SetFileTimeOverride(At(1));
    EXPECT_EQ(d.Offered(), AwardDailyStatus::Ready);
    const auto states = d.manager->ButtonStates();
    EXPECT_EQ(states[0], AwardDailyStatus::Claimed);
    EXPECT_EQ(states[2], AwardDailyStatus::Waiting);
    // Away for a week: still only the next step.
    td::SetFileTimeOverride(At(8));
    // Seven steps' worth of waiting has passed since the second one opened, yet one press pays 2 x
    // 40 and moves on by one. The next timer runs from this claim, so the third step is waiting at
    // once.
    d.manager->DailyRewardButtonPressed();
    EXPECT_EQ(d.launch.store->Currency(), 50 + 80);
    EXPECT_EQ(d.manager->ClaimedDay(), 2);
    EXPECT_EQ(d.Offered(), AwardDailyStatus::Waiting);
}

TEST(DailyRewards, AClockTurnedBackWaitsForRealTimeToCatchUp) {
    MemoryPrefs prefs;
    td::ScopedFileTimeOverride clock(At(10));
    Daily d;
    d.manager->DailyRewardButtonPressed();
    td::SetFileTimeOverride(At(5));
    // The claim now lies five days in the future. Elapsed time is unsigned, so it has to stop at
    // 0: a wrapped negative difference would look like a huge wait and open the reward.
    EXPECT_EQ(d.manager->elapsedSeconds(), 0u);
    EXPECT_EQ(d.Offered(), AwardDailyStatus::Waiting);
    td::SetFileTimeOverride(At(11));
    EXPECT_EQ(d.Offered(), AwardDailyStatus::Ready);
}

TEST(DailyRewards, AnUnreadableTimestampDelaysByOneTimerAndLosesNothing) {
    MemoryPrefs prefs;
    prefs->SetInt(DailyRewardsManager::ClaimedDayKey, 2);
    prefs->SetString(DailyRewardsManager::TimestampKey, "yesterday");
    td::ScopedFileTimeOverride clock(At(0));
    {
        // This first launch meets the bad timestamp and starts the timer at At(0). It ends before
        // the clock moves, so the second launch can be ready at At(1) only if that start was
        // stored in the prefs.
        Daily d;
        EXPECT_EQ(d.Offered(), AwardDailyStatus::Waiting);
    }
    td::SetFileTimeOverride(At(1));
    Daily d;
    EXPECT_EQ(d.Offered(), AwardDailyStatus::Ready) << "the timer ran from the first read";
}

TEST(DailyRewards, TheFifthStepGivesFourCarsThenCoins) {
    MemoryPrefs prefs;
    td::ScopedFileTimeOverride clock(At(0));
    Daily d;
    int expected = 0;
    // Five rounds of five daily claims. Steps one to four pay 2 x (25 + 40 + 60 + 80) = 410 coins
    // a round; claims 4, 9, 14 and 19 give a car and no coins, and claim 24 pays 300. The total is
    // 5 x 410 + 300 = 2350.
    for (int claim = 0; claim < 25; ++claim) {
        td::SetFileTimeOverride(At(claim));
        // Both counts are read before the press, because the press moves them on.
        const int step = d.manager->ClaimedDay();
        const int cars = d.manager->ClaimedCars();
        d.manager->DailyRewardButtonPressed();
        if (step < 4)
            expected += 2 * d.manager->DailyRewards[static_cast<std::size_t>(step)];
        else if (cars == 4)
            expected += 300;
        EXPECT_EQ(d.launch.store->Currency(), expected) << "claim " << claim;
        EXPECT_EQ(d.manager->ClaimedDay(), (step + 1) % 5);
    }
    EXPECT_EQ(d.manager->ClaimedCars(), 4);
    EXPECT_EQ(DailyRewardsManager::StoredClaimedCars(), 4);
}

TEST(DailyRewards, TestingMakesEveryStepClaimableAtOnce) {
    MemoryPrefs prefs;
    td::ScopedFileTimeOverride clock(At(0));
    Daily d;
    d.manager->IsTesting = true;
    bool initialLoad = true; // the launch's first start, when the manager makes its check
    d.manager->IsInitialLoad = &initialLoad;
    d.launch.engine.Tick(1.0f / 60);
    EXPECT_FALSE(initialLoad);
    // The clock stays at At(0), so the next step can be ready only because of the testing flag.
    d.manager->DailyRewardButtonPressed();
    EXPECT_EQ(d.Offered(), AwardDailyStatus::Ready);
}

TEST(DailyRewards, TheSettingsFileReadsOrNamesTheFieldAtFault) {
    DailyRewardsSettings shipped;
    std::vector<std::string> errors;
    EXPECT_TRUE(shipped.Load(errors)) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(shipped.DailyCarImages.size(), 4u);

    struct Case {
        const char* amounts;
        const char* message; // empty: reads well
    };
    // Both ends of the range are allowed, so 1000000 reads well. The refused cases are an amount
    // above it, one below 0 and a list that is too short.
    const Case cases[] = {
        {"[25, 40, 60, 80, 1000000]", ""},
        // Paid doubled, this amount overflowed the coin count.
        {"[2000000000, 1, 1, 1, 1]", "field \"DailyRewards\": 2000000000 is out of range 0..1000000"},
        {"[25, -1, 60, 80, 150]", "field \"DailyRewards\": -1 is out of range"},
        {"[25, 40, 60, 80]", "field \"DailyRewards\": expected 5 amounts, got 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amounts);
        DailyRewardsSettings s;
        errors.clear();
        // The other fields stay valid throughout, so the single error expected can come only from
        // the amounts.
        const std::string text =
            std::string("{\"DailyRewards\": ") + c.amounts +
            ", \"DailyRewardsTimerSeconds\": 60, \"DailyCarImages\": [\"a\", \"b\", \"c\", \"d\"]}";
        const bool ok = s.Parse("daily_rewards.json", text, errors);
        EXPECT_EQ(ok, *c.message == 0);
        if (*c.message) {
            ASSERT_EQ(errors.size(), 1u);
            // A search, not a comparison, because a case may give just the beginning of the
            // message.
            EXPECT_NE(errors[0].find(std::string("daily_rewards.json: ") + c.message), std::string::npos)
                << errors[0];
            // The case starting with 2000000000 is the telling one: had the list been stored
            // before its check, the first amount would no longer be 25.
            EXPECT_EQ(s.DailyRewards[0], 25) << "a refused file changes nothing";
        }
    }
}

} // namespace

TEST(DailyRewards, ARunThatStartsAtOnceHoldsThePopupUntilItsCrash) {
    MemoryPrefs prefs;
    td::ScopedFileTimeOverride clock(At(0));
    Daily d;
    int shown = 0;
    // Counts the openings and hands back no popup, so the test needs no interface.
    d.manager->popupTemplate = [&shown]() -> IDailyRewardsPopup* {
        ++shown;
        return nullptr;
    };
    d.launch.store->SetTutorialShowCounter(2); // the lesson is done: the day's reward is offered
    d.manager->holdPopup = true;               // RETRY drove straight into this scene's run
    bool initialLoad = true;
    d.manager->IsInitialLoad = &initialLoad;
    // The first tick makes the launch's check, which would otherwise open the popup; the hold puts
    // it off until a crash is announced.
    d.launch.engine.Tick(1.0f / 60);
    EXPECT_EQ(shown, 0) << "nothing covers the road while the car drives";
    RunEvents::RunCrashed().Invoke(false);
    EXPECT_EQ(shown, 1) << "the reward opens over the end screen";
    // A later crash in the same scene must not open it again.
    RunEvents::RunCrashed().Invoke(false);
    EXPECT_EQ(shown, 1) << "once";
}
