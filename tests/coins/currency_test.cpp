/*
 * Tests the coin counter: a balance change reaches the preferences store at once, while the label
 * of an animated reward waits for the flying coins. CurrencyTest builds on the shared fixture,
 * whose balance starts at 100, and counts the OnCurrencyUpdate calls. The tests run frames by hand
 * and compare the stored value, the label and the number of coins out of the pool. The last one
 * drives the same counter through GameManager.
 */
#include "CoinFixture.h"
#include "common/GameSettings.h"
#include "engine/ui/UiText.h"
#include "game/GameManager.h"
#include <limits>

using namespace coins_test;

namespace {

class CurrencyTest : public CoinFixture {
protected:
    int updates = 0;
    CurrencyTest() {
        // The base fixture has already built the counter and run its first frame, so updates
        // counts only what a test does afterwards.
        counter().OnCurrencyUpdate.Add([this] { ++updates; });
    }
    const std::string& Label() { return counter().valueText->Text(); }
    // The default of -1 tells a missing key from a stored zero.
    int Stored() { return prefs->GetInt(VexUserDataManager::CurrencyKey, -1); }
};

} // namespace

TEST_F(CurrencyTest, ShowsTheStoredBalanceFromItsFirstFrame) {
    EXPECT_EQ(Label(), "100");
    EXPECT_EQ(counter().DisplayedValue(), 100);
}

TEST_F(CurrencyTest, SetValuePermanentStoresAndRedrawsAtOnce) {
    counter().SetValuePermanent(4321);
    EXPECT_EQ(Stored(), 4321);
    EXPECT_EQ(store->Currency(), 4321);
    EXPECT_EQ(Label(), "4321") << "no waiting for a frame";
    EXPECT_FALSE(counter().IsRolling());
    EXPECT_EQ(updates, 1);
}

// The reward is kept before anything flies; the label rolls up to it once the first coin lands.
TEST_F(CurrencyTest, AnAnimatedRewardIsStoredAtOnceAndTheLabelRollsToItAsCoinsLand) {
    std::vector<int> shownAtLanding;
    std::vector<int> soundsAtLanding;
    flow().AddOnRubyReach([&](std::uint64_t) {
        // Reads the value the label is heading for, not the one it shows, which may still be
        // rolling.
        shownAtLanding.push_back(counter().TargetValue());
        soundsAtLanding.push_back(CoinSounds());
    });
    td::SceneObject* from = &td::UiBuild::NewRect(&hud.canvas->Object(), "Box", {100, 100})->Object();
    counter().AddValueWithAnimation(from, 1000, true);
    EXPECT_EQ(Stored(), 1100);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(Label(), "100") << "the label waits for the coins";
    EXPECT_EQ(RubiesOut().size(), 50u);

    bool sawBetween = false;
    // Runs until no coin is out and the label has stopped; the limit of 400 frames, under 7 s,
    // keeps a stuck coin from hanging the test.
    for (int f = 0; f < 400 && !(RubiesOut().empty() && !counter().IsRolling()); ++f) {
        Frame();
        const int shown = counter().DisplayedValue();
        EXPECT_GE(shown, 100);
        EXPECT_LE(shown, 1100);
        sawBetween = sawBetween || (shown > 100 && shown < 1100);
    }
    EXPECT_TRUE(sawBetween) << "the label counts up rather than jumping";
    EXPECT_EQ(counter().DisplayedValue(), 1100);
    EXPECT_EQ(Label(), "1100");
    ASSERT_EQ(shownAtLanding.size(), 50u);
    for (int target : shownAtLanding)
        EXPECT_EQ(target, 1100) << "every landing redraws from the stored balance";
    for (int sounds : soundsAtLanding)
        EXPECT_GE(sounds, 1) << "each landing plays the coin sound";
    // Still one: landings redraw the label without raising the event again.
    EXPECT_EQ(updates, 1);
}

TEST_F(CurrencyTest, TheRewardDecidesHowManyCoinsFly) {
    struct Case {
        int reward;
        std::uint64_t perPoint;
        std::size_t coins;
    };
    // The rows fit a tenth of the reward, at most 15, for each coin, and the reward divided by
    // that, at most 50, for the coins: 149 / 14 gives 10, and 5000 / 15 is 333, cut to 50. Below
    // 10 the share is 0 and a single coin flies, even for no reward.
    const Case cases[] = {{5, 0, 1},     {9, 0, 1},     {10, 1, 10},   {99, 9, 11},    {149, 14, 10},
                          {150, 15, 10}, {749, 15, 49}, {750, 15, 50}, {5000, 15, 50}, {0, 0, 1}};
    td::SceneObject* from = &td::UiBuild::NewRect(&hud.canvas->Object(), "Box", {100, 100})->Object();
    bool distorted = true;
    for (const Case& c : cases) {
        EXPECT_EQ(Currency::RubyPerPoint(c.reward), c.perPoint) << c.reward;
        const int before = Stored();
        counter().AddValueWithAnimation(from, c.reward, distorted);
        EXPECT_EQ(RubiesOut().size(), c.coins) << c.reward;
        EXPECT_EQ(Stored(), before + c.reward);
        // The coins must be back before the next row, because RubiesOut would count them again.
        UntilLanded();
        distorted = !distorted;
    }
}

TEST_F(CurrencyTest, ANegativeRewardIsRefused) {
    td::SceneObject* from = &td::UiBuild::NewRect(&hud.canvas->Object(), "Box", {100, 100})->Object();
    counter().AddValueWithAnimation(from, -50, true);
    EXPECT_EQ(Stored(), 100);
    EXPECT_TRUE(RubiesOut().empty());
    EXPECT_EQ(updates, 0);
}

// The game manager's balance operations go through the counter of its scene.
TEST_F(CurrencyTest, GameManagerPaysAndSpendsThroughTheCounter) {
    GameSettings settings;
    auto* gm = engine.CreateObject("GameManager")->AddComponent<GameManager>();
    gm->Settings = &settings;
    gm->CurrencyPanel = &counter();
    Frame();

    gm->IncreaseCurrency(25);
    EXPECT_EQ(Label(), "125");
    EXPECT_EQ(gm->GetCurrency(), 125);
    // Without an argument it adds 1.
    gm->IncreaseCurrency();
    EXPECT_EQ(Stored(), 126);
    EXPECT_TRUE(gm->CanAfford(126));
    EXPECT_FALSE(gm->CanAfford(127));

    EXPECT_FALSE(gm->SpendCurrency(127));
    EXPECT_EQ(Stored(), 126) << "a refused spend changes nothing";
    EXPECT_TRUE(gm->SpendCurrency(0));
    EXPECT_TRUE(gm->SpendCurrency(126));
    EXPECT_EQ(Stored(), 0);
    EXPECT_EQ(Label(), "0");
    // The two increases, the spend of 0 and the spend of 126 make four; the refused spend raises
    // no update.
    EXPECT_EQ(updates, 4);

    // The balance is 0 here, so this fills it to the limit exactly and the 10 after it would
    // overflow.
    gm->IncreaseCurrency(std::numeric_limits<int>::max());
    gm->IncreaseCurrency(10);
    EXPECT_EQ(Stored(), std::numeric_limits<int>::max()) << "a huge balance saturates instead of wrapping";
}
