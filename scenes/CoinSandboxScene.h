#pragma once
// "CoinSandbox": the coin counter and six buttons that pay rewards of 5, 149
// and 1000 coins by the curved and the burst flight, with the road pickups
// below. Left alone it pays each reward in turn, so a headless screenshot
// shows coins in flight. It pays into a scratch balance, never the player's.
namespace td {
class Engine;
}

void RegisterCoinSandboxScene(td::Engine& engine);
