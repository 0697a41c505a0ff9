#pragma once
// The look shared by the economy's screens: the game's one popup style (the dark
// panel with a coloured header band), the palette, and the close button.
#include "engine/ui/UiBuild.h"

namespace CorvidGames::EconomyLook {

inline constexpr td::Color kPanel = td::Color::Hex(0x1B1F33);
inline constexpr td::Color kCard = td::Color::Hex(0x252A45);
inline constexpr td::Color kInk = td::Color::Hex(0xFFFFFF);
inline constexpr td::Color kMuted = td::Color::Hex(0x9AA3C0);
inline constexpr td::Color kLine = td::Color::Hex(0x343A5C);
inline constexpr td::Color kGreen = td::Color::Hex(0x22C55E);
inline constexpr td::Color kGold = td::Color::Hex(0xF5A524);
inline constexpr td::Color kViolet = td::Color::Hex(0x6C5CE7);

// The rounded panel filling `parent`.
td::UiImage* Panel(td::SceneObject* parent, std::string_view name);
// A band across the top of `parent`, rounded on top, with a soft gradient.
td::UiImage* Header(td::SceneObject* parent, td::Color color, float height);
// A round translucent button with a cross at the top right of `parent`.
td::UiButton* CloseButton(td::SceneObject* parent);
// A coin icon followed by a number, for prices and balances.
td::UiText* CoinAmount(td::SceneObject* parent, std::string_view name, float fontSize, td::Color color,
                       td::Vec2 size);

} // namespace CorvidGames::EconomyLook
