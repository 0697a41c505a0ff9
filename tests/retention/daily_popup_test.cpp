// The daily-rewards popup: doubled amounts, state icons, the entrance order, a coin claim
// that closes at once and a car claim that plays its sequence first.
#include "../popup/PopupFixture.h"
#include "../progress/ProgressFixture.h"
#include "engine/prefs/FileTime.h"
#include "engine/ui/UiText.h"
#include "platform/Analytics.h"
#include "progress/DailyRewardsManager.h"
#include "ui/DailyRewardButton.h"
#include "ui/DailyRewardsPopup.h"

using progress_test::MemoryPrefs;

namespace {

// Tests call Open() to set the stored progress and build the managers, then Show() to bring up the
// popup; popup stays null until then.
class DailyPopupTest : public PopupFixture {
protected:
    MemoryPrefs prefs;
    DailyRewardsManager* manager = nullptr;
    DailyRewardsPopup* popup = nullptr;

    void Open(int day, int cars) {
        // The progress is stored before the manager exists, so that it starts from these values.
        prefs->SetInt(DailyRewardsManager::ClaimedDayKey, day);
        prefs->SetInt(DailyRewardsManager::ClaimedCarsKey, cars);
        td::Engine::AwakeBatch batch(engine);
        engine.CreateObject("UserData")->AddComponent<CarUserDataManager>();
        manager = engine.CreateObject("Daily")->AddComponent<DailyRewardsManager>();
        manager->DailyRewards = {25, 40, 60, 80, 150};
        manager->DailyRewardsTimerSeconds = 0;
        manager->DailyCarImages = {"white", "white", "white", "white"};
        // Keeps the concrete popup for the test while the manager gets it through its interface.
        manager->popupTemplate = [this]() -> IDailyRewardsPopup* {
            return popup = DailyRewardsPopup::Show();
        };
    }
    void Show() {
        engine.Tick(1.0f / 60);
        manager->ShowDailyRewards();
        ASSERT_NE(popup, nullptr);
    }
};

TEST_F(DailyPopupTest, DaysShowDoubledAmountsStatesAndGrowInBeforeTheClaimButton) {
    // Two steps are already claimed, so buttons 0 and 1 are rewarded, 2 is current and 3 is
    // locked. Amounts show doubled: 25 as +50, 80 as +160.
    Open(2, 0);
    Show();
    EXPECT_EQ(popup->buttons[0]->amountText->Text(), "+50");
    EXPECT_EQ(popup->buttons[3]->amountText->Text(), "+160");
    EXPECT_TRUE(popup->buttons[4]->carGroup->ActiveSelf()) << "day five shows the car while cars are due";
    EXPECT_FALSE(popup->buttons[4]->amountGroup->ActiveSelf());
    EXPECT_EQ(popup->buttons[0]->rewardStateIcon->GetColor(), popup->buttons[0]->rewarded.color);
    EXPECT_EQ(popup->buttons[2]->rewardStateIcon->GetColor(), popup->buttons[2]->current.color);
    EXPECT_EQ(popup->buttons[3]->rewardStateIcon->GetColor(), popup->buttons[3]->locked.color);
    // The two waits add up: at 1.0 s the last day is more than half grown and the claim button
    // barely visible, at 1.6 s the button has full size.
    Seconds(1.0f);
    EXPECT_GT(popup->buttons[4]->Object().LocalScale().x, 0.5f);
    EXPECT_LT(popup->claimButton->Object().LocalScale().x, 0.05f) << "the claim button grows in last";
    Seconds(0.6f);
    EXPECT_NEAR(popup->claimButton->Object().LocalScale().x, 1.0f, 0.01f);
}

TEST_F(DailyPopupTest, ACoinDayClosesAtOnce) {
    Open(1, 0);
    Show();
    Seconds(1.5f);
    popup->OKButtonPressed();
    Seconds(0.1f);
    // Looked up by name, since the popup pointer must not be used once the object is gone.
    EXPECT_FALSE(Alive("DailyRewardsPopup"));
    // Step index 1 is worth 40, paid double.
    EXPECT_EQ(prefs->GetInt(VexUserDataManager::CurrencyKey), 80);
    EXPECT_EQ(manager->ClaimedDay(), 2);
}

TEST_F(DailyPopupTest, ACarDayPlaysItsSequenceAndClosesAboutThreeSecondsLater) {
    // Four steps claimed makes the fifth one due, and with one car owned it gives the second car
    // instead of coins.
    Open(4, 1);
    Show();
    Seconds(1.5f);
    // Drops events recorded while opening, so the one found below must come from the claim.
    HalyardSDK::Analytics::ClearRecorded();
    popup->OKButtonPressed();
    Seconds(0.1f);
    EXPECT_TRUE(popup->carUnlockedPanel->ActiveSelf());
    EXPECT_FALSE(popup->rewardPanel->ActiveSelf());
    EXPECT_EQ(manager->ClaimedCars(), 2);
    EXPECT_EQ(prefs->GetInt(VexUserDataManager::CurrencyKey), 0) << "the car is the reward";
    bool sent = false;
    for (const auto& e : HalyardSDK::Analytics::Recorded())
        sent = sent || e.id == "marker_car_select:0:2";
    EXPECT_TRUE(sent);
    // The popup is still there 2.6 s after the press and gone by 3.3 s, which brackets the length
    // of the sequence.
    Seconds(2.5f);
    EXPECT_TRUE(Alive("DailyRewardsPopup"));
    Seconds(0.7f);
    EXPECT_FALSE(Alive("DailyRewardsPopup"));
}

} // namespace
