/*
 * Passes one engine through the three sandbox registration functions in turn, so a single call
 * registers them together.
 */
#include "scenes/SceneRegistry.h"
#include "engine/core/Engine.h"
#include "scenes/CoinSandboxScene.h"
#include "scenes/SandboxScene.h"
#include "scenes/UiSandboxScene.h"

void RegisterAllScenes(td::Engine& engine) {
    RegisterSandboxScene(engine);
    RegisterUiSandboxScene(engine);
    RegisterCoinSandboxScene(engine);
}
