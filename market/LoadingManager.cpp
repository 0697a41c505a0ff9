#include "market/LoadingManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "framework/ObjectPooler.h"

void LoadingManager::Awake() {
    // The screen is kept awake by the window layer (desktop has no sleep timeout to change).
}

void LoadingManager::Start() {
    InitLoader();
}

void LoadingManager::InitLoader() {
    td::Engine& engine = td::Engine::Current();
    std::vector<td::Scene*> loaded;
    engine.GetLoadedScenes(loaded);
    // The loader's own scene, the persistent one and the engine's default scene do not count as content.
    std::vector<td::Scene*> content;
    for (td::Scene* s : loaded)
        if (s != Object().GetScene() && s != &engine.PersistentScene() && s->Name() != "Default")
            content.push_back(s);
    if (content.empty()) {
        if (engine.LoadSceneAdditive(InitialScene)) PreviousScene = InitialScene;
    } else {
        PreviousScene = content.front()->Name();
    }
    for (const std::string& name : PermanentScenes)
        if (!engine.FindScene(name)) engine.LoadSceneAdditive(name);
}

void LoadingManager::LoadScene(const std::string& name) {
    BeforeSwap();
    if (auto* pool = CorvidGames::ObjectPooler::Instance()) pool->CallAllPooledObjects();
    td::Engine& engine = td::Engine::Current();
    if (!PreviousScene.empty()) engine.UnloadScene(PreviousScene);
    if (!engine.LoadSceneAdditive(name))
        td::Log::Error("LoadingManager: scene \"" + name + "\" could not be loaded");
    PreviousScene = name;
}

void CarLoadingManager::Init() {
    // Touches are not turned into mouse events: the input layer sets that up at start.
    IsInitialLoad = true;
    LoadingManager::Init();
}
