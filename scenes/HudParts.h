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
                 td::FontFace face, td::Color c, td::Vec2 box, float shadowDrop = 5);
// The button clicks when pressed.
void Clicks(td::UiButton* b);
// The icons of the run's own buttons: "icon_home" (back to the menu) and "icon_pause".
void RegisterHudSprites();
// The pause button at the top right of a run, on a canvas of its own.
void BuildPauseButton(td::Engine& engine, int sortOrder = 9);

// The colours of the end-of-run and end-of-level cards.
namespace palette {
inline constexpr td::Color kCard = td::Color::Hex(0x1B2140);
inline constexpr td::Color kMuted = td::Color::Hex(0xA9B1D6);
inline constexpr td::Color kGold = td::Color::Hex(0xFFD43B);
inline constexpr td::Color kGreen = td::Color::Hex(0x22C55E);
inline constexpr td::Color kOrange = td::Color::Hex(0xFF9F1C);
inline constexpr td::Color kBlue = td::Color::Hex(0x4C7DFF);
} // namespace palette

} // namespace hud
