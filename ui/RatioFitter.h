#pragma once
// Keeps the camera's view the same on screens of different shapes, against the
// 9:16 portrait reference. Scale: wider screens always show 10.24 world units
// of height, narrower ones always 5.76 of width. Rect: narrower screens get
// bands above and below instead.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class RatioFitter : public td::Component {
public:
    enum class AdjustMethod { Rect = 0, Scale = 1 };
    static constexpr float kReferenceAspect = 0.5625f;

    AdjustMethod Method = AdjustMethod::Scale;

    // Applies Method to the camera on this object; runs before the first frame.
    void AdjustCamera();
    void AdjustCameraSize();
    void AdjustCameraRect();

    // The orthographic size and viewport the two methods give for an aspect (width / height).
    static float SizeFor(float aspect);
    static td::Rect ViewportFor(float aspect);

    void Start() override { AdjustCamera(); }
};
