/*
 * Derives an orthographic size or a viewport from the screen's aspect and applies one of them to
 * the camera on the same object, doing nothing if there is none.
 */
#include "ui/RatioFitter.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace {
float ScreenAspect() {
    // Cast before dividing: 1080 / 1920 in integers would be 0.
    return static_cast<float>(td::Screen::Width()) / static_cast<float>(td::Screen::Height());
}
} // namespace

float RatioFitter::SizeFor(float aspect) {
    // The size is half the visible height. Both branches meet at the reference, as 2.88 / 0.5625 =
    // 5.12; an aspect of 0.45 gives 6.4.
    return aspect > kReferenceAspect ? 5.12f : 2.88f / aspect;
}

td::Rect RatioFitter::ViewportFor(float aspect) {
    td::Rect r{0, 0, 1, 1};
    if (aspect > kReferenceAspect) return r;
    // For an aspect of 0.45, c is 0.8, so the view takes 80% of the height with a band of 0.1 at
    // each end.
    const float c = aspect / kReferenceAspect;
    if (c < 1)
        r = {0, (1 - c) / 2, 1, c};
    else
        r = {(1 - 1 / c) / 2, 0, 1 / c, 1};
    return r;
}

void RatioFitter::AdjustCamera() {
    if (Method == AdjustMethod::Scale)
        AdjustCameraSize();
    else
        AdjustCameraRect();
}

void RatioFitter::AdjustCameraSize() {
    if (auto* cam = GetComponent<td::Camera>()) cam->SetOrthographicSize(SizeFor(ScreenAspect()));
}

void RatioFitter::AdjustCameraRect() {
    auto* cam = GetComponent<td::Camera>();
    if (!cam) return;
    cam->SetViewport({0, 0, 1, 1});
    cam->SetViewport(ViewportFor(ScreenAspect()));
}
