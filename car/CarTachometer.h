#pragma once
// The speed gauge of level mode: a row of segments lit up to the car's speed
// and the speed as a figure. Built in every run and kept invisible until a
// level shows it.
#include "engine/core/Component.h"
#include <vector>

namespace td {
class SceneObject;
class UiGroup;
class UiText;
} // namespace td

class CarTachometer : public td::Component {
public:
    // World units per second that fill the gauge.
    static constexpr float kFullSpeed = 20;
    // The figure shown at a full gauge.
    static constexpr float kFullFigure = 240;
    static constexpr float kFadeTime = 0.5f;

    td::UiGroup* cg = nullptr;
    std::vector<td::SceneObject*> itemList; // segments, slowest first
    td::UiText* speedText = nullptr;
    float percent = 0; // last speed / kFullSpeed

    void UpdateRotation(float speed);
    void ShowCarTachometer();
    void HideCarTachometer();
    // 0 to 1: how much of the gauge may show beside something that needs its place (the lesson's
    // coach card); multiplies the gauge's own fade.
    void SetRoom(float room);

private:
    void FadeTo(float from, float to);
    void Apply();
    float shown_ = 0;
    float room_ = 1;
    int shownFigure_ = -1;
};
