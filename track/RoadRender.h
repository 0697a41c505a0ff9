#pragma once
// The few drawing operations road pieces and cars apply to their renderers,
// each tolerant of a missing renderer (templates leave some out).
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include <string>

namespace td {
class Renderer;
class SceneObject;
class SpriteRenderer;
class TextRenderer;
} // namespace td

namespace roadrender {

void SetSortingLayer(td::SpriteRenderer* r, const std::string& layer);
// Shows or hides the renderer's object.
void SetShown(td::SpriteRenderer* r, bool shown);
// Sets the alpha of the renderer's colour and draws it only while that alpha is above 0.01.
void SetAlpha(td::SpriteRenderer* r, float alpha);
void SetSprite(td::SpriteRenderer* r, const td::SpritePtr& sprite);
void SetColor(td::SpriteRenderer* r, td::Color c);
// The sprite renderer on the object itself, or none.
td::SpriteRenderer* OwnRenderer(const td::SceneObject& o);
// The sorting layer of the object's own sprite renderer ("Road" without one).
std::string SortingLayerOf(const td::SceneObject& o);

// The score number of a turn: shows `index` in `color`, unrotated in the world and with the
// piece's own local scale, which cancels the mirroring of left turns.
void ShowIndexNumber(td::TextRenderer* text, int index, td::Color color, td::Vec3 pieceLocalScale);
void SetTextSortingLayer(td::TextRenderer* text, const std::string& layer);
void StopTextTweens(td::TextRenderer* text);

} // namespace roadrender
