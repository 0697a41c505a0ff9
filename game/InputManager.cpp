#include "game/InputManager.h"
#include "common/TouchInput.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "game/RunTape.h"

namespace {
// Lower game code reads the touch through this source; it asks the input manager of the loaded scenes.
class ManagerTouch final : public TouchInput {
public:
    bool ScreenTouching() const override { return InputManager::ScreenTouching(); }
};
const ManagerTouch g_managerTouch;
// Installed when this file is part of the program: without it no input manager can exist either.
[[maybe_unused]] const bool g_installed = (TouchInput::Install(&g_managerTouch), true);
} // namespace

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
    RunTape& tape = RunTape::Shared();
    if (tape.Playing()) {
        // A replay plays the recorded touch; the player's own fingers only watch.
        bool touching = false, down = false;
        tape.Tick(touching, down);
        LeftSideTouchingReading = touching;
        LeftSideTouchDownReading = down;
        return;
    }
    ReadTouches();
    bool touching = LeftSideTouchingReading || RightSideTouchingReading;
    bool down = LeftSideTouchDownReading || RightSideTouchDownReading;
    tape.Tick(touching, down);
}

void InputManager::ReadTouches() {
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
