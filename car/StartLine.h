#pragma once
// Where the run begins: the first time the player's car crosses it, the camera
// starts following and the stripe and caption fade away.
#include "engine/core/Event.h"
#include "framework/VexBehaviour.h"

namespace td {
class SpriteRenderer;
class TextRenderer;
} // namespace td

class StartLine : public CorvidGames::VexBehaviour {
public:
    td::SpriteRenderer* line = nullptr;
    // Raised the first time the player's car crosses (the camera starts following).
    td::Event<> OnCrossed;
    td::TextRenderer* text = nullptr;

    void OnTriggerEnter2D(td::Collider2D& other) override;
    void HideElements();
    void OnTextSizeUpdate(td::Vec2 size);
    void ColorUpdate(float value);
    void OnAnimationComplete();

private:
    bool crossed_ = false;
};
