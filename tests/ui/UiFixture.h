#pragma once
// A 540 x 960 screen with one 1080 x 1920 canvas (half a pixel per unit), the
// input system and the UI system, and helpers to tap and drag in canvas units.
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"
#include <gtest/gtest.h>

class UiFixture : public ::testing::Test {
protected:
    td::Engine engine;
    td::InputSystem input;
    int registered = (engine.AddSystem(&input), 0);
    td::UiSystem ui{engine};
    td::Canvas* canvas = nullptr;
    td::SceneObject* root = nullptr;

    UiFixture() {
        ui.SetInput(&input);
        ui.SetScreenSize({540, 960});
        ui.SetTextInputHook([this](bool on) { textInputOn = on; });
        canvas = td::UiBuild::NewCanvas(engine, "Canvas");
        root = &canvas->Object();
    }

    bool textInputOn = false;

    // The widgets go while the whole test object is alive: listeners a test adds capture it,
    // and a widget raises its events as it goes (an open text field ends its edit).
    void TearDown() override {
        if (root) engine.DestroyImmediate(root);
        root = nullptr;
        canvas = nullptr;
    }

    // Canvas units (origin at the centre) to screen pixels.
    static td::Vec2 Screen(td::Vec2 canvasPoint) {
        return {270 + canvasPoint.x * 0.5f, 480 + canvasPoint.y * 0.5f};
    }

    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.Tick(1.0f / 60.0f);
    }
    void Tap(td::Vec2 at, int finger = 0) {
        ui.LayoutNow();
        input.InjectTouchBegin(finger, Screen(at));
        Frame();
        input.InjectTouchEnd(finger, Screen(at));
        Frame();
    }
    // Presses, moves in `steps` frames and releases.
    void Drag(td::Vec2 from, td::Vec2 to, int steps = 6, int finger = 0) {
        ui.LayoutNow();
        input.InjectTouchBegin(finger, Screen(from));
        Frame();
        for (int i = 1; i <= steps; ++i) {
            input.InjectTouchMove(finger, Screen(td::Vec2::Lerp(from, to, static_cast<float>(i) / steps)));
            Frame();
        }
        input.InjectTouchEnd(finger, Screen(to));
        Frame();
    }
};
