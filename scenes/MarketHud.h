#pragma once
// The market over the game scene: its popup layer (dark veil, popup container,
// popup manager) and the builder of the market popup with its two tabs and the
// item templates of each row. The menu's SHOP button opens it by its screen name.
namespace td {
class Engine;
}
struct GameSettings;
class PopupMarket;

// Builds the layer of the current game scene.
void BuildMarketLayer(td::Engine& e, const GameSettings& settings, int sortOrder = 30);
// Opens the market on `tab` (0 cars, 1 road skins), or shows that tab when it is open already.
// Null while the game scene's layer does not exist yet.
PopupMarket* OpenMarket(int tab);
bool MarketLayerReady();
