// The level-end panel and its gift box over a game scene on the simulated ad network: the cup,
// captions and buttons per result, the gift box's doubled offer and its payment, and the replay.
#include "../endloop/EndLoopFixture.h"
#include "engine/animation/Animator.h"
#include "levels/LevelFactory.h"
#include "levels/LevelManager.h"
#include "market/CarSetup.h"
#include "market/CatalogueLoader.h"
#include "scenes/LevelScreens.h"
#include "ui/PopupManager.h"
#include "ui/levels/EndLevelScript.h"
#include "ui/levels/LevelArt.h"
#include "ui/levels/LevelConformPopup.h"
#include "ui/levels/LevelEndCollect.h"

using CorvidGames::BaseLevel;
using CorvidGames::LevelEndResult;
using CorvidGames::LevelFactory;
using CorvidGames::LevelManager;
using CorvidGames::LevelRewardTypes;

namespace {

// Each test calls BuildLevels first; until then factory is null and Panel has no built screen to
// return.
struct EndLevelTest : EndLoopFixture {
    LevelScreens screens;
    LevelFactory* factory = nullptr;

    // A failed ASSERT in here leaves this helper, not the calling test. The six levels are named
    // from 1 while the factory counts from 0, so current level 4 is shown as "Level 5".
    void BuildLevels(const std::string& ads = "fill=1,latency=200") {
        Build(ads);
        CarVaryGroup cars, roads;
        std::vector<std::string> errors;
        ASSERT_TRUE(CatalogueLoader::Load(cars, roads, errors));
        user->carDetails = cars;
        user->roadDetails = roads;
        auto* levels = engine->CreateObject("Levels")->AddComponent<LevelManager>();
        for (int i = 0; i < 6; ++i) {
            BaseLevel l;
            l.Name = std::to_string(i + 1);
            levels->levelList.push_back(l);
        }
        factory = engine->CreateObject("Factory")->AddComponent<LevelFactory>();
        screens = BuildLevelScreens(*engine, CorvidGames::Popup::PopupManager::Instance());
        ASSERT_NE(screens.endLevel, nullptr);
    }
    EndLevelScript* Panel() const { return screens.endLevel; }
    LevelEndCollect* Box() const { return Panel()->levelEndCollect; }
    // Null counts as not shown, and so does an object under an inactive parent, which is how a
    // button on a closed panel reads as hidden.
    static bool On(const td::SceneObject* o) { return o && o->ActiveInHierarchy(); }

    // Here rate is a place, 1 for gold to 3 for bronze, so it runs against the number of stars.
    // The reward is given separately and need not fit the rate: 15 stands for a replay's pay, and
    // 0 keeps the gift box closed.
    static LevelEndResult Passed(int rate, int reward) {
        LevelEndResult r;
        r.nextLevelString = "Next";
        r.rateString = rate == 1 ? "Gold" : rate == 2 ? "Silver" : "Bronze";
        r.finishString = "The driver used 37.50 seconds";
        r.isFinishLevel = true;
        r.rate = rate;
        r.Reward = reward;
        return r;
    }
    static LevelEndResult Failed() {
        LevelEndResult r;
        r.nextLevelString = "RETRY";
        r.rateString = "NO CUP";
        r.finishString = "Drive 12.20s";
        return r;
    }
    // The reward type stays at its default, which the gift box pays in coins; the prize-car test
    // changes it to Car.
    static BaseLevel Coin() {
        BaseLevel l;
        l.Name = "3";
        return l;
    }
};

// For a passed run the cup number is 4 minus the rate (gold, rate 1, is cup 3; bronze, rate 3, is
// cup 1), and a failed run has cup 0. A failed run shows no separate retry button, as its main
// button already says RETRY.
TEST_F(EndLevelTest, ThePanelShowsTheCupCaptionsAndButtonsOfTheResult) {
    BuildLevels();
    struct Case {
        LevelEndResult result;
        int cup;
        bool retryButton;
    } cases[] = {
        {Failed(), 0, false}, {Passed(3, 0), 1, true}, {Passed(2, 0), 2, true}, {Passed(1, 0), 3, true}};
    for (const Case& c : cases) {
        factory->currentLevel = 2;
        Panel()->ShowEndRoutine(c.result, Coin());
        // c refers into the array, so comparing addresses finds the first round, the one in which
        // no earlier result has opened the panel.
        if (&c == &cases[0]) {
            EXPECT_FALSE(On(Panel()->panel)) << "the panel waits a second";
        }
        Run(2);
        ASSERT_TRUE(On(Panel()->panel));
        EXPECT_EQ(Panel()->cupImage->GetSprite(), LevelArt::Cup(c.cup));
        EXPECT_EQ(Panel()->nextLevelText->Text(), c.result.nextLevelString);
        EXPECT_EQ(Panel()->rateText->Text(), c.result.rateString);
        EXPECT_EQ(Panel()->scoreDiscription->Text(), c.result.finishString);
        EXPECT_EQ(Panel()->nextLevelButton->LocalScale().x, 1.0f);
        EXPECT_EQ(On(Panel()->retryButton), c.retryButton) << c.result.rateString;
        EXPECT_FALSE(On(&Box()->Object())) << "no coins on the result: no gift box";
        EXPECT_TRUE(gm->IsGameOver());
    }
}

TEST_F(EndLevelTest, AFailedRunRetriesTheSameLevel) {
    BuildLevels();
    factory->SetCurrentLevel(2);
    Panel()->ShowEndRoutine(Failed(), Coin());
    Run(2);
    HalyardSDK::Analytics::ClearRecorded();
    ASSERT_TRUE(Press(Panel()->nextLevelButton->GetComponent<td::UiButton>()));
    EXPECT_EQ(Count(EndLevelScript::LEVEL_RETRY_BUTTON_CLICK), 1);
    // Both buttons send this event: 0 comes from the main button of a failed run, 1 from the
    // separate replay button.
    EXPECT_EQ(LastValue(EndLevelScript::LEVEL_RETRY_BUTTON_CLICK), 0);
    EXPECT_EQ(factory->currentLevel, 2);
}

// The replay button goes back to the level just passed; a level with stars and nothing after it
// did not move the current level on, so its replay stays on it.
TEST_F(EndLevelTest, ReplayGoesBackOnlyFromAPassedLevel) {
    BuildLevels();
    for (const bool passed : {true, false}) {
        // Set again in each round, because the press in the first one leaves the factory on level
        // 2.
        factory->SetCurrentLevel(3);
        LevelEndResult r = Passed(2, 0);
        // The result keeps its silver cup while passed is false, as for a last level that earns
        // stars with no level after it.
        r.isFinishLevel = passed;
        Panel()->ShowEndRoutine(r, Coin());
        Run(2);
        HalyardSDK::Analytics::ClearRecorded();
        ASSERT_TRUE(Press(Panel()->retryButton->GetComponent<td::UiButton>()));
        EXPECT_EQ(LastValue(EndLevelScript::LEVEL_RETRY_BUTTON_CLICK), 1);
        EXPECT_EQ(factory->currentLevel, passed ? 2 : 3);
    }
}

TEST_F(EndLevelTest, NextOpensTheStartDialogOfTheCurrentLevel) {
    BuildLevels();
    factory->SetCurrentLevel(4); // already moved on by the level rules
    Panel()->ShowEndRoutine(Passed(1, 0), Coin());
    Run(2);
    ASSERT_TRUE(Press(Panel()->nextLevelButton->GetComponent<td::UiButton>()));
    // The second press follows with no Run in between: both are counted, and the dialog must still
    // end up with no Popup set.
    ASSERT_TRUE(Press(Panel()->nextLevelButton->GetComponent<td::UiButton>()));
    Run(0.5f);
    EXPECT_EQ(Count(EndLevelScript::LEVEL_NEXT_BUTTON_CLICK), 2);
    auto* dialog = engine->FindObjectOfType<LevelConformPopup>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->levelNumber, 4);
    EXPECT_EQ(dialog->Popup, nullptr);
    EXPECT_EQ(dialog->level->Text(), "Level 5");
}

// A coin level replayed with one star pays 15 coins: the gift box opens, and with a video ready
// and the level passed its bonus button offers 30. Without a video there is only the collect button.
struct GiftBoxTest : EndLevelTest, ::testing::WithParamInterface<bool> {};

TEST_P(GiftBoxTest, OffersTwiceTheCoinsWhenAVideoIsReady) {
    const bool video = GetParam();
    BuildLevels(video ? "fill=1,latency=200" : "offline");
    // The expectations below hold only if the network really is in the state the parameter asks
    // for.
    ASSERT_EQ(ads->isRewardReady(), video);
    Panel()->ShowEndRoutine(Passed(3, 15), Coin());
    Run(1.6f);
    ASSERT_TRUE(On(&Box()->Object()));
    EXPECT_EQ(Box()->nextLevelText->Text(), "+15");
    EXPECT_EQ(On(&Box()->doubleCoinButton->Object()), video);
    // The doubled amount, 2 x 15, is filled in even when the button is hidden for want of a video.
    EXPECT_EQ(Box()->doubleCoinButton->reward, 30);
    EXPECT_EQ(Box()->doubleAmountText->Text(), "30");
    EXPECT_TRUE(On(Box()->collectButton));
    // Read just before the press and compared with no Run in between, so the payment is shown not
    // to wait for the chest animation.
    const int before = user->Currency();
    ASSERT_TRUE(Press(Box()->collectButton->GetComponent<td::UiButton>()));
    EXPECT_EQ(user->Currency(), before + 15) << "the coins are stored as they start to fly";
    EXPECT_FALSE(On(Box()->collectButton));
    EXPECT_FALSE(On(Panel()->nextLevelButton)) << "the panel waits while the box has the stage";
    EXPECT_TRUE(RunUntil([&] { return engine->FindObject("LevelEndCollect") == nullptr; }, 4))
        << "the box closes when its chest animation ends";
    EXPECT_TRUE(RunUntil([&] { return On(Panel()->nextLevelButton); }, 2)) << "then the panel comes";
}

INSTANTIATE_TEST_SUITE_P(VideoReadyOrNot, GiftBoxTest, ::testing::Bool());

// A car level passed for the first time with three stars presents its car; with fewer stars it
// pays nothing and opens no box.
TEST_F(EndLevelTest, APrizeCarIsUnlockedAndPresented) {
    BuildLevels();
    BaseLevel carLevel = Coin();
    carLevel.rewardType = LevelRewardTypes::Car;
    // The result carries 50 coins and no car, but on a level of type Car the coins are ignored and
    // the box stays shut.
    Panel()->ShowEndRoutine(Passed(2, 50), carLevel);
    Run(1.6f);
    EXPECT_FALSE(On(&Box()->Object()));

    LevelEndResult r = Passed(1, 100);
    // The level's type rules out the coins, so the 100 in the result is not paid; this flag and
    // the id bring the car.
    r.isRewardCar = true;
    r.rewardCarId = 7;
    Panel()->ShowEndRoutine(r, carLevel);
    Run(1.6f);
    ASSERT_TRUE(On(&Box()->Object()));
    EXPECT_FALSE(On(&Box()->doubleCoinButton->Object())) << "a car level's coins are never doubled";
    const int before = user->Currency();
    ASSERT_TRUE(Press(Box()->collectButton->GetComponent<td::UiButton>()));
    EXPECT_EQ(user->Currency(), before) << "no coins on a car level";
    ASSERT_NE(user->GetCar(7), nullptr);
    EXPECT_TRUE(user->GetCar(7)->IsUnlocked());
    EXPECT_TRUE(On(Box()->carUnlockedPanel));
    EXPECT_TRUE(On(Box()->normalCar));
    // Unlike the coin box, this one must not close by itself, so time has to pass before the test
    // looks for it.
    Run(2.0f);
    EXPECT_NE(engine->FindObject("LevelEndCollect"), nullptr) << "the box stays while the car is shown";
}

} // namespace
