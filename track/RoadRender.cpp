/*
 * Small drawing helpers that let road code pass renderers straight from a template's lists without
 * checking them first. A null renderer makes a call do nothing, and the layer query falls back to
 * a name.
 */
#include "track/RoadRender.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include <string>

namespace roadrender {

void SetSortingLayer(td::SpriteRenderer* r, const std::string& layer) {
    if (r) r->SetSortingLayer(layer);
}

void SetShown(td::SpriteRenderer* r, bool shown) {
    if (r) r->Object().SetActive(shown);
}

// Red, green and blue are kept. The enabled state is overwritten both ways, so a renderer disabled
// elsewhere comes back on with any alpha above 0.01.
void SetAlpha(td::SpriteRenderer* r, float alpha) {
    if (!r) return;
    r->SetColor(r->GetColor().WithAlpha(alpha));
    r->SetEnabled(alpha > 0.01f);
}

// A null sprite leaves the present picture in place.
void SetSprite(td::SpriteRenderer* r, const td::SpritePtr& sprite) {
    if (r && sprite) r->SetSprite(sprite);
}

void SetColor(td::SpriteRenderer* r, td::Color c) {
    if (r) r->SetColor(c);
}

td::SpriteRenderer* OwnRenderer(const td::SceneObject& o) {
    return o.GetComponent<td::SpriteRenderer>();
}

std::string SortingLayerOf(const td::SceneObject& o) {
    const td::SpriteRenderer* r = OwnRenderer(o);
    return r ? std::string(r->SortingLayerName()) : std::string("Road");
}

void ShowIndexNumber(td::TextRenderer* text, int index, td::Color color, td::Vec3 pieceLocalScale) {
    if (!text) return;
    text->SetText(std::to_string(index));
    text->Object().SetRotation(0);
    // On a left turn the piece's x scale of -1 times the number's own -1 gives 1, so the digits
    // read the right way round.
    text->Object().SetLocalScale(pieceLocalScale);
    text->SetColor(color);
}

void SetTextSortingLayer(td::TextRenderer* text, const std::string& layer) {
    if (text) text->SetSortingLayer(layer);
}

void StopTextTweens(td::TextRenderer* text) {
    if (text) td::Tween::StopAll(&text->Object());
}

} // namespace roadrender
