#pragma once
// A bar that shows a value from 0 to 1 (progress, volume): the fill rectangle
// spans that share of the slider along its direction and the optional handle
// sits at its end. Display only: the player does not drag it.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include <cstdint>

namespace td {

class UiRect;

class UiSlider : public Component {
public:
    enum class Direction : std::uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float Value() const { return value_; }
    // Clamped to 0..1; raises onValueChanged when it changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    Direction GetDirection() const { return dir_; }
    void SetDirection(Direction d) {
        dir_ = d;
        Apply();
    }

    // Children of the slider (or of a child that fills it) whose anchors the slider drives.
    void SetFillRect(UiRect* r) {
        fill_ = r;
        Apply();
    }
    void SetHandleRect(UiRect* r) {
        handle_ = r;
        Apply();
    }

    Event<float> onValueChanged;

    void OnEnable() override { Apply(); }

private:
    void Apply();
    float value_ = 0;
    Direction dir_ = Direction::LeftToRight;
    UiRect* fill_ = nullptr;
    UiRect* handle_ = nullptr;
};

} // namespace td
