#include "scenes/SceneRegistry.h"
#include "engine/core/Engine.h"

void RegisterAllScenes(td::Engine& engine) {
    (void)engine;
}
