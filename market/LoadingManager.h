#pragma once
// The scene loader: brings up the first content scene and the permanent scenes
// at launch, and swaps the content scene on every restart, handing pooled
// objects back to the pool first.
#include "framework/MonoSingleton.h"
#include <string>
#include <vector>

class LoadingManager : public CorvidGames::MonoSingleton<LoadingManager> {
public:
    std::vector<std::string> PermanentScenes;
    std::string InitialScene = "Menu";
    std::string PreviousScene;

    void LoadScene(const std::string& name);

protected:
    void Awake() override; // does not run the singleton base's creation step
    void Start() override;
    // Called first by LoadScene (the initial-load flag of the car loader).
    virtual void BeforeSwap() {}
    void InitLoader();
};

class CarLoadingManager : public LoadingManager {
public:
    bool IsInitialLoad = false;
    // The loader singleton viewed as a CarLoadingManager, or nothing.
    static CarLoadingManager* Instance() {
        return dynamic_cast<CarLoadingManager*>(LoadingManager::Instance());
    }
    void Init() override;

protected:
    void BeforeSwap() override { IsInitialLoad = false; }
};
