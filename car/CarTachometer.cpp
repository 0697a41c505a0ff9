/*
 * Turns a speed into lit segments and a figure, and keeps the gauge's opacity as the product of
 * two factors. The fade and SetRoom each store their own factor and meet in Apply, so one can
 * change while the other is in progress.
 */
#include "car/CarTachometer.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiText.h"
#include <charconv>
#include <string_view>

void CarTachometer::UpdateRotation(float speed) {
    percent = speed / kFullSpeed;
    const int n = static_cast<int>(itemList.size());
    const int lit = static_cast<int>(percent * static_cast<float>(n));
    // The test includes lit itself, so the first segment stays on at zero speed; with 10 segments,
    // speed 10 gives lit 5 and six segments on.
    for (int i = 0; i < n; ++i)
        if (td::SceneObject* item = itemList[static_cast<std::size_t>(i)]) item->SetActive(i <= lit);

    const int figure = static_cast<int>(percent * kFullFigure);
    // Called every physics step: the text changes only when the figure does.
    if (speedText && figure != shownFigure_) {
        char buf[16];
        const auto res = std::to_chars(buf, buf + sizeof buf, figure);
        // to_chars writes no terminator, so the length comes from res.ptr.
        speedText->SetText(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
        shownFigure_ = figure;
    }
}

void CarTachometer::ShowCarTachometer() {
    FadeTo(0, 1);
}

void CarTachometer::HideCarTachometer() {
    FadeTo(1, 0);
}

void CarTachometer::FadeTo(float from, float to) {
    if (!cg) return;
    td::Tween::Value(&cg->Object(), from, to, kFadeTime)
        .SetEase(td::Ease::Linear)
        .SetOnUpdate([this](float a) {
            shown_ = a;
            Apply();
        });
}

void CarTachometer::SetRoom(float room) {
    room_ = room < 0 ? 0 : (room > 1 ? 1 : room);
    Apply();
}

void CarTachometer::Apply() {
    if (cg) cg->SetAlpha(shown_ * room_);
}
