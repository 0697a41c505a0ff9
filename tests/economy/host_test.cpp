// The host that makes upgrades and offline earnings one loop, on the game's own
// screens: what the offline offer credits, what buying a level spends and
// raises, and the upgrades tutorial's flag.
#include "engine/input/Input.h"
#include "engine/prefs/FileTime.h"
#include "feedback/RubyItem.h"
#include "game/InputManager.h"
#include "platform/Haptics.h"
#include "progress/OfflineEarningsHandler.h"
#include "progress/UpgradeManager.h"
#include "scenes/EconomyScreens.h"
#include "tests/coins/CoinFixture.h"
#include "tests/faults/FaultBackend.h"
#include "ui/PopupManager.h"
#include "ui/StartMenu.h"
#include "ui/economy/EconomyHost.h"
#include "ui/economy/PopupOfflineEarnings.h"
#include "ui/economy/PopupUpgrades.h"
#include "ui/economy/UpgradeHandler.h"
#include <climits>
#include <cstdlib>

using CorvidGames::EconomyHost;
using CorvidGames::OfflineEarningsHandler;
using CorvidGames::Haptic::HapticFeedback;
using CorvidGames::Haptic::iOSFeedbackType;
using CorvidGames::Popup::PopupOfflineEarnings;
using CorvidGames::Upgrade::UpgradeContent;
using CorvidGames::Upgrade::UpgradeHandler;
using CorvidGames::Upgrade::UpgradeManager;

namespace {

// Every launch counts its absence from this fixed instant, so payouts are exact; a stored stamp
// still equal to it has not been moved.
constexpr td::FileTime kQuit = td::FileTimeFromUnixSeconds(1'800'000'000);

// Launch sets up the clock, the upgrade manager and the screens, so a test can first write levels
// into prefs or swap the store. Until it has run, host, upgrades and start are null.
class HostTest : public coins_test::CoinFixture {
protected:
    UpgradeContent content;
    EconomyHost* host = nullptr;
    UpgradeManager* upgrades = nullptr;
    std::unique_ptr<td::ScopedFileTimeOverride> clock;
    td::InputSystem input;
    StartMenu* start = nullptr;

    explicit HostTest(int balance = 0) : CoinFixture(balance) {
        std::vector<std::string> errors;
        EXPECT_TRUE(content.Load(TD_SOURCE_ASSETS "/data/upgrades.json", errors));
        // A static value: a level bought in one test would go on raising pickups in the next. The
        // destructor puts it back too.
        RubyItem::PickupCoins = RubyItem::kAmount;
        HapticFeedback::Instance().ResetCounts();
        // The host's launch state is static as well, and the tests expect exact totals from
        // OfflineCoinsCredited.
        EconomyHost::ResetLaunch();
        engine.AddSystem(&input);
        ui.SetInput(&input);
        engine.CreateObject("InputManager")->AddComponent<InputManager>();
    }
    ~HostTest() override {
        RubyItem::PickupCoins = RubyItem::kAmount;
        // The input goes before the fixture's UI system, which would otherwise reach it.
        ui.SetInput(nullptr);
        engine.RemoveSystem(&input);
    }

    // A launch `away` seconds after the last quit.
    void Launch(std::int64_t away, bool autopilot = false) {
        {
            // The stamp is written with the clock held at the quit instant. The inner scope ends
            // this override before the one for the launch begins, so the two never overlap.
            td::ScopedFileTimeOverride at(kQuit);
            td::WriteTimestampNow(*prefs, OfflineEarningsHandler::TimestampKey);
        }
        // A negative `away` puts the launch before the quit. The override lives in a member
        // because the popup, the payout and the saves after Launch returns still read the clock.
        clock = std::make_unique<td::ScopedFileTimeOverride>(kQuit + away * td::kFileTimeTicksPerSecond);
        upgrades = engine.CreateObject("UpgradeManager")->AddComponent<UpgradeManager>();
        upgrades->UpgradeInfo = content.MakeGroup();
        start = engine.CreateObject("StartMenu")->AddComponent<StartMenu>();
        host = BuildEconomyScreens(engine, *start, &counter(), content, autopilot);
        Frame(40); // past the offer's delay
        ui.LayoutNow();
    }
    int Balance() const { return store->Currency(); }
    PopupOfflineEarnings* OfflinePopup() { return engine.FindObjectOfType<PopupOfflineEarnings>(); }
    // Only for ids the manager knows: the result is used without a null check.
    int Level(int id) { return upgrades->GetUpgradeWithId(id)->CurrentLevel(); }
};

// A day is 1440 minutes and would be worth 2880 coins at two a minute; the cap leaves 120 minutes,
// so 240. The amount is only paid on a tap, once the button has become usable.
TEST_F(HostTest, ADayAwayOffersTheCappedAmountAndCollectingCreditsIt) {
    Launch(86400);
    PopupOfflineEarnings* popup = OfflinePopup();
    ASSERT_NE(popup, nullptr);
    // Two coins a minute for the two hours that count at level 0.
    EXPECT_EQ(popup->rubyGained, 240);
    EXPECT_FALSE(popup->collectButton->IsInteractable());
    // Invoke runs the click handlers without asking whether the button is interactable, so the
    // refusal has to come from the handler itself.
    popup->collectButton->onClick.Invoke(); // too early: nothing happens
    EXPECT_EQ(Balance(), 0);
    Frame(150);
    ASSERT_TRUE(popup->collectButton->IsInteractable());
    EXPECT_EQ(popup->amountText->Text(), "240");
    popup->collectButton->onClick.Invoke();
    EXPECT_EQ(Balance(), 240);
    EXPECT_EQ(EconomyHost::OfflineCoinsCredited(), 240u);
    EXPECT_EQ(HapticFeedback::Instance().Count(iOSFeedbackType::ImpactLight), 1);
    Frame(90);
    EXPECT_EQ(OfflinePopup(), nullptr);
    // Checked again after the popup has closed, since closing must not pay a second time.
    EXPECT_EQ(Balance(), 240); // paid once
}

// The saved quit instant and the payout have to move together. Left at kQuit after the payout, it
// would make the next launch pay the same day again; moved while the offer still waits, it would
// lose the 240 coins if the game were killed.
TEST_F(HostTest, TheQuitInstantMovesWithEveryPayoutSoAKillNeverPaysAnAbsenceTwice) {
    const auto stamp = [&] { return td::ReadTimestamp(*prefs, OfflineEarningsHandler::TimestampKey, 0); };
    // Within a second of the clock's now.
    const auto isNow = [](td::FileTime t) {
        return std::llabs(t - td::FileTimeNow()) < td::kFileTimeTicksPerSecond;
    };
    Launch(86400);
    PopupOfflineEarnings* popup = OfflinePopup();
    ASSERT_NE(popup, nullptr);
    // While the offer waits, its absence is not written over.
    Frame(60 * 70);
    // 4200 frames are 70 seconds at 60 a second, longer than the one-minute interval between
    // saves. The stamp is unchanged because the save is held back, not because it was not due yet.
    EXPECT_EQ(stamp(), kQuit);
    ASSERT_TRUE(popup->collectButton->IsInteractable());
    popup->collectButton->onClick.Invoke();
    // Paid and moved together: a kill now finds the absence already counted.
    EXPECT_EQ(Balance(), 240);
    EXPECT_TRUE(isNow(stamp()));
    // And from then on once a minute while the game runs.
    const td::FileTime later = td::FileTimeNow() + 61 * td::kFileTimeTicksPerSecond;
    // The old override is ended first. Assigning straight over it would construct the new one
    // before destroying the old, and the old one's cleanup would then run last.
    clock.reset();
    clock = std::make_unique<td::ScopedFileTimeOverride>(later);
    // The clock has already jumped 61 seconds, so a stamp written from here on differs from this
    // one by far more than the one-second tolerance of isNow.
    const td::FileTime paidAt = stamp();
    Frame(60 * 61);
    EXPECT_GT(stamp(), paidAt);
    EXPECT_TRUE(isNow(stamp()));
}

// A payout is all or nothing. When the commit is refused, the balance, the credited total, the
// quit instant and the counter on screen all stay as they were, and the popup stays open for
// another tap.
TEST_F(HostTest, AnOfflinePayoutThatCannotBeSavedStaysOnScreenToCollectAgain) {
    // The player's store on a disk that will refuse a commit.
    auto backend = std::make_unique<fault::FaultBackend>();
    // The backend is about to be moved into the Prefs object, so this plain pointer is the only
    // way left to switch its failures on. It is valid as long as that store lives.
    fault::FaultBackend* disk = backend.get();
    std::unique_ptr<td::Prefs> faulty = std::make_unique<td::Prefs>(std::move(backend));
    // The fixture's own store moves into `faulty` and lives until the test ends. The swap has to
    // come before Launch, which writes the quit instant through `prefs`.
    std::swap(prefs, faulty);
    td::Prefs::SetCurrent(prefs.get());
    Launch(86400);
    PopupOfflineEarnings* popup = OfflinePopup();
    ASSERT_NE(popup, nullptr);
    Frame(150);
    ASSERT_TRUE(popup->collectButton->IsInteractable());
    const td::FileTime quit = td::ReadTimestamp(*prefs, OfflineEarningsHandler::TimestampKey, 0);
    // Switched on only now, so that the writes made during the launch still succeed and the payout
    // is the first thing to fail.
    disk->failCommits = true;
    popup->collectButton->onClick.Invoke();
    // Nothing paid, nothing moved, the offer still up.
    EXPECT_EQ(Balance(), 0);
    EXPECT_EQ(EconomyHost::OfflineCoinsCredited(), 0u);
    EXPECT_EQ(td::ReadTimestamp(*prefs, OfflineEarningsHandler::TimestampKey, 0), quit);
    EXPECT_EQ(counter().DisplayedValue(), 0);
    Frame(90);
    // Comparing the pointers shows that it is the same popup still waiting, not a new one opened
    // in its place.
    ASSERT_EQ(OfflinePopup(), popup);
    EXPECT_FALSE(popup->IsClosing());
    // The disk takes it now: the same tap pays, once.
    disk->failCommits = false;
    popup->collectButton->onClick.Invoke();
    EXPECT_EQ(Balance(), 240);
    // Reads the backend's own map, so the 240 is known to have been committed and not merely held
    // in memory.
    EXPECT_EQ(disk->durable.at("CurrencyKey"), td::PrefValue(240));
    Frame(90);
    EXPECT_EQ(OfflinePopup(), nullptr);
}

// 150 seconds are 2.5 minutes, 5 coins at two a minute. No popup waits for a tap here, so the
// launch itself has to move the stamp along with the payment.
TEST_F(HostTest, AShortAbsencePaidQuietlyMovesTheQuitInstantWithIt) {
    Launch(150);
    EXPECT_EQ(Balance(), 5);
    EXPECT_LT(
        std::llabs(td::ReadTimestamp(*prefs, OfflineEarningsHandler::TimestampKey, 0) - td::FileTimeNow()),
        td::kFileTimeTicksPerSecond);
}

TEST_F(HostTest, TheAutopilotCollectsWithARealTapThatNeverStartsTheRun) {
    Launch(86400, true);
    ASSERT_NE(OfflinePopup(), nullptr);
    Frame(200);
    EXPECT_EQ(Balance(), 240);
    EXPECT_EQ(OfflinePopup(), nullptr);
    EXPECT_FALSE(start->isAnimating); // the tap landed on the popup, not on the road
}

TEST_F(HostTest, TheStartScreensButtonOpensTheUpgradesWithoutStartingTheRun) {
    Launch(0);
    td::UiButton* button = nullptr;
    std::vector<td::UiButton*> buttons;
    engine.FindObjectsOfType(buttons);
    // The button is matched by its object's name; if several had that name, the last one found
    // would be used.
    for (td::UiButton* b : buttons)
        if (b->Object().Name() == "Upgrades") button = b;
    ASSERT_NE(button, nullptr);
    const td::Rect r = button->GetRect()->ScreenBounds();
    const td::Vec2 at{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    // The touch goes through the input system, unlike onClick.Invoke, so it also shows which
    // screen takes it. A frame runs between begin and end so that the press is seen before the
    // release.
    input.InjectTouchBegin(3, at);
    Frame();
    input.InjectTouchEnd(3, at);
    Frame(20);
    EXPECT_NE(host->OpenUpgradesPopup(), nullptr);
    EXPECT_FALSE(start->isAnimating);
}

TEST_F(HostTest, AShortAbsenceIsCreditedQuietly) {
    Launch(90); // a minute and a half: 3 coins, no popup
    EXPECT_EQ(OfflinePopup(), nullptr);
    EXPECT_EQ(Balance(), 3);
    EXPECT_EQ(EconomyHost::OfflineCoinsCredited(), 3u);
}

// The absence is minus three days. It has to count as zero: wrapped into an unsigned number it
// would look enormous and pay the full two-hour cap.
TEST_F(HostTest, AClockTurnedBackCreditsNothing) {
    Launch(-3 * 86400);
    EXPECT_EQ(OfflinePopup(), nullptr);
    EXPECT_EQ(Balance(), 0);
    EXPECT_EQ(EconomyHost::OfflineCoinsCredited(), 0u);
}

TEST_F(HostTest, UpgradesRaiseWhatAccruesAndTheCap) {
    // Both levels are stored before Launch, so the upgrades already stand at 10 when the absence
    // is counted.
    prefs->SetInt("Upgrade_OfflineRate", 10);
    prefs->SetInt("Upgrade_OfflineCap", 10);
    Launch(30 * 86400);
    // 2 x 1.25^10 coins a minute for 2 x 1.2^10 hours.
    const double perMinute = 2 * std::pow(1.25f, 10.0f);
    const double hours = 2 * std::pow(1.2f, 10.0f);
    // Rounding happens twice, in this order: first down to whole seconds, 44580, then down to
    // whole coins, 44580 x 18.626 / 60 = 13839.
    const auto counted = static_cast<std::uint64_t>(hours * 3600);
    ASSERT_NE(OfflinePopup(), nullptr);
    EXPECT_EQ(static_cast<std::uint64_t>(OfflinePopup()->rubyGained),
              static_cast<std::uint64_t>(std::floor(static_cast<double>(counted) * perMinute / 60)));
}

// A plain narrowing of 5'000'000'000 to 32 bits would give 705'032'704, a wrong amount that looks
// believable. INT_MAX itself is the largest value that passes through unchanged.
TEST(PopupOfflineEarningsClamp, AmountsBeyondInt32AreClamped) {
    EXPECT_EQ(PopupOfflineEarnings::ClampToInt(5'000'000'000ull), INT_MAX);
    EXPECT_EQ(PopupOfflineEarnings::ClampToInt(INT_MAX), INT_MAX);
    EXPECT_EQ(PopupOfflineEarnings::ClampToInt(12), 12);
}

// The same host with 1000 coins in hand, so that there is something to spend.
class BuyTest : public HostTest {
protected:
    BuyTest() : HostTest(1000) {}
};

TEST_F(BuyTest, BuyingSpendsThePriceRaisesTheLevelAndAppliesThePower) {
    Launch(0);
    EXPECT_EQ(RubyItem::PickupCoins, 2);
    // Read before buying, because the current price may be the next level's once the level has
    // gone up.
    const std::uint64_t price = upgrades->GetUpgradeWithId(EconomyHost::kPickupCoinsId)->GetCurrentPrice();
    ASSERT_TRUE(host->Buy(EconomyHost::kPickupCoinsId));
    EXPECT_EQ(Balance(), 1000 - static_cast<int>(price));
    // Both the balance and the level must be in prefs after a purchase; with only one of them
    // saved, a restart would lose the coins or the level.
    EXPECT_EQ(prefs->GetInt(VexUserDataManager::CurrencyKey), Balance());
    EXPECT_EQ(prefs->GetInt("Upgrade_PickupCoins"), 1);
    EXPECT_EQ(HapticFeedback::Instance().Count(iOSFeedbackType::Success), 1);
    // 2 x 1.16^3 = 3.12: the third level makes a pickup pay 3 (6 in fever).
    ASSERT_TRUE(host->Buy(EconomyHost::kPickupCoinsId));
    // The first two levels give 2.32 and 2.69, still short of 3, so it takes this one to change
    // what a pickup pays.
    ASSERT_TRUE(host->Buy(EconomyHost::kPickupCoinsId));
    EXPECT_EQ(RubyItem::PickupAmount(false), 3);
    EXPECT_EQ(RubyItem::PickupAmount(true), 6);
}

TEST_F(BuyTest, NothingChangesWithoutTheCoinsOrAtMaxLevel) {
    prefs->SetInt("Upgrade_OfflineCap", 10);
    Launch(0);
    // The permanent setter reaches the store as well as the counter, since Balance reads the
    // store.
    counter().SetValuePermanent(5);
    EXPECT_FALSE(host->Buy(EconomyHost::kOfflineRateId));
    EXPECT_EQ(Balance(), 5);
    EXPECT_EQ(Level(EconomyHost::kOfflineRateId), 0);

    // With this many coins the price cannot be what stops the purchase, which leaves the maximum
    // level as the reason.
    counter().SetValuePermanent(INT_MAX);
    EXPECT_FALSE(host->Buy(EconomyHost::kOfflineCapId));
    EXPECT_EQ(Balance(), INT_MAX);
    EXPECT_EQ(Level(EconomyHost::kOfflineCapId), 10);
    // An id that no upgrade has is refused like the others, and costs nothing.
    EXPECT_FALSE(host->Buy(12345));
    EXPECT_EQ(Balance(), INT_MAX);
}

TEST_F(BuyTest, TheScreenShowsTheTutorialOnceAndItsButtonBuys) {
    Launch(0);
    ASSERT_TRUE(host->OpenUpgrades());
    Frame(30);
    UpgradeHandler* handler = host->OpenUpgradesPopup()->handler;
    EXPECT_TRUE(handler->isTutorial);
    // The flag is saved as soon as the tutorial shows, not when it is completed, so leaving
    // halfway does not bring it back.
    EXPECT_EQ(prefs->GetInt(UpgradeHandler::UPGRADE_TUTORIAL_KEY), 1);
    EXPECT_EQ(handler->lastSelectedIndex, 0);
    // Tabs ignore taps while it shows.
    handler->tabList[1]->OnTabTap();
    EXPECT_EQ(handler->lastSelectedIndex, 0);

    // The first purchase is what ends the tutorial. The first tab is the offline rate, so that is
    // the level that rises.
    handler->tabDetail->upgradeButton->onClick.Invoke();
    EXPECT_FALSE(handler->isTutorial);
    EXPECT_EQ(Level(EconomyHost::kOfflineRateId), 1);
    EXPECT_LT(Balance(), 1000);

    // The next tab is remembered; the screen opened again shows it and no tutorial.
    handler->tabList[2]->OnTabTap();
    EXPECT_EQ(prefs->GetInt(UpgradeHandler::lastTabKey), 2);
    host->OpenUpgradesPopup()->Close(0);
    Frame(2);
    ASSERT_TRUE(host->OpenUpgrades());
    Frame(30);
    // The earlier pointer belonged to the popup that was closed, so the handler has to be fetched
    // again.
    handler = host->OpenUpgradesPopup()->handler;
    EXPECT_FALSE(handler->isTutorial);
    EXPECT_EQ(handler->lastSelectedIndex, 2);
    EXPECT_TRUE(handler->tabList[2]->IsActiveTab);
}

TEST_F(HostTest, NoTutorialWhileNothingIsAffordableAndACompleteItemShowsMax) {
    // Level 10 completes the upgrade on the tab that opens first, which is the one whose texts are
    // read below.
    prefs->SetInt("Upgrade_OfflineRate", 10);
    Launch(0);
    ASSERT_TRUE(host->OpenUpgrades());
    Frame(30);
    UpgradeHandler* handler = host->OpenUpgradesPopup()->handler;
    EXPECT_FALSE(handler->isTutorial);
    // The flag stays unset, so the tutorial is still to come once the player can afford something.
    EXPECT_EQ(prefs->GetInt(UpgradeHandler::UPGRADE_TUTORIAL_KEY), 0);
    EXPECT_EQ(handler->tabDetail->levelText->Text(), "MAX");
    EXPECT_EQ(handler->tabDetail->feeText->Text(), "-");
    // The total bonus: (1.25 - 1) x 10 levels.
    EXPECT_NE(handler->tabDetail->typeDescText->Text().find("+250%"), std::string::npos)
        << handler->tabDetail->typeDescText->Text();
    EXPECT_FALSE(handler->tabDetail->upgradeButton->Interactable());
    // A change below 0.1 coins is ignored altogether.
    handler->SetOwnedAmount(0.05);
    EXPECT_EQ(handler->OwnedAmount(), 0);
}

} // namespace
