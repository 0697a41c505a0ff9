#pragma once
// Turns the screen's touches into the two facts the game plays on: is the
// screen being touched, and did a touch begin this frame. Touches over UI
// elements do not count. Readings are rebuilt once per frame.
#include "engine/core/Routine.h"
#include "framework/MonoSingleton.h"

class InputManager : public CorvidGames::MonoSingleton<InputManager> {
public:
    // Readings are current before any other component's Update reads them, so a touch acts in the
    // frame that delivers it, whichever was built first.
    static constexpr int kExecutionOrder = -1000;
    InputManager() { SetExecutionOrder(kExecutionOrder); }

    static bool LeftSideTouching() { return Read(&InputManager::LeftSideTouchingReading); }
    static bool RightSideTouching() { return Read(&InputManager::RightSideTouchingReading); }
    static bool LeftSideTouchDown() { return Read(&InputManager::LeftSideTouchDownReading); }
    static bool RightSideTouchDown() { return Read(&InputManager::RightSideTouchDownReading); }
    static bool ScreenTouching() { return LeftSideTouching() || RightSideTouching(); }
    static bool ScreenTouchDown() { return LeftSideTouchDown() || RightSideTouchDown(); }

    bool LeftSideTouchingReading = false;
    bool RightSideTouchingReading = false;
    bool LeftSideTouchDownReading = false;
    bool RightSideTouchDownReading = false;

protected:
    void Awake() override {} // own creation handler: found through Instance
    void Start() override;
    void Update() override;

private:
    static bool Read(bool InputManager::*field) {
        InputManager* m = Instance();
        return m && m->*field;
    }
    void Clear();
    void ReadTouches();
    td::Routine ClearTouchDownAtEndOfFrame();
};
