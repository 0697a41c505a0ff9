/*
 * Runs named player actions by calling the same handlers the on-screen buttons call, and answers
 * in words. An action returns nullopt while a screen or control it needs isn't there yet, and a
 * string once the outcome is settled: "ok" or the reason it was refused. Cheap checks come first,
 * then the screen is found or opened, then the handler is called and the game's own state is read
 * back to see whether it worked. RegisterGameActions puts each action in the directory through
 * Tell, which rewords a plain "ok" when the store can't keep progress. GameActionsReady holds a
 * frame count of its own and has to be polled to advance.
 */
#include "scenes/GameActions.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/UiSelectable.h"
#include "framework/ActionDirectory.h"
#include "framework/ScreenDirectory.h"
#include "game/GameManager.h"
#include "market/CarSetup.h"
#include "market/RoadAttrs.h"
#include "progress/ActionSave.h"
#include "progress/BaseChallenge.h"
#include "progress/CarUserDataManager.h"
#include "progress/DailyRewardsManager.h"
#include "progress/MissionsManager.h"
#include "progress/UpgradeManager.h"
#include "scenes/MarketHud.h"
#include "ui/DailyRewardsPopup.h"
#include "ui/MissionButton.h"
#include "ui/MissionsPopup.h"
#include "ui/economy/EconomyHost.h"
#include "ui/economy/PopupOfflineEarnings.h"
#include "ui/economy/PopupUpgrades.h"
#include "ui/economy/UpgradeHandler.h"
#include "ui/levels/LevelEndCollect.h"
#include "ui/market/MarketCarItem.h"
#include "ui/market/MarketHandler.h"
#include "ui/market/MarketRoadItem.h"
#include "ui/market/PopupMarket.h"
#include "ui/market/UnlockRandomButton.h"
#include "ui/menu/MenuForms.h"
#include <charconv>
#include <optional>
#include <string>

using CorvidGames::ActionDirectory;
using Answer = std::optional<std::string>;

namespace {

// Without a store the balance reads as 0, so an action with a price above zero answers "not enough
// coins" and never reaches the button.
int Balance() {
    auto* store = VexUserDataManager::Instance();
    return store ? store->Currency() : 0;
}

// Whether the tap just made ran into a save that failed; its words when it did.
struct SaveWatch {
    // Taken when the watch is constructed, so build it right before the handler call: problems
    // from opening the screen are then left out, and one raised by the tap is counted.
    int before = td::Prefs::ProblemCount();
    bool Failed() const { return td::Prefs::ProblemCount() != before; }
};

// Accepts the text only if all of it is one int: "12" gives 12, while "12a", " 12", an empty text
// and a number too big for int give nullopt. "-3" does parse, so a caller that uses the result as
// an index must check the range.
std::optional<int> Whole(std::string_view text) {
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

// Finds a component of type T that is alive and active in the hierarchy. A popup that exists but
// is switched off counts as not showing, so callers go on to open it or wait.
template <class T> T* Showing() {
    if (!td::Engine::HasCurrent()) return nullptr;
    T* found = td::Engine::Current().FindObjectOfType<T>();
    return found && !found->IsDestroyed() && found->Object().ActiveInHierarchy() ? found : nullptr;
}

// The argument is matched against the car's Id, not its position in the list. Ownership and the
// way the car is sold are settled before the market opens, so a request refused on those grounds
// leaves the screen as it was.
Answer BuyCar(std::string_view arg) {
    const std::optional<int> id = Whole(arg);
    auto* user = CarUserDataManager::Instance();
    if (!id || !user) return "no such car";
    CarSetup* car = nullptr;
    for (const auto& c : user->carDetails)
        if (auto* setup = dynamic_cast<CarSetup*>(c.get()); setup && setup->Id == *id) car = setup;
    if (!car) return "no car has the id " + std::string(arg);
    if (car->IsUnlocked()) return std::string("already owned");
    if (car->UnlockType != CarUnlockType::WithRubies) return std::string("not sold for coins");
    PopupMarket* market = OpenMarket(0);
    if (!market || !market->marketHandler) return std::nullopt;
    MarketCarItem* item = nullptr;
    // The button is found by the address of its setup, so it is the one that sells the very record
    // checked above.
    for (MarketCarItem* i : market->marketHandler->marketButtons)
        if (i && i->itemDetail == car) item = i;
    if (!item) return std::nullopt;
    if (Balance() < car->UnlockValue()) return std::string("not enough coins");
    const SaveWatch watch;
    item->BuyButtonPressed();
    // The car's own state decides the answer. The save watch is consulted only when the car is
    // still locked, to tell a failed save from a refused purchase.
    if (car->IsUnlocked()) return std::string("ok");
    return watch.Failed() ? CorvidGames::NotSavedReason() : std::string("not bought");
}

// Here the argument is a zero-based position in roadDetails, unlike the Id that BuyCar takes: with
// 5 roads, 0 to 4 are accepted and 5 is refused. An empty slot gets the same answer as a number
// out of range.
Answer BuyRoad(std::string_view arg) {
    const std::optional<int> n = Whole(arg);
    auto* user = CarUserDataManager::Instance();
    if (!n || !user || *n < 0 || *n >= user->roadDetails.Count()) return "no road skin " + std::string(arg);
    SkinSetup* road = user->roadDetails[*n].get();
    if (!road) return "no road skin " + std::string(arg);
    if (road->IsUnlocked()) return std::string("already owned");
    if (road->UnlockType != CarUnlockType::WithRubies) return std::string("not sold for coins");
    PopupMarket* market = OpenMarket(1);
    if (!market || !market->marketRoadHandler) return std::nullopt;
    MarketRoadItem* item = nullptr;
    for (MarketRoadItem* i : market->marketRoadHandler->marketRoadButtons)
        if (i && static_cast<SkinSetup*>(i->itemDetail) == road) item = i;
    if (!item) return std::nullopt;
    if (Balance() < road->UnlockValue()) return std::string("not enough coins");
    const SaveWatch watch;
    item->BuyButtonPressed();
    if (road->IsUnlocked()) return std::string("ok");
    return watch.Failed() ? CorvidGames::NotSavedReason() : std::string("not bought");
}

// The winning car isn't known beforehand, so success is judged by counting owned cars on the
// market's buttons before and after the press: 3 before and 4 after is "ok". The count follows the
// press at once, so the unlock has to happen within that call.
Answer RandomCar(std::string_view) {
    PopupMarket* market = OpenMarket(0);
    if (!market || !market->marketHandler) return std::nullopt;
    MarketHandler* h = market->marketHandler;
    int owned = 0, eligible = 0;
    for (MarketCarItem* i : h->marketButtons) {
        if (i && i->itemDetail && i->itemDetail->IsUnlocked()) ++owned;
        if (i && i->IsEligibleForRandom()) ++eligible;
    }
    if (eligible == 0) return std::string("no car left to win");
    if (Balance() < h->RandomPrice()) return std::string("not enough coins");
    const SaveWatch watch;
    h->UnlockRandomPressed();
    int now = 0;
    for (MarketCarItem* i : h->marketButtons)
        if (i && i->itemDetail && i->itemDetail->IsUnlocked()) ++now;
    if (now > owned) return std::string("ok");
    return watch.Failed() ? CorvidGames::NotSavedReason() : std::string("not bought");
}

// The popup shows one upgrade at a time, so this steps through the tabs until the shown one
// matches the key, either by SaveKey or by its Id written as text. The matching tab stays
// selected, which is what makes the button tap below act on the right upgrade. An unknown key
// leaves the last tab selected.
Answer Upgrade(std::string_view key) {
    CorvidGames::EconomyHost* host = CorvidGames::EconomyHost::Current();
    if (!host) return std::nullopt;
    if (!host->OpenUpgrades()) return std::nullopt;
    auto* popup = host->OpenUpgradesPopup();
    CorvidGames::Upgrade::UpgradeHandler* handler = popup ? popup->handler : nullptr;
    if (!handler || !handler->tabDetail) return std::nullopt;
    for (int i = 0; i < static_cast<int>(handler->tabList.size()); ++i) {
        handler->ChangeTabManually(i);
        // Read after the tab change on each pass, because tabDetail is shared by the tabs and its
        // UpgradeDetails is taken to be the selected one.
        CorvidGames::Upgrade::UpgradeUserDetail* item = handler->tabDetail->UpgradeDetails;
        if (!item || !item->Setup) continue;
        const auto& info = *item->Setup;
        if (info.SaveKey != key && std::to_string(info.Id) != key) continue;
        if (item->IsCompleted()) return std::string("already at the top level");
        if (item->GetCurrentPrice() > static_cast<std::uint64_t>(Balance()))
            return std::string("not enough coins");
        // Kept from before the tap: a level that went from 2 to 3 means "ok", an unchanged one
        // means the upgrade didn't go through.
        const int level = item->CurrentLevel();
        const SaveWatch watch;
        handler->tabDetail->OnUpgradeButtonTap();
        if (item->CurrentLevel() > level) return std::string("ok");
        return watch.Failed() ? CorvidGames::NotSavedReason() : std::string("not upgraded");
    }
    return "no upgrade is called " + std::string(key);
}

// Reuses a popup that is already up. After opening one it searches again, so the result is null if
// the popup isn't active yet, and the actions then give no answer.
MissionsPopup* OpenMissions() {
    if (MissionsPopup* open = Showing<MissionsPopup>()) return open;
    return CorvidGames::ScreenDirectory::TryOpen("missions") ? Showing<MissionsPopup>() : nullptr;
}

// Claims one mission per call, the first in button order that is completed and unclaimed. A popup
// with no buttons yet gives no answer rather than "no mission to claim".
Answer ClaimMission(std::string_view) {
    MissionsPopup* popup = OpenMissions();
    if (!popup || popup->buttons.empty()) return std::nullopt;
    for (MissionButton* b : popup->buttons) {
        BaseChallenge* m = b ? b->MissionInfo : nullptr;
        if (!m || !m->IsCompleted() || m->IsClaimed()) continue;
        const SaveWatch watch;
        b->ClaimButtonPressed();
        if (m->IsClaimed()) return std::string("ok");
        return watch.Failed() ? CorvidGames::NotSavedReason() : std::string("not claimed");
    }
    return std::string("no mission to claim");
}

Answer SkipMission(std::string_view) {
    MissionsPopup* popup = OpenMissions();
    MissionsManager* manager = MissionsManager::Instance();
    if (!popup || !manager || popup->buttons.empty()) return std::nullopt;
    // ActiveMission indexes Missions below, so a negative value, meaning no active mission, has to
    // be turned away first.
    if (manager->ActiveMission < 0) return std::string("no mission to skip");
    for (MissionButton* b : popup->buttons) {
        BaseChallenge* m = b ? b->MissionInfo : nullptr;
        if (!m || m != manager->Missions[manager->ActiveMission].get()) continue;
        if (Balance() < manager->CurrentSkipPrice()) return std::string("not enough coins");
        const SaveWatch watch;
        b->SkipButtonPressed();
        if (m->IsSkipped()) return std::string("ok");
        return watch.Failed() ? CorvidGames::NotSavedReason() : std::string("not skipped");
    }
    return std::nullopt;
}

// Needs at least two calls when the popup is closed: the first only opens it, and a later one
// presses the button once it is interactable.
Answer ClaimDaily(std::string_view) {
    DailyRewardsManager* m = DailyRewardsManager::Instance();
    if (!m) return std::nullopt;
    const int day = m->ClaimedDay();
    const auto states = m->ButtonStates();
    // The range test must stay ahead of the lookup, since day is the index into states. Only days
    // 0 to 4 get that far.
    if (day < 0 || day > 4 || states[static_cast<std::size_t>(day)] != AwardDailyStatus::Ready)
        return std::string("no daily reward is ready");
    DailyRewardsPopup* popup = Showing<DailyRewardsPopup>();
    if (!popup) {
        CorvidGames::ScreenDirectory::TryOpen("daily");
        return std::nullopt;
    }
    if (!popup->claimButton || !popup->claimButton->IsInteractable()) return std::nullopt;
    const int cars = m->ClaimedCars();
    const SaveWatch watch;
    popup->OKButtonPressed();
    // Either change proves the claim: the day moved on, or the number of claimed cars changed
    // while the day stayed the same.
    if (m->ClaimedDay() != day || m->ClaimedCars() != cars) return std::string("ok");
    return watch.Failed() ? CorvidGames::NotSavedReason() : std::string("not claimed");
}

// Never opens the popup itself, so with none showing there is nothing to collect. While the amount
// is still counting up or the button is disabled, it gives no answer.
Answer CollectOffline(std::string_view) {
    auto* popup = Showing<CorvidGames::Popup::PopupOfflineEarnings>();
    if (!popup || popup->IsClosing()) return std::string("nothing to collect");
    if (popup->IsCounting() || !popup->collectButton || !popup->collectButton->IsInteractable())
        return std::nullopt;
    if (popup->rubyGained <= 0) return std::string("nothing to collect");
    // A running total, so only a rise across the tap counts as collected; coins credited earlier
    // don't.
    const std::uint64_t before = CorvidGames::EconomyHost::OfflineCoinsCredited();
    const SaveWatch watch;
    popup->OnCollectButtonTap();
    if (CorvidGames::EconomyHost::OfflineCoinsCredited() > before) return std::string("ok");
    return watch.Failed() ? CorvidGames::NotSavedReason() : std::string("nothing to collect");
}

Answer CollectLevel(std::string_view) {
    auto* panel = Showing<LevelEndCollect>();
    // A level still being played ends with the panel: the action waits for it.
    if (!panel || !panel->collectButton || !panel->collectButton->ActiveInHierarchy()) {
        GameManager* gm = GameManager::Instance();
        if (gm && gm->InLevelMode() && !gm->IsFinished()) return std::nullopt;
        return std::string("no level reward to collect");
    }
    // The same flag marks a reward taken earlier and, after the press, a successful collect. It
    // must be tested before the press to keep the two apart.
    if (panel->IsOpened()) return std::string("already collected");
    const SaveWatch watch;
    panel->CollectButtonPressed();
    if (panel->IsOpened()) return std::string("ok");
    return watch.Failed() ? CorvidGames::NotSavedReason() : std::string("not collected");
}

// Text made only of spaces, tabs or line breaks is refused before the form opens. Other text goes
// into the field untrimmed.
Answer Feedback(std::string_view text) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return std::string("the message is empty");
    auto* form = Showing<CorvidGames::FeedbackFrame>();
    if (!form) {
        CorvidGames::ScreenDirectory::TryOpen("feedback");
        return std::nullopt;
    }
    if (!form->inputField) return std::nullopt;
    form->inputField->SetText(text);
    // Read before submitting, because a missing reward matters only if it hadn't been acquired
    // already. With it acquired earlier, a submit without a save problem answers "ok".
    const bool earned = CorvidGames::FeedbackFrame::IsCoinAcquired();
    const SaveWatch watch;
    form->SubmitButtonPressed();
    // Checked before the reward, unlike in the other actions, so a failed save is reported even if
    // the coin flag has been set.
    if (watch.Failed()) return CorvidGames::NotSavedReason();
    if (!earned && !CorvidGames::FeedbackFrame::IsCoinAcquired())
        return std::string("the reward was not paid");
    return std::string("ok");
}

int g_readyFrames = 0;

// An action that happened while the store lives in memory happened for this session only.
std::optional<std::string> Told(std::optional<std::string> answer) {
    // Only the exact text "ok" is reworded; refusals and nullopt pass through unchanged.
    if (answer && *answer == "ok" && !td::Prefs::Current().Persistent())
        *answer = "ok, for this session only: progress can't be saved";
    return answer;
}

// The action is a template argument, so each instantiation is a plain function with the same
// signature as the action it wraps and no state to keep alive.
template <Answer (*Action)(std::string_view)> Answer Tell(std::string_view arg) {
    return Told(Action(arg));
}

} // namespace

// Register new actions through Tell as well; a bare function would answer "ok" even when the
// progress lasts for this session only.
void RegisterGameActions() {
    ActionDirectory::Register("buy-car", Tell<BuyCar>);
    ActionDirectory::Register("buy-road", Tell<BuyRoad>);
    ActionDirectory::Register("random-car", Tell<RandomCar>);
    ActionDirectory::Register("upgrade", Tell<Upgrade>);
    ActionDirectory::Register("claim-mission", Tell<ClaimMission>);
    ActionDirectory::Register("skip-mission", Tell<SkipMission>);
    ActionDirectory::Register("claim-daily", Tell<ClaimDaily>);
    ActionDirectory::Register("collect-offline", Tell<CollectOffline>);
    ActionDirectory::Register("collect-level", Tell<CollectLevel>);
    ActionDirectory::Register("feedback", Tell<Feedback>);
}

// Each call counts as one frame, so call it once per frame. With a GameManager present the first
// 30 calls return false and the 31st returns true; a call that finds none starts the count again.
bool GameActionsReady() {
    // Half a second of the scene: the popups it opens at start are up by then.
    constexpr int kSettleFrames = 30;
    if (!GameManager::Instance()) {
        g_readyFrames = 0;
        return false;
    }
    return ++g_readyFrames > kSettleFrames;
}
