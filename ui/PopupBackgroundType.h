#pragma once
// Which backdrop lies behind the open popups; one setting for the whole game.

namespace CorvidGames::Popup {

enum class PopupBackgroundType { None = 0, WithBlur = 1, WithDarkBG = 2 };

} // namespace CorvidGames::Popup
