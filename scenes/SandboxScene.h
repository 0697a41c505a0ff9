#pragma once
namespace td {
class Engine;
}

// Registers "Sandbox": a showcase of the renderer (every sorting layer, a car
// with a glowing trail driving a turn on its rope, smoke and sparks, coins,
// world texts with size mark-up, an over-road crossing with its shadow, bloom).
void RegisterSandboxScene(td::Engine& engine);
