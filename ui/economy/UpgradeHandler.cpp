/*
 * Drives the upgrades screen: a row of tabs, one detail panel and a first-use tutorial.
 * UpgradeHandler::Start makes a tab per item and restores the remembered selection; from then on,
 * tab taps and balance changes redraw the panel and the highlights. Tab positions double as item
 * indexes into the upgrade manager. A tap on the upgrade button travels from TabDetail to the
 * handler and leaves through OnUpgrade with the item's id; no coins are taken here.
 */
#include "ui/economy/UpgradeHandler.h"
#include "engine/content/Language.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSelectable.h"
#include "engine/ui/UiText.h"
#include "framework/Helpers.h"
#include <cmath>

namespace CorvidGames::Upgrade {

namespace {
// Tweens are stopped by name because a tab can run its colour pulse and its height change on the
// same object at once; stopping one must leave the other running.
constexpr const char* kButtonPulse = "Corvid_HighlightAnimation";
constexpr const char* kTabPulse = "TabHighlightAnimation";
constexpr const char* kTabChange = "Corvid_TabChangeAnimation";
} // namespace

// ---- TabItem ----

td::UiImage* TabItem::Background() {
    return GetComponent<td::UiImage>();
}

// The info must not be null: it is read on the very next step.
void TabItem::Setup(std::shared_ptr<UpgradeInfo> info) {
    setupDetails = std::move(info);
    if (td::UiImage* bg = Background()) bg->SetColor(setupDetails->ThemeColor);
    if (tabImage) tabImage->SetSprite(td::SpriteFactory::Instance().Get(setupDetails->TabIcon));
}

void TabItem::SetHeight(float h) {
    if (rectTransform) rectTransform->SetSizeDelta({rectTransform->SizeDelta().x, h});
}

// Sets IsActiveTab, which UpdateHighlight reads, so on a change of tab this has to run first.
void TabItem::TabChanged(int currentTab, bool withAnimation) {
    IsActiveTab = currentTab == Index;
    if (tabImage) tabImage->SetAlpha(IsActiveTab ? 1.0f : 0.7f);
    const float target = IsActiveTab ? kActiveHeight : kInactiveHeight;
    if (withAnimation && rectTransform) {
        td::Tween::StopByName(&Object(), kTabChange);
        // Starts from the present height, so a change interrupted halfway goes on from there
        // without a jump.
        td::Tween::Value(&Object(), rectTransform->SizeDelta().y, target, 0.1f)
            .SetEase(IsActiveTab ? td::Ease::InSine : td::Ease::OutSine)
            .SetName(kTabChange)
            .SetOnUpdate([this](float h) { SetHeight(h); });
    } else {
        // A height change still running would overwrite the height set below on its next step.
        td::Tween::StopByName(&Object(), kTabChange);
        SetHeight(target);
    }
    // The active tab stops taking input, so tapping it again does nothing.
    if (canvasGroup) canvasGroup->SetInteractable(!IsActiveTab);
}

void TabItem::UpdateHighlight(bool canHighlight) {
    if (!setupDetails) return;
    td::UiImage* bg = Background();
    // The selected tab never pulses, even when its item is affordable. Stopping can leave any
    // colour between the two ends, so the theme colour is put back.
    if (IsActiveTab || !canHighlight) {
        if (!setupDetails->HighlightEnabled) return;
        td::Tween::StopByName(&Object(), kTabPulse);
        if (bg) bg->SetColor(setupDetails->ThemeColor);
        if (notificationIcon) notificationIcon->SetActive(false);
        highlighted_ = false;
        return;
    }
    // highlighted_ lets this be called on each refresh without restarting a pulse that is already
    // running.
    if (!setupDetails->HighlightEnabled || highlighted_) return;
    td::Tween::StopByName(&Object(), kTabPulse);
    const td::Color from = bg ? bg->GetColor() : setupDetails->ThemeColor;
    // The far end of the pulse is a product: a channel of 0.8 with a highlight of 0.5 swings
    // between 0.8 and 0.4.
    td::Tween::Value(&Object(), from, from * setupDetails->HighlightColor, setupDetails->HighlightSpeed)
        .SetEase(setupDetails->HighlightEaseType)
        .SetLoop(td::LoopType::PingPong, -1)
        .SetName(kTabPulse)
        .SetOnUpdateColor([bg](td::Color c) {
            if (bg) bg->SetColor(c);
        });
    if (notificationIcon) notificationIcon->SetActive(true);
    highlighted_ = true;
}

void TabItem::OnTabTap() {
    // IsDisabled is set on the tabs while the tutorial shows, so the selection cannot move away
    // from under it.
    if (IsActiveTab || IsDisabled) return;
    onTabChange.Invoke(this);
}

// ---- TabDetail ----

std::string TabDetail::DescriptionFor(const UpgradeInfo& info, int level) {
    // The gain grows linearly with the level: a factor of 1.25 at level 3 gives 0.25 * 3 * 100 =
    // 75, and level 0 gives 0. The casts below drop any fraction.
    const float percent = (info.powerIncreaseFactor - 1.0f) * static_cast<float>(level) * 100.0f;
    const std::string id = "upgrades.items." + info.SaveKey + ".description";
    if (td::Language::Has(id))
        return td::Language::Format(id, {{"percent", static_cast<long long>(percent)}});
    const std::string number = std::to_string(static_cast<long long>(percent));
    // Works on a copy, since the info is shared. The search resumes behind each inserted number,
    // so the loop cannot trip over its own output.
    std::string text = info.Description;
    for (std::size_t at = text.find("{0}"); at != std::string::npos;
         at = text.find("{0}", at + number.size()))
        text.replace(at, 3, number);
    return text;
}

td::UiImage* TabDetail::ButtonImage() const {
    return upgradeButton ? upgradeButton->Object().GetComponent<td::UiImage>() : nullptr;
}

void TabDetail::OnUpgradeButtonTap() {
    OnUpgrade.Invoke(this);
}

void TabDetail::UpdateUI(double currentOwned, UpgradeUserDetail* item) {
    // Stored before the checks because StartPulse and StopPulse read the item from here. With no
    // item, the panel keeps what it showed before.
    UpgradeDetails = item;
    if (!item || !item->Setup) return;
    const UpgradeInfo& info = *item->Setup;
    if (tabLine) tabLine->SetColor(info.ThemeColor);
    if (td::UiImage* b = ButtonImage()) b->SetColor(info.ThemeColor);
    if (iconImage) iconImage->SetSprite(td::SpriteFactory::Instance().Get(info.TabIcon));
    if (typeText) typeText->SetTextId("upgrades.items." + info.SaveKey + ".name");
    if (typeDescText) typeDescText->SetText(DescriptionFor(info, item->CurrentLevel()));
    const bool complete = item->IsCompleted();
    const std::uint64_t price = item->GetCurrentPrice();
    if (feeText) {
        // "1.5k" with the player's decimal separator.
        std::string fee = complete ? std::string("-") : CorvidExtensionMethods::AbbrivateNum(price);
        if (const std::size_t dot = fee.find('.'); dot != std::string::npos)
            fee.replace(dot, 1, td::Language::DecimalSeparator());
        feeText->SetText(fee);
    }
    if (levelText)
        levelText->SetText(complete ? td::Language::Text("upgrades.max")
                                    : td::Language::Format("upgrades.level", {{"n", item->CurrentLevel()}}));
    // An exact match is enough: 200 coins buy a level priced 200. CanAfford applies the same rule
    // to the tabs, so keep the two in step.
    const bool canBuy = !complete && currentOwned >= static_cast<double>(price);
    if (upgradeButton) upgradeButton->SetInteractable(canBuy);
    if (canBuy)
        StartPulse();
    else
        StopPulse();
}

void TabDetail::StartPulse() {
    const UpgradeInfo& info = *UpgradeDetails->Setup;
    if (!info.HighlightEnabled) return;
    td::UiImage* img = ButtonImage();
    if (!img) return;
    // Each UpdateUI on an affordable item comes through here; without this stop, several pulses
    // would write to the same image.
    td::Tween::StopByName(&Object(), kButtonPulse);
    td::Tween::Value(&Object(), info.ThemeColor, info.ThemeColor * info.HighlightColor, info.HighlightSpeed)
        .SetEase(info.HighlightEaseType)
        .SetLoop(td::LoopType::PingPong, -1)
        .SetName(kButtonPulse)
        .SetOnUpdateColor([img](td::Color c) { img->SetColor(c); });
    pulsing_ = true;
}

void TabDetail::StopPulse() {
    const UpgradeInfo& info = *UpgradeDetails->Setup;
    if (!info.HighlightEnabled) return;
    td::Tween::StopByName(&Object(), kButtonPulse);
    // Puts back the plain colour, as the pulse may have stopped anywhere in its swing.
    if (td::UiImage* img = ButtonImage()) img->SetColor(info.ThemeColor);
    pulsing_ = false;
}

// ---- UpgradeHandler ----

UpgradeUserDetail* UpgradeHandler::ItemAt(int index) {
    UpgradeManager* m = UpgradeManager::Instance();
    if (!m || index < 0 || index >= m->UpgradeInfo.Count()) return nullptr;
    return &m->UpgradeInfo[index];
}

bool UpgradeHandler::CanAfford(int index) {
    UpgradeUserDetail* item = ItemAt(index);
    return item && !item->IsCompleted() && ownedAmount >= static_cast<double>(item->GetCurrentPrice());
}

void UpgradeHandler::SelectedIndexFromStore() {
    lastSelectedIndex = td::Prefs::Current().GetInt(lastTabKey, 0);
    // A remembered tab beyond the current list (an item was removed) falls back to the first.
    if (lastSelectedIndex < 0 || lastSelectedIndex >= static_cast<int>(tabList.size())) lastSelectedIndex = 0;
}

void UpgradeHandler::Start() {
    // A second run would add every tab and listener again.
    if (built_) return;
    built_ = true;
    if (UpgradeManager* m = UpgradeManager::Instance()) {
        for (UpgradeUserDetail& item : m->UpgradeInfo) {
            item.Init();
            TabItem* tab = tabObject ? tabObject(tabParent) : nullptr;
            if (!tab) continue;
            tab->Object().SetLocalScale({1, 1, 1});
            tab->onTabChange.Add([this](TabItem* t) { OnTabChanged(t); });
            // Taken before the push, so Index equals the tab's position in tabList.
            tab->Index = static_cast<int>(tabList.size());
            tab->Setup(item.Setup);
            tabList.push_back(tab);
        }
    }
    if (tabDetail) tabDetail->OnUpgrade.Add([this](TabDetail*) { OnUpgradeUsed(); });
    // Needs the finished tab list, because the remembered index is checked against its size.
    SelectedIndexFromStore();
    ChangeTabManually(lastSelectedIndex);
    Refresh();
}

void UpgradeHandler::OnEnable() {
    // Before Start there are no tabs, and any remembered index would be reset to 0; Start does the
    // same two steps itself.
    if (!built_) return;
    SelectedIndexFromStore();
    ChangeTabManually(lastSelectedIndex);
}

void UpgradeHandler::RefreshPanel() {
    if (tabDetail) tabDetail->UpdateUI(ownedAmount, ItemAt(lastSelectedIndex));
}

void UpgradeHandler::ChangeTabManually(int index) {
    for (TabItem* tab : tabList)
        tab->TabChanged(index, false);
    RefreshPanel();
}

void UpgradeHandler::Refresh() {
    RefreshPanel();
    for (std::size_t i = 0; i < tabList.size(); ++i)
        tabList[i]->UpdateHighlight(CanAfford(static_cast<int>(i)));
}

void UpgradeHandler::SetOwnedAmount(double amount) {
    // Small changes are ignored altogether: the stored amount stays the old one.
    if (std::fabs(amount - ownedAmount) < 0.1) return;
    ownedAmount = amount;
    // While the screen is hidden only the amount is kept; OnEnable redraws the panel from it.
    if (built_ && Object().ActiveInHierarchy()) Refresh();
}

void UpgradeHandler::OnTabChanged(TabItem* tab) {
    lastSelectedIndex = tab->Index;
    // Only a player's tap is remembered; ChangeTabManually does not write the preference.
    td::Prefs::Current().SetInt(lastTabKey, lastSelectedIndex);
    for (std::size_t i = 0; i < tabList.size(); ++i) {
        // The tab's state changes before its highlight, so the newly selected tab drops its pulse
        // and the one left behind may start.
        tabList[i]->TabChanged(lastSelectedIndex, true);
        tabList[i]->UpdateHighlight(CanAfford(static_cast<int>(i)));
    }
    RefreshPanel();
    OnTabChange.Invoke(lastSelectedIndex);
}

void UpgradeHandler::HideTabWithId(int id) {
    for (TabItem* tab : tabList)
        if (tab->setupDetails && tab->setupDetails->Id == id) {
            // The tab is hidden but stays in tabList, so the other tabs keep their indexes.
            tab->Object().SetActive(false);
            return;
        }
}

void UpgradeHandler::ShowWithId(int id) {
    for (TabItem* tab : tabList)
        if (tab->setupDetails && tab->setupDetails->Id == id) {
            tab->Object().SetActive(true);
            return;
        }
}

// A purchase by any route ends the need for the tutorial, so the key is written even when it was
// not showing. Listeners are called last, after the tutorial has begun to close.
void UpgradeHandler::OnUpgradeUsed() {
    td::Prefs::Current().SetInt(UPGRADE_TUTORIAL_KEY, 1);
    if (isTutorial) HideTutorial();
    if (UpgradeUserDetail* item = ItemAt(lastSelectedIndex)) OnUpgrade.Invoke(item->Setup->Id);
}

void UpgradeHandler::CheckTutorial() {
    if (td::Prefs::Current().GetInt(UPGRADE_TUTORIAL_KEY, 0) == 1) return;
    // The tutorial asks for a purchase, so it waits until the first item can be paid for; until
    // then the key stays unset and a later call tries again.
    if (CanAfford(0)) ShowTutorial();
}

void UpgradeHandler::ShowTutorial() {
    // Written on showing, not on completion: a player who leaves without buying does not see it
    // again.
    td::Prefs::Current().SetInt(UPGRADE_TUTORIAL_KEY, 1);
    for (TabItem* tab : tabList)
        tab->IsDisabled = true;
    isTutorial = true;
    ChangeTabManually(0);
    if (maskedImage) maskedImage->Object().SetActive(true);
    if (blurMaskPanel) blurMaskPanel->SetActive(true);
    if (maskImage) {
        td::SceneObject* m = &maskImage->Object();
        m->SetActive(true);
        td::Tween::StopAll(m);
        // The resting scale is read before it is set to zero, since the growth and the later pulse
        // both aim at it.
        maskScale_ = m->LocalScale();
        m->SetLocalScale({0, 0, 0});
        td::Tween::Scale(m, maskScale_, 0.45f)
            .SetDelay(0.15f)
            .SetEase(td::Ease::OutBack)
            .SetOnComplete([this] { StartRoutine(MaskPulse()); });
    }
    if (maskedImage) {
        td::UiGroup* g = maskedImage;
        // The group's own alpha is the target of the fade, so the value has to be read before it
        // is zeroed.
        const float to = g->Alpha();
        g->SetAlpha(0);
        td::Tween::Value(&g->Object(), 0.0f, to, 0.55f).SetOnUpdate([g](float a) { g->SetAlpha(a); });
    }
}

td::Routine UpgradeHandler::MaskPulse() {
    co_await td::Wait(0.2f);
    // The tutorial may have ended during the wait; a pulse started then would bring back the glow
    // that HideTutorial shrinks.
    if (!isTutorial || !maskImage) co_return;
    td::SceneObject* m = &maskImage->Object();
    td::Tween::StopAll(m);
    td::Tween::Scale(m, maskScale_ * 1.1f, 0.35f)
        .SetLoop(td::LoopType::PingPong, -1)
        .SetEase(td::Ease::InOutSine);
}

void UpgradeHandler::HideTutorial() {
    for (TabItem* tab : tabList)
        tab->IsDisabled = false;
    isTutorial = false;
    // The blockers go at once, so the screen takes taps while the glow and the dark layer are
    // still fading.
    if (blurMaskPanel) blurMaskPanel->SetActive(false);
    if (maskImage) {
        // The pulse loops until it is stopped and would work against the shrinking.
        td::Tween::StopAll(&maskImage->Object());
        td::Tween::Scale(&maskImage->Object(), {0, 0, 0}, 0.25f).SetEase(td::Ease::InBack);
    }
    if (maskedImage) {
        td::UiGroup* g = maskedImage;
        const float alpha = g->Alpha();
        // Ends a fade-in still under way, which would otherwise write the alpha alongside the
        // fade-out.
        td::Tween::StopAll(&g->Object());
        td::Tween::Value(&g->Object(), alpha, 0.0f, 0.35f)
            .SetOnUpdate([g](float a) { g->SetAlpha(a); })
            .SetOnComplete([g, alpha] {
                g->Object().SetActive(false);
                g->SetAlpha(alpha); // ready for a later showing at the designed darkness
            });
    }
}

} // namespace CorvidGames::Upgrade
