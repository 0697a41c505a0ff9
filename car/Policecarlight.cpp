/*
 * Starts one endless linear rotation; a whole turn ends where it began, so restarts don't show.
 */
#include "car/Policecarlight.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiImage.h"

void Policecarlight::Start() {
    if (!image) return;
    td::SceneObject* o = &image->Object();
    td::Tween::Rotate(o, o->LocalRotation() + 360.0f, 1.0f)
        .SetEase(td::Ease::Linear)
        .SetLoop(td::LoopType::Restart, -1);
}
