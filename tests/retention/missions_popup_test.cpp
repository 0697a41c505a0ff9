// The missions popup: every row state, the completion on opening, the pop-in window and
// scroll position, and the car sequence of a car mission.
#include "../popup/PopupFixture.h"
#include "../progress/ProgressFixture.h"
#include "engine/ui/UiSelectable.h"
#include "engine/ui/UiText.h"
#include "framework/ObjectPooler.h"
#include "market/CarSetup.h"
#include "market/CatalogueLoader.h"
#include "progress/MissionsManager.h"
#include "ui/MissionButton.h"
#include "ui/MissionsPopup.h"

using progress_test::MemoryPrefs;

namespace {

// Adds a missions manager, car data and in-memory prefs to the popup scene. A test calls Launch,
// writes the stored state of single missions, then calls OpenPopup.
class MissionsPopupTest : public PopupFixture {
protected:
    MemoryPrefs prefs;
    MissionsManager* manager = nullptr;
    CarUserDataManager* user = nullptr;

    // Builds the scene with the shipped car catalogue and a list of uniform missions. A failed
    // ASSERT in here leaves this function only, not the calling test.
    void Launch(int missions, int balance) {
        CarVaryGroup cars, roads;
        std::vector<std::string> errors;
        ASSERT_TRUE(CatalogueLoader::Load(cars, roads, errors));
        td::Engine::AwakeBatch batch(engine);
        auto* pool = engine.CreateObject("Pool")->AddComponent<CorvidGames::ObjectPooler>();
        pool->ItemsToPool.push_back(
            CorvidGames::ObjPoolEntry::Of<MissionButton>(&MissionButton::Build, 10, true));
        user = engine.CreateObject("UserData")->AddComponent<CarUserDataManager>();
        user->carDetails = cars;
        user->roadDetails = roads;
        manager = engine.CreateObject("Missions")->AddComponent<MissionsManager>();
        manager->BaseSkipPrice = 100;
        manager->IncrementalSkipPrice = 50;
        // Keys and rewards count from one while list indexes count from zero: Missions[3] has key
        // "m4" and pays 40.
        for (int i = 0; i < missions; ++i) {
            auto m = std::make_shared<BaseChallenge>();
            m->SaveKey = "m" + std::to_string(i + 1);
            m->Description = "Goal " + std::to_string(i + 1);
            m->Type = MissionsType::Score;
            m->Target = 4;
            m->IsPersistent = true;
            m->Reward = 10 * (i + 1);
            manager->Missions.Add(m);
        }
        prefs->SetInt(VexUserDataManager::CurrencyKey, balance);
    }

    // The first tick lets the manager pick its active mission from the stored state, so prefs must
    // be written before this call. The 1.5 seconds afterwards let the rows finish popping in.
    MissionsPopup* OpenPopup() {
        engine.Tick(1.0f / 60);
        MissionsPopup* popup = MissionsPopup::Open();
        Seconds(1.5f);
        return popup;
    }

    static bool On(const td::Component* c) { return c->Object().ActiveInHierarchy(); }
};

TEST_F(MissionsPopupTest, EveryRowShowsItsState) {
    Launch(8, 120);
    // The bare key holds progress and the suffixed keys hold flags. Missions 5 to 8 have nothing
    // stored, so they come after the active one and show as inactive.
    prefs->SetInt("m1Completed", 1); // claimed
    prefs->SetInt("m1Claimed", 1);
    prefs->SetInt("m2Skipped", 1);   // skipped
    prefs->SetInt("m3Completed", 1); // completed, not claimed
    prefs->SetInt("m4", 2);          // the active one
    MissionsPopup* popup = OpenPopup();
    ASSERT_EQ(popup->buttons.size(), 8u);
    // Takes the mission number as the player sees it, counted from one.
    auto row = [&](int n) { return popup->buttons[static_cast<std::size_t>(n - 1)]; };

    EXPECT_TRUE(On(row(1)->claimedTick));
    EXPECT_FALSE(On(row(1)->claimButton));
    EXPECT_TRUE(On(row(2)->skippedText));
    EXPECT_TRUE(On(row(3)->claimButton));
    EXPECT_TRUE(On(row(4)->skipButton));
    EXPECT_EQ(row(4)->progressText->Text(), "2/4");
    // One mission is skipped already, so the price is 100 + 1 * 50.
    EXPECT_EQ(row(4)->skipPriceText->Text(), "-150");
    EXPECT_EQ(row(4)->rewardAmountText->Text(), "+40");
    EXPECT_FALSE(row(4)->skipButton->Interactable()) << "120 coins do not cover a skip of 150";
    EXPECT_TRUE(On(row(5)->inActiveText));
    // A mission not reached yet hides its reward and its text.
    EXPECT_FALSE(row(5)->rewardGroup->ActiveSelf());
    EXPECT_EQ(row(5)->explanationText->Text(), "");
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(row(n)->numberText->Text(), std::to_string(n));
}

TEST_F(MissionsPopupTest, OpeningJudgesAReachedGoalAndClaimingPays) {
    Launch(8, 0);
    prefs->SetInt("m1Completed", 1);
    // Mission 1 is completed, so mission 2 is active. Its 9 exceeds the target of 4 and has to be
    // shown as 4.
    prefs->SetInt("m2", 9); // reached during a level run, not judged yet
    MissionsPopup* popup = OpenPopup();
    EXPECT_TRUE(On(popup->buttons[1]->claimButton)) << "opening the popup completes a reached goal";
    EXPECT_EQ(popup->buttons[1]->progressText->Text(), "4/4") << "progress never shows above the target";
    // Index 1 is still mission 2, although it is completed by now.
    EXPECT_EQ(manager->ActiveMission, 1) << "the active one is not recomputed when the popup opens";
    popup->buttons[0]->ClaimButtonPressed();
    EXPECT_EQ(prefs->GetInt(VexUserDataManager::CurrencyKey), 10);
    EXPECT_TRUE(On(popup->buttons[0]->claimedTick));
    popup->CloseButtonPressed();
    // The listener is one callback slot, which has to be empty once the popup that filled it has
    // closed.
    EXPECT_FALSE(manager->OnMissionsUpdate) << "closing clears the update listener";
}

TEST_F(MissionsPopupTest, ClaimingMissionThirtyUnlocksCarThirtyEightWithItsSequence) {
    // The car depends on the mission number, so the list must be long enough to reach 30. All are
    // completed and all but the last are claimed, which leaves one claim to make.
    Launch(30, 0);
    for (int i = 1; i <= 30; ++i) {
        prefs->SetInt("m" + std::to_string(i) + "Completed", 1);
        if (i < 30) prefs->SetInt("m" + std::to_string(i) + "Claimed", 1);
    }
    MissionsPopup* popup = OpenPopup();
    // Car 38 must start locked, or the unlock below would prove nothing.
    ASSERT_FALSE(user->GetCar(38)->IsUnlocked());
    popup->buttons[29]->ClaimButtonPressed();
    EXPECT_TRUE(user->GetCar(38)->IsUnlocked());
    EXPECT_TRUE(popup->carUnlockedPanel->ActiveSelf());
    EXPECT_TRUE(popup->normalCar->ActiveSelf());
    // The panel appears within the press itself and has to be gone by itself after 3.2 seconds.
    Seconds(3.2f);
    EXPECT_FALSE(popup->carUnlockedPanel->ActiveSelf());
}

// The first argument is the active mission's index, -1 for none, and the second is the row count.
// The expected rows fit a window that starts three above the active row and stays within 0 and
// count - 7: 20 gives 17, 48 gives 45 cut to 43, and 1 gives -2 raised to 0. Scroll position 1 is
// the top of the list and 0 the bottom.
TEST(MissionsPopupLayout, PopInWindowAndScrollPosition) {
    EXPECT_EQ(MissionsPopup::FirstPopRow(1, 50), 0);
    EXPECT_EQ(MissionsPopup::FirstPopRow(-1, 50), 0);
    EXPECT_EQ(MissionsPopup::FirstPopRow(48, 50), 43);
    EXPECT_EQ(MissionsPopup::FirstPopRow(20, 50), 17);
    EXPECT_FLOAT_EQ(MissionsPopup::ScrollPositionFor(1, 50), 1);
    EXPECT_FLOAT_EQ(MissionsPopup::ScrollPositionFor(48, 50), 0);
}

} // namespace
