/*
 * Polls the run state each frame and touches the texts only when a value differs from the one last
 * shown. Update settles the mode and the race place first, then the fade, then the score, because
 * the fade asks ShowsLine, which reads the first two. The line under the score is shared by the
 * best score, the new-best note and the race place.
 */
#include "feedback/RunScoreDisplay.h"
#include "common/RunState.h"
#include "engine/content/Language.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/render/TextRenderer.h"
#include "feedback/ScoreText.h"
#include "progress/CarUserDataManager.h"
#include <cstdio>

namespace {
void SetAlpha(td::TextRenderer* t, float a) {
    if (t) t->SetColor(t->GetColor().WithAlpha(a));
}
// Null when there is no score or its object has no text renderer; SetAlpha and Fade both accept
// that.
td::TextRenderer* TextOf(ScoreText* s) {
    return s ? s->Object().GetComponent<td::TextRenderer>() : nullptr;
}
} // namespace

void RunScoreDisplay::Start() {
    // Read once, so the run is compared with the best score as it stood at the start, even if the
    // stored one rises later.
    if (auto* user = CarUserDataManager::Instance()) best_ = static_cast<int>(user->HighScore());
    SetAlpha(TextOf(score), 0);
    SetAlpha(bestText, 0);
    if (backing) td::Tween::Alpha(backing, 0.0f, 0.0f);
    if (bestText) {
        bestText->SetText(td::Language::Format("hud.best", {{"n", best_}}));
    }
}

void RunScoreDisplay::Update() {
    const RunState* run = RunState::Loaded();
    if (!run || !score) return;
    levelMode_ = run->IsLevelMode();
    const int cars = run->RaceCars();
    // Without racing cars the place is 0, and shownCars_ stays 0 as well, which ShowsLine takes as
    // no race.
    const int place = cars > 0 ? run->RacePlace() : 0;
    if (cars > 0 && bestText && (place != shownPlace_ || cars != shownCars_)) ShowPlace(place, cars);
    const bool running = run->IsStarted() && !run->IsFinished();
    if (running != visible_) Fade(running);
    if (run->Score() != shown_) ShowScore(run->Score());
}

void RunScoreDisplay::ShowPlace(int place, int cars) {
    // shownPlace_ is 0 until the first place is written, so that first one appears without a pop.
    const bool changed = shownPlace_ > 0 && place != shownPlace_;
    shownPlace_ = place;
    shownCars_ = cars;
    td::Language::FormatOrdinal(placeText_, "hud.place.ordinal", place, {{"cars", cars}});
    bestText->SetText(placeText_);
    if (changed) {
        // Overtaking (or being overtaken) shows.
        td::SceneObject& b = bestText->Object();
        // A pop still running would go on writing the scale against the new one.
        td::Tween::StopByName(&b, "Pop");
        b.SetLocalScale(td::Vec3{1.35f, 1.35f, 1});
        td::Tween::Scale(&b, td::Vec3{1, 1, 1}, 0.3f).SetName("Pop").SetEase(td::Ease::OutBack);
    }
}

bool RunScoreDisplay::ShowsLine() const {
    // A race shows the place; a level has no best score of its own; the endless road shows it once set.
    return shownCars_ > 0 || (!levelMode_ && best_ > 0);
}

void RunScoreDisplay::Fade(bool in) {
    visible_ = in;
    for (td::TextRenderer* t : {TextOf(score), bestText}) {
        if (!t) continue;
        td::Tween::StopByName(&t->Object(), "Fade");
        const bool hiddenBest = t == bestText && !ShowsLine();
        // The fades ignore the time scale, so they finish even while game time is slowed or
        // stopped.
        td::Tween::Alpha(&t->Object(), in && !hiddenBest ? 1.0f : 0.0f, kFadeTime)
            .SetName("Fade")
            .SetEase(in ? td::Ease::OutSine : td::Ease::InSine)
            .SetIgnoreTimeScale();
    }
    if (backing) {
        td::Tween::StopByName(backing, "Fade");
        td::Tween::Alpha(backing, in ? backingAlpha : 0.0f, kFadeTime).SetName("Fade").SetIgnoreTimeScale();
    }
}

void RunScoreDisplay::ShowScore(int value) {
    // shown_ starts at -1, so the first score, even 0, is written but does not pop.
    const bool first = shown_ < 0;
    shown_ = value;
    std::snprintf(buf_, sizeof buf_, "%d", value);
    score->SetText(buf_);
    if (!first && value > 0) {
        td::SceneObject& o = score->Object();
        td::Tween::StopByName(&o, "Pop");
        o.SetLocalScale(td::Vec3{kPop, kPop, 1});
        td::Tween::Scale(&o, td::Vec3{1, 1, 1}, 0.25f).SetName("Pop").SetEase(td::Ease::OutQuad);
    }
    // Fires once per run display: with a best of 120, a score of 120 changes nothing and 121 swaps
    // the line. A best of 0 means there is no record to beat.
    if (!beaten_ && !levelMode_ && best_ > 0 && value > best_ && bestText) {
        beaten_ = true;
        bestText->SetTextId("hud.new_best");
        td::SceneObject& b = bestText->Object();
        b.SetLocalScale(td::Vec3{0.4f, 0.4f, 1});
        td::Tween::Scale(&b, td::Vec3{1, 1, 1}, 0.35f).SetName("Pop").SetEase(td::Ease::OutBack);
    }
}
