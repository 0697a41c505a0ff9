#include "game/Tutorial.h"
#include "car/CarTachometer.h"
#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiGroup.h"
#include "game/GameManager.h"
#include <string>

void Tutorial::Awake() {
    // The car's lesson shows its hints through the panel of the loaded scene.
    TutorialHints::Install(this);
    ResetPanels();
    OnFadeUpdate(0);
    // A run in which no lesson is due still says so in its summary.
    td::RunReport& report = td::RunReport::Shared();
    if (!report.Get("tutorial_shown")) report.SetInt("tutorial_shown", 0);
    if (!report.Get("tutorial_completed")) report.SetInt("tutorial_completed", 0);
}

void Tutorial::OnDestroy() {
    // Clears the slot only while it still points here, so hints installed later by another object
    // stay in place.
    if (TutorialHints::IsInstalled(this)) TutorialHints::Install(nullptr);
}

void Tutorial::ResetPanels() {
    for (td::SceneObject* p : {tapAndHold, hold, release})
        if (p) p->SetActive(false);
}

void Tutorial::Show(td::SceneObject* panel, Hint hint) {
    // Indexed by the Hint value, so the order must follow the enum.
    static const char* const kNames[] = {"", "tap and hold", "hold", "release"};
    td::Log::Info(std::string("Tutorial: the ") + kNames[static_cast<int>(hint)] + " hint at frame " +
                  std::to_string(td::Time::frameCount()));
    ResetPanels();
    if (panel) panel->SetActive(true);
    current_ = hint;
    FadeIn();
}

void Tutorial::ShowTapAndHold() {
    Show(tapAndHold, Hint::TapAndHold);
}
void Tutorial::ShowHold() {
    Show(hold, Hint::Hold);
}
void Tutorial::ShowRelease() {
    Show(release, Hint::Release);
}

void Tutorial::Hide() {
    // Set before the fade, because its completion switches the panels off only when this is None.
    current_ = Hint::None;
    FadeOut();
}

void Tutorial::FadeIn() {
    td::Tween::StopAll(&Object());
    // Starting at the present alpha avoids a jump: a fade-out cut off at 0.4 rises again from 0.4,
    // over the full kFadeTime.
    const float from = _cg ? _cg->Alpha() : 0.0f;
    td::Tween::Value(&Object(), from, 1.0f, kFadeTime).SetIgnoreTimeScale().SetOnUpdate([this](float v) {
        OnFadeUpdate(v);
    });
}

void Tutorial::FadeOut() {
    td::Tween::StopAll(&Object());
    const float from = _cg ? _cg->Alpha() : 0.0f;
    td::Tween::Value(&Object(), from, 0.0f, kFadeTime)
        .SetIgnoreTimeScale()
        .SetOnUpdate([this](float v) { OnFadeUpdate(v); })
        .SetOnComplete([this] {
            // A hint asked for during the fade keeps its panel.
            if (current_ == Hint::None) ResetPanels();
        });
}

void Tutorial::OnFadeUpdate(float val) {
    if (_cg) _cg->SetAlpha(val);
    // A level's speed gauge stands where the coach card does: it gives way while the card shows.
    if (GameManager* gm = GameManager::Instance())
        if (gm->carTachometer) gm->carTachometer->SetRoom(1 - val);
}
