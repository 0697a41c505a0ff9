#include "scenes/SceneRegistry.h"
#include "engine/core/Engine.h"
#include "scenes/UiSandboxScene.h"

void RegisterAllScenes(td::Engine& engine) {
    (void)engine;
    RegisterUiSandboxScene(engine);
}
