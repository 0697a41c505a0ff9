#include "game/InputManager.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"

void InputManager::Clear() {
    LeftSideTouchingReading = RightSideTouchingReading = false;
    LeftSideTouchDownReading = RightSideTouchDownReading = false;
}

td::Routine InputManager::ClearTouchDownAtEndOfFrame() {
    co_await td::EndOfFrame{};
    LeftSideTouchDownReading = RightSideTouchDownReading = false;
}

void InputManager::Start() {
    Clear();
    StartRoutine(ClearTouchDownAtEndOfFrame());
}

void InputManager::Update() {
    Clear();
    auto* input = td::Engine::Current().GetSystem<td::InputSystem>();
    if (!input || input->TouchCount() == 0) return;
    const float width = input->ScreenSize().x;
    for (int i = 0; i < input->TouchCount(); ++i) {
        td::Touch t = input->GetTouch(i);
        if (input->IsPointerOverUi(t.fingerId)) continue;
        const bool began = t.phase == td::TouchPhase::Began;
        if (width > 0 && t.position.x / width > 0.5f) {
            RightSideTouchingReading = true;
            RightSideTouchDownReading = began;
        } else {
            LeftSideTouchingReading = true;
            LeftSideTouchDownReading = began;
        }
    }
}
