/*
 * Turns each requested colour into a write to the camera's background. The instant and the fading
 * path of ChangeBackgroundColor both end in OnColorUpdate, which reads the dial afresh, so a fade
 * follows a dial that moves meanwhile.
 */
#include "ui/BackgroundHandler.h"
#include "common/RunState.h"
#include "engine/core/Tween.h"
#include "engine/render/Camera.h"
#include "framework/Helpers.h"

// One source is shared by all handlers; as a static local it exists from its first use.
td::SmallFunction<float()>& BackgroundHandler::feverSource() {
    static td::SmallFunction<float()> s;
    return s;
}

float BackgroundHandler::CurrentFeverDial() {
    auto& s = feverSource();
    return td::math::Clamp01(s ? s() : RunState::Current().FeverDial());
}

td::Color BackgroundHandler::Darkened(td::Color color, float feverDial) {
    CorvidGames::ColorHSV hsv(color);
    // A brightness of 0.9 at dial 0.5 becomes 0.6; hue and saturation stay.
    hsv.v = td::math::Lerp(hsv.v, 0.3f, feverDial);
    return hsv.ToColor();
}

void BackgroundHandler::ChangeBackgroundColor(td::Color color, bool withFade) {
    if (!withFade) {
        OnColorUpdate(color);
        return;
    }
    td::Camera* cam = td::Camera::Main();
    // With no main camera the fade starts at its own target colour.
    const td::Color from = cam ? cam->BackgroundColor() : color;
    td::Tween::Value(&Object(), from, color, 1.0f)
        .SetEase(td::Ease::Linear)
        .SetOnUpdateColor([this](td::Color c) { OnColorUpdate(c); });
}

void BackgroundHandler::OnColorUpdate(td::Color color) {
    if (td::Camera* cam = td::Camera::Main()) cam->SetBackgroundColor(Darkened(color, CurrentFeverDial()));
}
