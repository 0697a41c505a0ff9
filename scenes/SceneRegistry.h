#pragma once
namespace td {
class Engine;
}

// Registers the builder of every scene the game can load by name.
void RegisterAllScenes(td::Engine& engine);
