/*
 * Pops up the word for the current streak and then fades it. ShowRoutine sets text and colour and
 * starts the scale tween, whose completion starts the fade. Both tweens belong to this object, so
 * one StopAll interrupts either stage.
 */
#include "feedback/PerfectText.h"
#include "common/RunState.h"
#include "engine/content/Language.h"
#include "engine/core/Tween.h"
#include "engine/render/TextRenderer.h"
#include "feedback/EncourageColorHelper.h"

std::string_view PerfectText::GetEncourageText(int perfectStreak) {
    // The word in the player's language.
    if (perfectStreak == 0) return td::Language::Text("feedback_words.miss");
    // Zero has already returned, so a streak of 1 lands here; 2 to 4, 5 to 9 and 10 upwards
    // follow.
    if (perfectStreak <= 1) return td::Language::Text("feedback_words.amazing");
    if (perfectStreak <= 4) return td::Language::Text("feedback_words.awesome");
    if (perfectStreak <= 9) return td::Language::Text("feedback_words.perfect");
    return td::Language::Text("feedback_words.incredible");
}

void PerfectText::ShowRoutine() {
    const RunState* run = RunState::Loaded();
    td::TextRenderer* text = Text();
    if (!run || !text) return;
    const int s = run->PerfectStreak();
    const td::Color c =
        s != 0 ? EncourageColorHelper::GetIndexTextColor() : EncourageColorHelper::GetLostTextColor();
    text->SetText(GetEncourageText(s));

    // Must come before the resets below, or a fade still running would keep lowering the new
    // word's alpha.
    td::Tween::StopAll(&Object());
    Object().SetLocalScale(td::Vec3{0, 0, 0});
    text->SetColor(c.WithAlpha(1));
    td::Tween::Scale(&Object(), td::Vec3{1, 1, 1} * ScaleSize, 0.25f)
        .SetEase(td::Ease::OutBack)
        .SetOnComplete([this] { OnScaleComplete(); });
}

void PerfectText::OnScaleComplete() {
    td::Tween::Value(&Object(), 0.0f, 1.0f, 0.75f).SetEase(td::Ease::InCirc).SetOnUpdate([this](float v) {
        OnFadeUpdate(v);
    });
}

void PerfectText::HideNow() {
    td::Tween::StopAll(&Object());
    // Scale stays where the pop stopped; the next ShowRoutine starts it from zero again.
    if (td::TextRenderer* text = Text()) text->SetColor(text->GetColor().WithAlpha(0));
}

void PerfectText::OnFadeUpdate(float v) {
    if (td::TextRenderer* text = Text()) text->SetColor(text->GetColor().WithAlpha(1 - v));
}
