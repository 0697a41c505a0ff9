/*
 * Runs the gift box that hands over a finished level's reward. ShowEndRoutine stores the result
 * and level, and EndRoutine then fades the box in and pops up its text and buttons one after
 * another. From there either CollectButtonPressed or the bonus button's OnRewardCollected clears
 * the pending reward and calls OpenBox. OpenBox starts a chest animation, and BaoxiangScript
 * closes the popup when that animation's state is left. The opened_ flag ties these paths
 * together, so a box that has been opened cannot be collected again.
 */
#include "ui/levels/LevelEndCollect.h"
#include "engine/animation/Animator.h"
#include "engine/content/Language.h"
#include "engine/core/Tween.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/GameManager.h"
#include "levels/LevelRules.h"
#include "market/CarSetup.h"
#include "progress/ActionSave.h"
#include "progress/CarUserDataManager.h"
#include "progress/Currency.h"
#include "progress/VexUserDataManager.h"
#include "services/AdsManager.h"
#include "ui/RetentionArt.h"
#include "ui/RubyBonusButton.h"
#include "ui/SoundManager.h"
#include "ui/levels/LevelArt.h"
#include <string>

using CorvidGames::BaseLevel;
using CorvidGames::LevelEndResult;
using CorvidGames::LevelRewardTypes;
using CorvidGames::SaveAction;
using CorvidGames::StorePendingLevelReward;

namespace {
// Passes null through, so the loops below can list optional widgets and skip the absent ones with
// one test.
td::SceneObject* ObjectOf(td::Component* c) {
    return c ? &c->Object() : nullptr;
}
} // namespace

// Looks the group up on first use, adds one if the object has none, and keeps the pointer for
// later calls.
td::UiGroup* LevelEndCollect::cg() {
    if (!_cg) _cg = GetComponent<td::UiGroup>();
    if (!_cg) _cg = Object().AddComponent<td::UiGroup>();
    return _cg;
}

// Depends on its arguments alone. A failed level, a car level or a missing video each rule the
// offer out.
bool LevelEndCollect::OffersDouble(const LevelEndResult& r, const BaseLevel& l, bool videoReady) {
    return videoReady && l.rewardType == LevelRewardTypes::Coin && r.isFinishLevel;
}

bool LevelEndCollect::CanShowReward() {
    AdsManager* ads = AdsManager::Instance();
    return ads && ads->isRewardReady();
}

void LevelEndCollect::ShowEndRoutine(const LevelEndResult& r, const BaseLevel& l) {
    // Both records are copied into members because the routine goes on reading them long after
    // this call has returned.
    result = r;
    baseLevel = l;
    opened_ = false;
    // An earlier run may still be waiting; left alive, it would go on changing the same widgets
    // alongside the new one.
    StopAllRoutines();
    StartRoutine(EndRoutine());
}

td::Routine LevelEndCollect::EndRoutine() {
    // Hidden during the wait; the box appears over the level-end panel.
    td::UiGroup* g = cg();
    g->SetAlpha(0);
    g->SetBlocksRaycasts(false);
    co_await td::Wait(1.0f);

    if (doubleCoinButton) doubleCoinButton->Object().SetActive(false);
    g->SetBlocksRaycasts(true);
    g->SetInteractable(true);
    td::Tween::Value(&Object(), 0.0f, 1.0f, 0.25f).SetEase(td::Ease::Linear).SetOnUpdate([g](float v) {
        g->SetAlpha(v);
    });
    // The car wording is used only when no coins are due, the same precedence CollectButtonPressed
    // applies. A coin level with Reward 50 shows the amount even if isRewardCar is set.
    if (nextLevelText) {
        // Coins show their amount beside a coin; the prize car is named in the box's place.
        const bool car =
            result.isRewardCar && !(result.Reward > 0 && baseLevel.rewardType == LevelRewardTypes::Coin);
        nextLevelText->SetText(car ? td::Language::Text("levelend.new_car")
                                   : td::Language::Format("common.plus", {{"n", result.Reward}}));
        if (td::SceneObject* coin = nextLevelText->Object().Find("Coin")) coin->SetActive(!car);
        nextLevelText->SetAlignment(car ? td::HAlign::Center : td::HAlign::Right, td::VAlign::Middle);
        nextLevelText->GetRect()->SetSizeDelta({car ? 900.0f : 420.0f, 150});
        nextLevelText->GetRect()->SetAnchoredPosition({car ? 0.0f : -70.0f, -150});
    }

    // The box swings between its own scale and 85 percent of it without end; OpenBox stops the
    // tween.
    if (boxImage) {
        td::SceneObject* box = &boxImage->Object();
        td::Tween::StopAll(box);
        boxImage->SetSprite(LevelArt::GiftBox(false));
        const td::Vec3 s = box->LocalScale();
        td::Tween::Scale(box, s * 0.85f, 0.4f)
            .SetEase(td::Ease::InOutSine)
            .SetLoop(td::LoopType::PingPong, -1);
    }
    // Scaled to nothing rather than deactivated, so that the tweens below can pop each one up in
    // turn.
    for (td::SceneObject* o : {collectButton, ObjectOf(doubleCoinButton), ObjectOf(nextLevelText)})
        if (o) o->SetLocalScale({0, 0, 0});
    if (doubleCoinButton) {
        doubleCoinButton->SetReward(2 * result.Reward);
        if (doubleAmountText) doubleAmountText->SetText(td::Language::Integer(2 * result.Reward));
        // The listener id doubles as a flag. Showing the box again must not add a second listener,
        // or one collected bonus would run OnRewardCollected twice.
        if (!rewardListener_)
            rewardListener_ = doubleCoinButton->OnRewardCollected.Add([this] { OnRewardCollected(); });
    }
    co_await td::Wait(0.2f);

    // Delay that keeps the pop-ups in sequence. With the bonus button shown, the text starts at
    // 0.1 s and the collect button at 0.2 s; without it they start at 0 and 0.1 s.
    float d = 0;
    // Video readiness is asked for here, after both waits, so the offer reflects the state at the
    // moment the button would appear.
    if (doubleCoinButton && OffersDouble(result, baseLevel, CanShowReward())) {
        doubleCoinButton->Object().SetActive(true);
        td::Tween::Scale(&doubleCoinButton->Object(), {1.2f, 1.2f, 1}, 0.1f).SetEase(td::Ease::OutBack);
        if (auto* user = CarUserDataManager::Instance()) user->SetPlayCounter(0);
        d = 0.1f;
    }
    if (nextLevelText)
        td::Tween::Scale(&nextLevelText->Object(), {1, 1, 1}, 0.1f).SetDelay(d).SetEase(td::Ease::OutBack);
    if (collectButton) {
        // A previous collection leaves this button inactive, so it has to be switched on again as
        // well as scaled up.
        collectButton->SetActive(true);
        td::Tween::Scale(collectButton, {1, 1, 1}, 0.1f).SetDelay(d + 0.1f).SetEase(td::Ease::OutBack);
    }
}

// Sets opened_ before anything else, which shuts out Back and CollectButtonPressed. The state
// played here also decides when the popup closes, since BaoxiangScript waits for its exit.
void LevelEndCollect::OpenBox(bool withCar) {
    opened_ = true;
    if (boxImage) {
        td::Tween::StopAll(&boxImage->Object());
        boxImage->SetSprite(LevelArt::GiftBox(true));
    }
    if (boxAnimation) boxAnimation->Play(withCar ? kOpenWithCarState : kOpenState);
}

void LevelEndCollect::Back() {
    // Before the box opens, backing out takes the reward; after, the box closes on its own.
    if (!opened_ && collectButton && collectButton->ActiveInHierarchy()) CollectButtonPressed();
}

void LevelEndCollect::CollectButtonPressed() {
    if (opened_) return;
    // Coins take precedence and exclude the car: with Reward 50 on a coin level only the coins are
    // paid, while Reward 0 with isRewardCar set unlocks the car.
    const bool coins = result.Reward > 0 && baseLevel.rewardType == LevelRewardTypes::Coin;
    const bool car = !coins && result.isRewardCar;
    CarUserDataManager* user = CarUserDataManager::Instance();
    // The reward is paid and no longer pending in one transaction.
    const bool saved = SaveAction([&] {
        if (coins) {
            if (auto* store = VexUserDataManager::Instance())
                store->SetCurrency(VexUserDataManager::BalanceAfterAdding(store->Currency(), result.Reward));
        } else if (car && user) {
            user->UnlockCar(result.rewardCarId);
        }
        StorePendingLevelReward({});
    });
    // Not saved: the box stays shut and the reward can be collected again.
    if (!saved) return;
    if (doubleCoinButton) doubleCoinButton->Object().SetActive(false);
    if (collectButton) collectButton->SetActive(false);
    OpenBox(car);
    if (coins) {
        GameManager* gm = GameManager::Instance();
        td::SceneObject* from = boxImage ? &boxImage->Object() : &Object();
        // Display only at this point: the balance was already changed in the transaction above.
        if (gm && gm->CurrencyPanel) gm->CurrencyPanel->FlyStoredReward(from, result.Reward, true);
    } else if (car) {
        RetentionArt::EnsureCarPictures();
        CarSetup* setup = user ? user->GetCar(result.rewardCarId) : nullptr;
        // Without a car record the name stays empty, and CarPresentation then leaves the pictures
        // as they are.
        result.Image = setup ? setup->Image : std::string();
        StartRoutine(CarPresentation());
    }
}

// Presents the car for about three seconds: 0.5 s until the sound, 2 s on show, then a 0.5 s
// shrink. It does not close the popup; the chest animation does.
td::Routine LevelEndCollect::CarPresentation() {
    if (carUnlockedPanel) carUnlockedPanel->SetActive(true);
    for (td::SceneObject* o : {ObjectOf(doubleCoinButton), carUnlockedText, carGroup})
        if (o) o->SetLocalScale({0, 0, 0});
    const td::SpritePtr picture =
        result.Image.empty() ? td::SpritePtr{} : td::SpriteFactory::Instance().Get(result.Image);
    // All four variants are switched off first, so that just the one matching the reward type ends
    // up visible.
    for (td::SceneObject* o : {normalCar, rainbowCar, motoCar, lightCar})
        if (o) o->SetActive(false);
    auto show = [&picture](td::SceneObject* o, td::UiImage* img) {
        if (o) o->SetActive(true);
        if (img && picture) img->SetSprite(picture);
    };
    switch (baseLevel.rewardType) {
    case LevelRewardTypes::RainbowCar: {
        show(rainbowCar, rainbowCarImage);
        // Runs the hue from 0 to 1 and back, three seconds each way, for as long as the tween
        // lives.
        if (td::UiImage* img = rainbowCarImage)
            td::Tween::Value(&img->Object(), 0.0f, 1.0f, 3.0f)
                .SetEase(td::Ease::InOutSine)
                .SetLoop(td::LoopType::PingPong, -1)
                .SetOnUpdate([img](float v) { img->SetColor(td::HSVToRGB(v, 0.7f, 1)); });
        break;
    }
    case LevelRewardTypes::MotoCar:
        show(motoCar, motoCarImage);
        break;
    case LevelRewardTypes::LightCar:
        show(lightCar, lightCarImage);
        break;
    // Every other reward type uses the plain car, the one variant here that also has a shadow
    // picture to fill.
    default:
        show(normalCar, carImage);
        if (carShadowImage && picture) carShadowImage->SetSprite(picture);
        break;
    }
    if (carGroup) td::Tween::Scale(carGroup, {1.5f, 1.5f, 1}, 2.0f).SetEase(td::Ease::OutExpo);
    if (carUnlockedText) td::Tween::Scale(carUnlockedText, {1, 1, 1}, 0.5f).SetEase(td::Ease::OutBack);
    co_await td::Wait(0.5f);
    SoundManager::PlaySound(AudioTypes::ShopUnlockDaily);
    co_await td::Wait(2.0f);
    for (td::SceneObject* o : {carGroup, carUnlockedText})
        if (o) td::Tween::Scale(o, {0, 0, 0}, 0.5f).SetEase(td::Ease::InBack);
}

// Adds no coins itself; it clears the pending reward and opens the box with the short coin state.
// Setting opened_ through OpenBox keeps the standard reward from being collected on top.
void LevelEndCollect::OnRewardCollected() {
    // Inside the bonus button's transaction: the doubled coins replace the pending reward.
    StorePendingLevelReward({});
    OpenBox(false);
    if (collectButton) collectButton->SetActive(false);
    if (auto* user = CarUserDataManager::Instance()) user->SetPlayCounter(0);
    if (doubleCoinButton) doubleCoinButton->RubyBonusScaleOut();
}

// ---------------------------------------------------------------- BaoxiangScript

void BaoxiangScript::Awake() {
    // Leaving any state other than the two opening ones is ignored, so an idle state ending does
    // not close the box.
    if (td::Animator* a = animator())
        exitId_ = a->OnStateExit.Add([this](std::string_view state) {
            if (state == LevelEndCollect::kOpenState || state == LevelEndCollect::kOpenWithCarState)
                OnAnimationFinished();
        });
}

void BaoxiangScript::OnDestroy() {
    // The listener captures this object, so it must be removed before the object goes. The
    // animator is looked up again because it may no longer be there.
    if (td::Animator* a = animator(); a && exitId_) a->OnStateExit.Remove(exitId_);
    exitId_ = 0;
}

void BaoxiangScript::OnAnimationFinished() {
    // The popup may have been closed some other way while the chest was still playing, so it is
    // not closed twice.
    if (levelEndCollect && !levelEndCollect->IsClosed()) levelEndCollect->Close(0);
}
