/*
 * Drives the main menu and the small pieces around it. MenuButtons slides its three groups of
 * items in at Start and out at Close, sets their badges, lock and check marks from the game state,
 * and opens screens by name through ScreenDirectory. An item moves itself with one tween, and the
 * end of the bottom slide can set off the level-mode unlock. The badge and unlock flags live in
 * GameManager and the mode in RoadFactory::LevelModeOn, so several methods here read and clear the
 * same state. The logo, the scroll ticks and the top bar work on their own.
 */
#include "ui/menu/MenuButtons.h"
#include "engine/content/Language.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSelectable.h"
#include "engine/ui/UiText.h"
#include "framework/ScreenDirectory.h"
#include "game/GameManager.h"
#include "levels/LevelFactory.h"
#include "platform/Analytics.h"
#include "platform/Haptics.h"
#include "progress/CarUserDataManager.h"
#include "progress/Currency.h"
#include "services/CloudConfigManager.h"
#include "track/RoadFactory.h"
#include "ui/SoundManager.h"
#include "ui/menu/MenuForms.h"
#include <algorithm>
#include <cmath>
#include <string>

using HalyardSDK::Analytics;

namespace {
// The stored score is cut to a whole number; without the user manager it counts as 0.
int BestScore() {
    CarUserDataManager* user = CarUserDataManager::Instance();
    return user ? static_cast<int>(user->HighScore()) : 0;
}
int CoinBalance() {
    CarUserDataManager* user = CarUserDataManager::Instance();
    return user ? user->Currency() : 0;
}
} // namespace

// ---------------------------------------------------------------- MenuButtonItem

td::UiRect* MenuButtonItem::Rect() {
    return GetComponent<td::UiRect>();
}

void MenuButtonItem::Start() {
    if (unlockCondition)
        unlockCondition->SetText(td::Language::Format(
            "menu.unlock_levels", {{"n", CloudConfigManager::GetUnLockLevelCloudConfig()}}));
}

// Tweens a factor from 0 to 1 and blends the position with it. The Back eases leave that range, so
// a button shown swings a little past its place, and one hidden first draws back the other way.
void MenuButtonItem::MoveTo(td::Vec2 to, float delay, bool outBack, bool thenComplete) {
    td::UiRect* r = Rect();
    if (!r) return;
    // An older slide would go on writing the same position, so it is stopped before the new start
    // is read. A slide broken off halfway then continues from where the button stands.
    td::Tween::StopAll(&Object());
    const td::Vec2 from = r->AnchoredPosition();
    auto h = td::Tween::Value(&Object(), 0.0f, 1.0f, kMoveTime)
                 .SetEase(outBack ? td::Ease::OutBack : td::Ease::InBack)
                 .SetDelay(delay)
                 .SetOnUpdate([r, from, to](float t) { r->SetAnchoredPosition(from + (to - from) * t); });
    // Used by the bottom row's entrance, whose arrival may start the unlock animation.
    if (thenComplete) h.SetOnComplete([this] { OnComplete(); });
}

void MenuButtonItem::Show(float delay, float destX) {
    td::UiRect* r = Rect();
    if (r) MoveTo({destX, r->AnchoredPosition().y}, delay, true, false);
}

void MenuButtonItem::Hide(float delay, float destX) {
    td::UiRect* r = Rect();
    if (r) MoveTo({destX, r->AnchoredPosition().y}, delay, false, false);
}

void MenuButtonItem::ShowBottomButton(float delay, int pos) {
    // Kept for OnComplete, which has to know which button has arrived.
    position = pos;
    td::UiRect* r = Rect();
    // Positions 0 to 2 rest at 150 and higher ones at 290, so the market (2) sits low and endless
    // mode (3) high. The x is left as laid out.
    if (r) MoveTo({r->AnchoredPosition().x, pos <= 2 ? kBottomLowY : kBottomHighY}, delay, true, true);
}

void MenuButtonItem::HideBottomButton(float delay) {
    td::UiRect* r = Rect();
    if (r) MoveTo({r->AnchoredPosition().x, kBottomHiddenY}, delay, false, false);
}

void MenuButtonItem::ShowNotification() {
    if (!notificationIcon) return;
    notificationIcon->SetActive(true);
    td::Tween::StopAll(notificationIcon);
    // Each call starts the pop again from a fifth of the size, also on a badge that is already
    // showing.
    notificationIcon->SetLocalScale({0.2f, 0.2f, 1});
    td::Tween::Scale(notificationIcon, {1, 1, 1}, 0.25f).SetEase(td::Ease::OutBack);
}

void MenuButtonItem::HideNotification() {
    if (!notificationIcon) return;
    // A pop still running is stopped first, so it does not go on scaling a hidden icon.
    td::Tween::StopAll(notificationIcon);
    notificationIcon->SetActive(false);
}

bool MenuButtonItem::IsNotiShow() const {
    return notificationIcon && notificationIcon->ActiveSelf();
}

void MenuButtonItem::EnableChecked(bool on) {
    if (checkImage) checkImage->SetActive(on);
}

void MenuButtonItem::HideUnlock(bool isHide) {
    if (lockLevel) lockLevel->SetActive(!isHide);
}

void MenuButtonItem::EnableButton() {
    if (button) button->SetInteractable(true);
}

void MenuButtonItem::DisableButton() {
    if (button) button->SetInteractable(false);
}

void MenuButtonItem::ShowLevelText() {
    if (!levelText) return;
    const CorvidGames::LevelFactory* f = CorvidGames::LevelFactory::Instance();
    if (RoadFactory::LevelModeOn && f)
        levelText->SetText(std::to_string(f->currentLevel + 1));
    else
        levelText->SetText(std::to_string(BestScore()));
}

void MenuButtonItem::ShowLevelTitle() {
    if (levelTitle) levelTitle->SetTextId(RoadFactory::LevelModeOn ? "menu.level" : "menu.best");
}

void MenuButtonItem::OnComplete() {
    GameManager* gm = GameManager::Instance();
    // Just the level-mode button (position 4) with an unlock waiting to be shown goes on; other
    // arrivals end here.
    if (position != 4 || !gm || !gm->IsShowLevelUnlock()) return;
    // Cleared before the animation starts, so a later arrival does not play it again.
    gm->SetIsShowLevelUnlock(false);
    HideLevelAnim();
}

void MenuButtonItem::HideLevelAnim() {
    if (unlockAnimation)
        unlockAnimation(*this);
    else
        OnLevelHide();
}

void MenuButtonItem::OnLevelHide() {
    HideUnlock(true);
    ShowNotification();
    // Remembers that the player has not yet opened the unlocked levels: Start shows the badge
    // again while this is set, and ClickLevels clears it.
    if (GameManager* gm = GameManager::Instance()) gm->SetIsLevelNotShow(true);
}

// ---------------------------------------------------------------- MenuButtons

MenuButtonItem* MenuButtons::Bottom(int pos) const {
    // A position out of range and an empty slot both give null, so callers need one check for
    // either.
    return pos >= 0 && pos < static_cast<int>(bottomButtons.size())
               ? bottomButtons[static_cast<std::size_t>(pos)]
               : nullptr;
}

void MenuButtons::Start() {
    for (std::size_t i = 0; i < leftButtons.size(); ++i) {
        MenuButtonItem* item = leftButtons[i];
        if (!item) continue;
        // The third entry is the level or score number, or its title on the right. It has its own
        // resting place and needs its text set. The entries before it start at 0 and 0.15 s, this
        // one at 0.3 s.
        if (i == 2) {
            item->ShowLevelText();
            item->Show(0.3f, left.numberShown);
        } else {
            item->Show(0.15f * static_cast<float>(i), left.itemShown);
        }
    }
    for (std::size_t i = 0; i < rightButtons.size(); ++i) {
        MenuButtonItem* item = rightButtons[i];
        if (!item) continue;
        if (i == 2) {
            item->ShowLevelTitle();
            item->Show(0.3f, right.numberShown);
        } else {
            item->Show(0.15f * static_cast<float>(i), right.itemShown);
        }
    }
    for (std::size_t pos = 0; pos < bottomButtons.size(); ++pos)
        if (MenuButtonItem* item = bottomButtons[pos]) item->ShowBottomButton(0, static_cast<int>(pos));

    GameManager* gm = GameManager::Instance();
    if (MenuButtonItem* missions = Bottom(1))
        if (unclaimedMissions && unclaimedMissions() > 0) missions->ShowNotification();
    if (MenuButtonItem* levels = Bottom(4)) {
        // The badge and the button follow different flags: an unlocked level mode stays usable
        // after its badge has been cleared.
        if (gm && gm->IsLevelNotShow()) levels->ShowNotification();
        if (gm && gm->IsLevelUnLock())
            levels->EnableButton();
        else
            levels->DisableButton();
    }
    UpdateMarketNoti();
    // Runs while the bottom row is still sliding, so a pending unlock keeps its lock visible until
    // OnComplete takes over.
    CheckLevelStatus();

    if (feedbackMenuButton) {
        CloudConfigManager* cloud = CloudConfigManager::Instance();
        // Without a config service the feedback button stays available.
        const bool on = !cloud || cloud->FeedbackConfig();
        feedbackMenuButton->Object().SetActive(on);
        if (on) UpdateFeedbackNoti();
    }
    // Keeps the market badge in step with the balance while the menu is up; OnDestroy takes the
    // listener off, since it captures this.
    if (currency) currencyListener_ = currency->OnCurrencyUpdate.Add([this] { UpdateMarketNoti(); });
}

void MenuButtons::OnDestroy() {
    if (currency && currencyListener_) currency->OnCurrencyUpdate.Remove(currencyListener_);
    // Zero stands for no listener, so a second call removes nothing.
    currencyListener_ = 0;
}

void MenuButtons::UpdateMarketNoti() {
    MenuButtonItem* market = Bottom(2);
    if (!market) return;
    // The threshold itself counts: 999 coins hide the badge, 1000 show it.
    if (CoinBalance() >= kMarketBadgeCoins)
        market->ShowNotification();
    else
        market->HideNotification();
}

void MenuButtons::CheckLevelStatus() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    MenuButtonItem* endless = Bottom(3);
    MenuButtonItem* levels = Bottom(4);
    // The lock goes only when level mode is unlocked and no unlock is waiting to be shown. In the
    // run right after unlocking both flags are true, so the lock is still drawn for the animation
    // to remove.
    if (levels) levels->HideUnlock(gm->IsLevelUnLock() && !gm->IsShowLevelUnlock());
    if (RoadFactory::LevelModeOn) {
        // Level mode switched on while still locked leaves both check marks as they were.
        if (!gm->IsLevelUnLock()) return;
        if (levels) levels->EnableChecked(true);
        if (endless) endless->EnableChecked(false);
    } else {
        if (endless) endless->EnableChecked(true);
        if (levels) levels->EnableChecked(false);
    }
}

void MenuButtons::UpdateFeedbackNoti() {
    // This only takes the badge away once the reward is earned; before that it leaves the badge as
    // it is.
    if (feedbackMenuButton && CorvidGames::FeedbackFrame::IsCoinAcquired())
        feedbackMenuButton->HideNotification();
}

void MenuButtons::EndlessModeButtonPressed() {
    Analytics::DesignEvent(ENDLESS_CLICK, static_cast<float>(BestScore()));
    // The tap has been reported by now, but a player already in endless mode gets no restart.
    if (!RoadFactory::LevelModeOn) return;
    // The mode changes in both places before the restart, so the game that comes up runs in
    // endless mode.
    RoadFactory::LevelModeOn = false;
    if (CorvidGames::LevelFactory* f = CorvidGames::LevelFactory::Instance()) f->SetIsLevelMode(false);
    if (GameManager* gm = GameManager::Instance()) gm->RestartGame();
}

void MenuButtons::ClickLevels() {
    if (MenuButtonItem* levels = Bottom(4)) levels->HideNotification();
    // Hiding the badge is not enough: with the flag still set, the next Start would show it again.
    if (GameManager* gm = GameManager::Instance()) gm->SetIsLevelNotShow(false);
    const CorvidGames::LevelFactory* f = CorvidGames::LevelFactory::Instance();
    Analytics::DesignEvent(LEVELMODE_CLICK, f ? static_cast<float>(f->CurrentLevel()) : 0.0f);
    // The list registers itself as the factory's last opened list.
    CorvidGames::ScreenDirectory::TryOpen("levels");
}

void MenuButtons::OnCarMarketButtonTap() {
    MenuButtonItem* market = Bottom(2);
    // Read before the screen opens, so the event tells whether the badge was showing at the moment
    // of the tap. It is sent only if the market did open.
    const bool badge = market && market->IsNotiShow();
    if (CorvidGames::ScreenDirectory::TryOpen("market"))
        Analytics::DesignEvent(MARKET_CLICK, badge ? 1.0f : 0.0f);
}

void MenuButtons::OnMissonsButtonTap() {
    // Taken before opening, because the count could change once the missions screen is up.
    const bool unclaimed = unclaimedMissions && unclaimedMissions() > 0;
    if (CorvidGames::ScreenDirectory::TryOpen("missions"))
        Analytics::DesignEvent(MISSION_CLICK, unclaimed ? 1.0f : 0.0f);
}

void MenuButtons::ClickSetting() {
    CorvidGames::ScreenDirectory::TryOpen("settings");
}

void MenuButtons::ClickFeedback() {
    CorvidGames::ScreenDirectory::TryOpen("feedback");
}

void MenuButtons::OnLeaderboardButtonTap() {
    CorvidGames::ScreenDirectory::TryOpen("leaderboard");
    // Sent whether or not the screen opened, unlike the market and missions events.
    Analytics::DesignEvent(RANK_CLICK);
}

void MenuButtons::OnUpgradesButtonTap() {
    CorvidGames::ScreenDirectory::TryOpen("upgrades");
}

void MenuButtons::OnDailyButtonTap() {
    CorvidGames::ScreenDirectory::TryOpen("daily");
}

void MenuButtons::OnReviewButtonTap() {
    if (GameManager* gm = GameManager::Instance()) gm->RequestReview(false);
}

void MenuButtons::Close() {
    // The columns leave in the order they came, but with steps of 0.1 s instead of 0.15 s; the
    // third entry again waits 0.3 s and has its own hidden place.
    for (std::size_t i = 0; i < leftButtons.size(); ++i)
        if (MenuButtonItem* item = leftButtons[i])
            item->Hide(i == 2 ? 0.3f : 0.1f * static_cast<float>(i),
                       i == 2 ? left.numberHidden : left.itemHidden);
    for (std::size_t i = 0; i < rightButtons.size(); ++i)
        if (MenuButtonItem* item = rightButtons[i])
            item->Hide(i == 2 ? 0.3f : 0.1f * static_cast<float>(i),
                       i == 2 ? right.numberHidden : right.itemHidden);
    for (MenuButtonItem* item : bottomButtons)
        if (item) item->HideBottomButton(0);
}

// ---------------------------------------------------------------- Logo

void Logo::Start() {
    const td::Vec3 p = Object().LocalPosition();
    // The target is relative to the laid-out position: a logo at y 5 swings between 5 and 4.8. The
    // loop count of -1 repeats it without end.
    td::Tween::MoveLocal(&Object(), {p.x, p.y - 0.2f, p.z}, 3.0f)
        .SetEase(td::Ease::InOutQuad)
        .SetLoop(td::LoopType::PingPong, -1);
}

// ---------------------------------------------------------------- ScrollHapticController

void ScrollHapticController::AddToScrollViews(td::SceneObject* root) {
    if (!root) return;
    std::vector<td::ScrollView*> lists;
    root->GetComponentsInChildren<td::ScrollView>(lists, true);
    // A list that already has a controller is skipped; a second one would double the sound and the
    // haptic tick.
    for (td::ScrollView* list : lists)
        if (!list->Object().GetComponent<ScrollHapticController>())
            list->Object().AddComponent<ScrollHapticController>()->scrollRect = list;
}

void ScrollHapticController::Start() {
    // scrollRect must be assigned before Start runs, or the controller never hears its list.
    if (scrollRect) scrollRect->onValueChanged.Add([this](td::Vec2 v) { OnScrollValueChanged(v); });
    // Distances are measured from the origin at first, so a list whose content rests more than the
    // sensitivity away ticks on its first change.
    lastHapticTriggeredPos = {0, 0};
}

void ScrollHapticController::OnScrollValueChanged(td::Vec2) {
    if (!scrollRect || !scrollRect->Content()) return;
    // The event's own value is ignored; what counts is how far the content has moved since the
    // last tick. With a sensitivity of 10, three moves of 4 in one direction give 4, 8 and 12, so
    // the third one ticks. Moving to and fro within 10 stays silent, and one jump of 35 gives a
    // single tick.
    const td::Vec2 pos = scrollRect->Content()->AnchoredPosition();
    if (td::Vec2::Distance(pos, lastHapticTriggeredPos) <= sensitivity) return;
    SoundManager::PlaySound(AudioTypes::MenuScroll);
    CorvidGames::Haptic::HapticFeedback::Instance().Trigger(
        CorvidGames::Haptic::iOSFeedbackType::SelectionChange);
    lastHapticTriggeredPos = pos;
    ++ticks_;
}

// ---------------------------------------------------------------- TopPanel

void TopPanel::Start() {
    // The goal and the points are set before UpdateBar, which computes the bar from them.
    destinationPoint = 11;
    if (destinationText) destinationText->SetText(std::to_string(destinationPoint));
    currentPoint = 0;
    UpdateBar(0.3f);
    if (startPointText) startPointText->SetText(std::to_string(startPoint));
    if (totalCurrency) totalCurrency->SetText(std::to_string(CoinBalance()));
}

void TopPanel::UpdateBar(float duration) {
    const float span = static_cast<float>(destinationPoint - startPoint);
    // With start 0, goal 11 and 5 points this is 5/11, about 0.45. Points beyond the goal stop at
    // 1, and a goal not above the start gives a full bar instead of a division by zero.
    const float fraction =
        span > 0 ? std::min(static_cast<float>(currentPoint - startPoint) / span, 1.0f) : 1.0f;
    if (currentPointText) currentPointText->SetText(std::to_string(currentPoint));
    const int best = BestScore();
    // A run that beats the record raises the shown best score at once, before anything is saved.
    if (highscoreText) highscoreText->SetText(std::to_string(currentPoint > best ? currentPoint : best));
    if (!barRect) return;
    const td::Vec2 size = barRect->SizeDelta();
    // Points below the start would give a negative width, so the fraction is held at 0 here. The
    // 5/11 from above makes about 273 of 600.
    const float to = std::max(0.0f, fraction) * barWidth;
    td::Tween::StopAll(&barRect->Object());
    // Starts at the width now on screen, so an update during a running one carries on without a
    // jump.
    td::Tween::Value(&barRect->Object(), size.x, to, duration)
        .SetEase(td::Ease::InOutSine)
        .SetOnUpdate([this](float w) {
            barRect->SetSizeDelta({w, barRect->SizeDelta().y});
            // Places the number and its background at the end of the fill, measured from the bar's
            // middle: width 0 gives -300, 300 gives 0 and 600 gives 300.
            const float x = w - barWidth / 2;
            if (currentPointBg)
                currentPointBg->SetAnchoredPosition({x, currentPointBg->AnchoredPosition().y});
            if (currentPointText) {
                if (td::UiRect* r = currentPointText->GetRect())
                    r->SetAnchoredPosition({x, r->AnchoredPosition().y});
            }
        });
}
