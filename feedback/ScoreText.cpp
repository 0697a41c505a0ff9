/*
 * Writes text to the assigned renderer, or to one looked up on its own object and then kept;
 * Text() does no lookup, so it returns empty until a renderer is known.
 */
#include "feedback/ScoreText.h"
#include "engine/render/TextRenderer.h"

td::TextRenderer* ScoreText::Label() {
    if (!meshPro) meshPro = GetComponent<td::TextRenderer>();
    return meshPro;
}

void ScoreText::Start() {
    SetText(kInitialText);
}

void ScoreText::SetText(std::string_view text) {
    if (td::TextRenderer* t = Label()) t->SetText(text);
}

std::string_view ScoreText::Text() const {
    return meshPro ? std::string_view(meshPro->Text()) : std::string_view{};
}
