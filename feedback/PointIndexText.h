#pragma once
// The score number painted on a turn. It rests faint in the level's text
// colour and lights up, with a little pop and a burst, when the player's car
// drives through the turn's index point.
#include "engine/core/Math.h"
#include "framework/VexBehaviour.h"
#include <string>
#include <string_view>

namespace td {
class ParticleEmitter;
class TextRenderer;
} // namespace td

class PointIndexText : public CorvidGames::VexBehaviour {
public:
    td::TextRenderer* text = nullptr; // none: the text on this object
    td::ParticleEmitter* indexEmitter = nullptr;

    static constexpr float kLitPop = 1.25f;

    // Puts the behaviour, with its burst, on the object that carries the number's text.
    static PointIndexText* AddTo(td::TextRenderer& text);

    int Index() const { return index; }
    // Stores the number and shows it.
    void SetIndex(int value);
    const std::string& Text() const;

    td::Color GetColor() const;
    void SetColor(td::Color c);
    void ChangeSortingLayer(std::string_view layer);
    // Stops a light-up still running (the piece goes back to the pool).
    void Reset();
    void LightText();

    // The text's alpha when the number was made.
    float InitialAlpha() const { return initialAlpha; }

    void Awake() override;
    void Start() override;

private:
    td::TextRenderer* Label();

    int index = 0;
    float initialAlpha = 1;
};
