#pragma once
// Small builders the HUD screens share: a picture from the sprite table, a
// one-line shadowed caption, and the click sound of a button.
#include "engine/ui/UiBuild.h"
#include <string_view>

namespace hud {

// A picture by sprite key, kept in proportion, letting touches through.
td::UiImage* Icon(td::SceneObject* parent, const char* name, const char* key, td::Color c, td::Vec2 size);
// One line of text with a soft drop shadow `shadowDrop` units below it, letting touches through.
td::UiText* Text(td::SceneObject* parent, const char* name, std::string_view text, float size,
                 td::FontFace face, td::Color c, td::Vec2 box, float shadowDrop);
// The button clicks when pressed.
void Clicks(td::UiButton* b);

} // namespace hud
