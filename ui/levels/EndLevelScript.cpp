/*
 * Stages the end of a level. ShowEndRoutine keeps copies of the outcome, opens the gift box if one
 * is due and starts EndRoutine, which waits the box out, fills in the texts and pictures, fades
 * the panel in and pops the buttons up. The button handlers then read the stored outcome to choose
 * between the next level's dialog and a restart. They share pressed_, cleared at each show, so
 * that a restart is asked for once.
 */
#include "ui/levels/EndLevelScript.h"
#include "engine/content/Language.h"
#include "engine/core/Handle.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSelectable.h"
#include "engine/ui/UiText.h"
#include "game/GameManager.h"
#include "levels/LevelFactory.h"
#include "platform/Analytics.h"
#include "ui/PopupManager.h"
#include "ui/StartMenu.h"
#include "ui/levels/LevelArt.h"
#include "ui/levels/LevelConformPopup.h"
#include "ui/levels/LevelEndCollect.h"
#include <cstdlib>
#include <string>

using CorvidGames::BaseLevel;
using CorvidGames::LevelEndResult;
using CorvidGames::LevelFactory;
using CorvidGames::LevelRewardTypes;
using HalyardSDK::Analytics;

namespace {
constexpr float kPop = 0.25f;

// Grows an object from the zero scale EndRoutine gave it; null is skipped, so optional scene
// references need no check at the call.
void PopIn(td::SceneObject* o, float delay) {
    if (o) td::Tween::Scale(o, {1, 1, 1}, kPop).SetDelay(delay).SetEase(td::Ease::OutBack);
}
td::SceneObject* ObjectOf(td::UiText* t) {
    return t ? &t->Object() : nullptr;
}
} // namespace

// For codes 1 to 3 the index is 4 minus the code. The result stays within 0 to 3, which EndRoutine
// relies on to index its four medal colours.
int EndLevelScript::CupIndex(int rate) {
    switch (rate) {
    case 1:
        return 3;
    case 2:
        return 2;
    case 3:
        return 1;
    default:
        return 0;
    }
}

int EndLevelScript::StarsOf(int rate) {
    return CupIndex(rate);
}

// Coins count only on a coin level, while the car flag is enough by itself: a reward of 50 on a
// car level without the flag opens nothing.
bool EndLevelScript::OpensCollect(const LevelEndResult& r, const BaseLevel& l) {
    return (r.Reward > 0 && l.rewardType == LevelRewardTypes::Coin) || r.isRewardCar;
}

td::UiGroup* EndLevelScript::cg() {
    if (!_cg && panel) _cg = panel->GetComponent<td::UiGroup>();
    if (!_cg && panel) _cg = panel->AddComponent<td::UiGroup>();
    return _cg;
}

void EndLevelScript::WireButtons() {
    // The scene sets the references after creating the component: they are wired at the first show.
    if (wired_) return;
    // Handlers are added, not replaced, so wiring again at a second show would run each one twice
    // per press.
    wired_ = true;
    if (nextLevelButton)
        if (auto* b = nextLevelButton->GetComponent<td::UiButton>())
            b->onClick.Add([this] { RetryButtonPressed(); });
    if (retryButton)
        if (auto* b = retryButton->GetComponent<td::UiButton>()) b->onClick.Add([this] { RetryPressed(); });
    if (homeButton)
        if (auto* b = homeButton->GetComponent<td::UiButton>()) b->onClick.Add([this] { HomePressed(); });
}

void EndLevelScript::OnFadeUpdate(float val) {
    if (td::UiGroup* g = cg()) g->SetAlpha(val);
    // The veil has its own ceiling: halfway through the fade, with backdropAlpha at 0.7, it stands
    // at 0.35.
    if (backdrop) backdrop->SetAlpha(val * backdropAlpha);
}

void EndLevelScript::ShowEndRoutine(const LevelEndResult& r, const BaseLevel& baseLevel) {
    if (!panel) return;
    WireButtons();
    // An earlier run may still be waiting; left alone, it would fill and fade the panel a second
    // time.
    StopAllRoutines();
    result = r;
    level = baseLevel;
    pressed_ = false;
    // The box has to be active before EndRoutine looks for it, or the panel would not wait.
    if (OpensCollect(result, level) && levelEndCollect) {
        levelEndCollect->Object().SetActive(true);
        levelEndCollect->ShowEndRoutine(result, level);
    }
    StartRoutine(EndRoutine());
}

namespace {
// The level rules speak English ("Gold", "2nd", "Collected 9 gold coins"): shown in the player's language.
std::string Shown(const std::string& english) {
    std::string out;
    if (td::Language::FromEnglish(out, "levelend.result.", english)) return out;
    // A race place: "1st" … "5th".
    if (english.size() >= 3 && english[0] >= '1' && english[0] <= '9' && english.size() <= 4)
        return td::Language::Ordinal(std::atoi(english.c_str()));
    return out;
}
} // namespace

td::Routine EndLevelScript::EndRoutine() {
    showing_ = true;
    co_await td::Wait(1.0f);
    // The gift box has the stage to itself: the panel comes once it has paid and gone, so the
    // reward never stands over the panel's own texts and buttons.
    if (levelEndCollect && levelEndCollect->Object().ActiveInHierarchy()) {
        const td::Handle<LevelEndCollect> box(levelEndCollect);
        // The box is fetched through the handle at each check, and a null ends the wait, so a box
        // that is gone cannot hold the panel back.
        co_await td::WaitWhile([box] {
            LevelEndCollect* b = box.Get();
            return b && b->Object().ActiveInHierarchy() && !b->IsClosed();
        });
    }

    if (nextLevelText) nextLevelText->SetText(Shown(result.nextLevelString));
    if (rateText) {
        static constexpr td::Color kMedal[] = {td::Color::Hex(0xC9D1F0), td::Color::Hex(0xF2A56B),
                                               td::Color::Hex(0xE6ECF5), td::Color::Hex(0xFFD43B)};
        rateText->SetText(Shown(result.rateString));
        rateText->SetColor(kMedal[CupIndex(result.rate)]);
    }
    if (scoreDiscription) scoreDiscription->SetText(Shown(result.finishString));
    if (levelCaption) levelCaption->SetText(td::Language::Format("levelend.level", {{"name", level.Name}}));
    const int cup = CupIndex(result.rate);
    if (cupImage && cup < static_cast<int>(cupList.size()))
        cupImage->SetSprite(cupList[static_cast<std::size_t>(cup)]);
    if (starsImage) starsImage->SetSprite(LevelArt::Stars(StarsOf(result.rate)));

    panel->SetActive(true);
    if (backdrop) backdrop->Object().SetActive(true);
    td::UiGroup* g = cg();
    g->SetBlocksRaycasts(true);
    g->SetInteractable(true);
    OnFadeUpdate(0);
    td::Tween::Value(panel, 0.0f, 1.0f, 0.5f).SetEase(td::Ease::Linear).SetOnUpdate([this](float v) {
        OnFadeUpdate(v);
    });
    for (td::SceneObject* o :
         {nextLevelButton, retryButton, homeButton, ObjectOf(scoreDiscription), ObjectOf(nextLevelText)}) {
        if (!o) continue;
        // A pop still running from an earlier show would go on writing the scale that is zeroed
        // next.
        td::Tween::StopAll(o);
        o->SetLocalScale({0, 0, 0});
    }
    if (retryButton) retryButton->SetActive(false);
    co_await td::Wait(0.2f);

    PopIn(ObjectOf(nextLevelText), 0);
    PopIn(ObjectOf(scoreDiscription), 0.1f);
    if (GameManager* gm = GameManager::Instance()) gm->EndGame();
    PopIn(nextLevelButton, 0.2f);
    PopIn(homeButton, 0.2f);
    const LevelFactory* f = LevelFactory::Instance();
    // Replay needs a medal and a level after this one; without a factory the level counts as not
    // the last.
    if (result.rate > 0 && !(f && f->IsLastLevel()) && retryButton) {
        retryButton->SetActive(true);
        PopIn(retryButton, 0.3f);
    }
}

// Serves nextLevelButton, whose meaning depends on the result: a finished level opens the next
// level's dialog, any other restarts. The dialog path leaves pressed_ alone, so the player can
// close the dialog and choose again; dialogOpen_ stops a second dialog meanwhile.
void EndLevelScript::RetryButtonPressed() {
    // The scene reloads after this frame: one press is one restart.
    if (pressed_) return;
    LevelFactory* f = LevelFactory::Instance();
    if (result.isFinishLevel) {
        Analytics::DesignEvent(LEVEL_NEXT_BUTTON_CLICK, static_cast<float>(f ? f->currentLevel : 0));
        auto* pm = CorvidGames::Popup::PopupManager::Instance();
        if (!pm || !pm->parent || !popupConform || !f || dialogOpen_) return;
        LevelConformPopup* dialog = popupConform(pm->parent);
        dialog->Object().SetActive(false);
        dialogOpen_ = true;
        dialog->OnClose.Add([this](CorvidGames::Popup::PopupBase*) { dialogOpen_ = false; });
        pm->Show(dialog, 0);
        // There is no level list behind the dialog here, hence the null; currentLevel has already
        // moved on to the next level.
        dialog->Initialize(nullptr, f->GetCurrentBaseLevel(), f->currentLevel);
        return;
    }
    pressed_ = true;
    Analytics::DesignEvent(LEVEL_RETRY_BUTTON_CLICK, 0);
    // Another go at the level starts at once; HOME is the way to the menu.
    StartMenu::SkipNextOnce();
    if (GameManager* gm = GameManager::Instance()) gm->RestartGame();
}

// Unlike RetryButtonPressed, this does not call SkipNextOnce before the restart.
void EndLevelScript::HomePressed() {
    if (pressed_) return;
    pressed_ = true;
    if (GameManager* gm = GameManager::Instance()) gm->RestartGame();
}

void EndLevelScript::RetryPressed() {
    if (pressed_) return;
    pressed_ = true;
    Analytics::DesignEvent(LEVEL_RETRY_BUTTON_CLICK, 1);
    // Back to the level just passed. A level with stars but nothing after it did not move the
    // current level on, so its replay is the same level.
    LevelFactory* f = LevelFactory::Instance();
    // Finishing level index 4 moved currentLevel to 5, so 4 is set again before the restart.
    if (f && result.isFinishLevel) f->SetCurrentLevel(f->currentLevel - 1);
    if (GameManager* gm = GameManager::Instance()) gm->RestartGame();
}
