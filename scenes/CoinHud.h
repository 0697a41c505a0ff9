#pragma once
// The coin counter in the top corner of the screen, with the layer its flying
// coins cross: one canvas, built the same way for the game and the sandbox.
namespace td {
class Camera;
class Canvas;
class Engine;
class SceneObject;
} // namespace td

namespace CorvidGames {
class RubyFlowHandler;
namespace Economy {
class Currency;
}
} // namespace CorvidGames

struct CoinHud {
    CorvidGames::Economy::Currency* currency = nullptr;
    CorvidGames::RubyFlowHandler* flow = nullptr;
    td::Canvas* canvas = nullptr;
};

// worldCamera places pickups lying in the world for their coin's flight.
CoinHud BuildCoinHud(td::Engine& engine, td::Camera* worldCamera, int sortOrder = 10);
