#pragma once
// The market over the game scene: its popup layer (dark veil, popup container,
// popup manager), the "SHOP" button of the start screen, and the builder of the
// market popup with its two tabs and the item templates of each row.
namespace td {
class Engine;
}
class GameSettings;
class PopupMarket;
class StartMenu;

// Builds the layer of the current game scene; the SHOP button hides when the start menu closes.
void BuildMarketLayer(td::Engine& e, const GameSettings& settings, StartMenu* startMenu, int sortOrder = 30);
// Opens the market on `tab` (0 cars, 1 road skins), or shows that tab when it is open already.
// Null while the game scene's layer does not exist yet.
PopupMarket* OpenMarket(int tab);
bool MarketLayerReady();
