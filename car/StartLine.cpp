/*
 * Reports the first crossing by the player's car, then fades the line and the text while the text
 * grows, and finally switches the object off.
 */
#include "car/StartLine.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"

void StartLine::OnTriggerEnter2D(td::Collider2D& other) {
    if (crossed_ || !other.CompareTag("Car")) return;
    // Set before the event goes out, so a further trigger can't report the crossing twice.
    crossed_ = true;
    OnCrossed.Invoke();
    HideElements();
}

void StartLine::HideElements() {
    td::Tween::Value(&Object(), 1.0f, 0.0f, 1.0f)
        .SetEase(td::Ease::OutSine)
        .SetIgnoreTimeScale()
        .SetOnUpdate([this](float v) { ColorUpdate(v); });
    if (line) td::Tween::Alpha(&line->Object(), 0.0f, 0.5f);
    // Without a text the size tween still runs on a dummy size, because its completion is what
    // deactivates the object.
    const td::Vec2 size = text ? text->GetSize() : td::Vec2{1, 1};
    // At 1.2 s this outlasts the 1 s text fade, so the text is already invisible when the object
    // goes.
    td::Tween::Value(&Object(), td::Vec3{size, 0}, td::Vec3{size * 5.0f, 0}, 1.2f)
        .SetEase(td::Ease::OutSine)
        .SetUseFixedUpdate()
        .SetIgnoreTimeScale()
        .SetOnUpdateVec3([this](td::Vec3 s) { OnTextSizeUpdate(s.xy()); })
        .SetOnComplete([this] { OnAnimationComplete(); });
}

void StartLine::OnTextSizeUpdate(td::Vec2 size) {
    if (text) text->SetSize(size);
}

void StartLine::ColorUpdate(float value) {
    if (text) text->SetColor(text->GetColor().WithAlpha(value));
}

void StartLine::OnAnimationComplete() {
    Object().SetActive(false);
}
