#pragma once
// A canvas with the popup container, both backdrops and the popup manager,
// and popups made the way screens make them: created inactive, then shown.
#include "engine/core/Engine.h"
#include "engine/core/Tween.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"
#include "ui/BlurOnce.h"
#include "ui/PopupManager.h"
#include <gtest/gtest.h>

class PopupFixture : public ::testing::Test {
protected:
    td::Engine engine;
    td::UiSystem ui{engine};
    CorvidGames::Popup::PopupManager* pm = nullptr;
    td::UiImage* dark = nullptr;
    td::UiImage* blur = nullptr;
    CorvidGames::Popup::BlurOnce* blurOnce = nullptr;
    td::Camera* camera = nullptr;
    td::SceneObject* container = nullptr;

    PopupFixture() {
        ui.SetScreenSize({540, 960});
        td::SceneObject* camObj = engine.CreateObject("Main Camera");
        camObj->SetTag("MainCamera");
        camera = camObj->AddComponent<td::Camera>();
        td::Canvas* canvas = td::UiBuild::NewCanvas(engine, "UI");
        td::SceneObject* root = &canvas->Object();
        blur = td::UiBuild::NewImage(root, "Blur", td::Color::White());
        blur->GetRect()->Stretch();
        blurOnce = blur->Object().AddComponent<CorvidGames::Popup::BlurOnce>();
        blurOnce->image = blur;
        blurOnce->cameraList.push_back(camera);
        blur->Object().SetActive(false);
        dark = td::UiBuild::NewImage(root, "Dark", td::Color::Black());
        dark->GetRect()->Stretch();
        dark->Object().SetActive(false);
        container = &td::UiBuild::NewStretched(root, "Popups")->Object();
        pm = engine.CreateObject("PopupManager", root)->AddComponent<CorvidGames::Popup::PopupManager>();
        pm->parent = container;
        pm->blurImage = blur;
        pm->darkBackground = dark;
        pm->bgType = CorvidGames::Popup::PopupBackgroundType::WithDarkBG;
    }

    // A popup template instance, created away from the container and inactive.
    CorvidGames::Popup::PopupBase* NewPopup(const char* name = "Popup") {
        td::UiRect* r = td::UiBuild::NewRect(nullptr == holder_ ? MakeHolder() : holder_, name, {600, 800});
        r->Object().SetLocalPosition({123, 45, 0});
        auto* p = r->Object().AddComponent<CorvidGames::Popup::PopupBase>();
        r->Object().SetActive(false);
        return p;
    }

    void Seconds(float s) {
        const int n = static_cast<int>(s * 60 + 0.5f);
        for (int i = 0; i < n; ++i)
            engine.Tick(1.0f / 60.0f);
    }

    bool DarkOn() const { return dark->Object().ActiveSelf(); }
    // A closed popup is destroyed at the end of its frame, so tests ask for it by name.
    bool Alive(const char* name) const { return engine.FindObject(name) != nullptr; }

private:
    td::SceneObject* MakeHolder() {
        holder_ = engine.CreateObject("Templates");
        return holder_;
    }
    td::SceneObject* holder_ = nullptr;
};
