// Renders a scene with its UI without a window and saves the last frame as a PNG:
//   ui_preview [--scene UiSandbox] [--frames 45] [--out ui.png] [--size 540x960]
//              [--fill] [--tap X,Y@FRAME]... [--drag X,Y:X,Y@FRAME]... [--type TEXT@FRAME]...
// Points are pixels of the picture (origin top-left, as an image viewer shows
// them). A tap presses at FRAME and releases two frames later; a drag moves
// over twelve frames and lets go. --fill lets the picture take the whole output
// instead of the 9:16 view, to see other screen shapes. Prints the mean cost of a frame.
#include "common/PlayerSettings.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/HeadlessDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiSystem.h"
#include "scenes/GameTables.h"
#include "scenes/SceneRegistry.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Action {
    enum Kind { Tap, Drag, Type } kind;
    int frame;
    td::Vec2 a, b;
    std::string text;
};

bool ParseAt(const std::string& s, std::string& body, int& frame) {
    const std::size_t at = s.rfind('@');
    if (at == std::string::npos) return false;
    body = s.substr(0, at);
    frame = std::atoi(s.c_str() + at + 1);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    RegisterGameTables();
    PlayerSettings::RegisterLanguages();
    PlayerSettings::ApplyLanguage("en");
    std::string scene = "UiSandbox", out = "ui.png";
    int frames = 45, w = 540, h = 960;
    bool fill = false;
    std::vector<Action> actions;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        std::string body;
        int frame = 0;
        if (a == "--scene") {
            scene = next();
        } else if (a == "--frames") {
            frames = std::atoi(next().c_str());
        } else if (a == "--out") {
            out = next();
        } else if (a == "--size") {
            if (std::sscanf(next().c_str(), "%dx%d", &w, &h) != 2) {
                std::fprintf(stderr, "ui_preview: --size wants WxH\n");
                return 2;
            }
        } else if (a == "--fill") {
            fill = true;
        } else if (a == "--tap" && ParseAt(next(), body, frame)) {
            Action act{Action::Tap, frame, {}, {}, {}};
            if (std::sscanf(body.c_str(), "%f,%f", &act.a.x, &act.a.y) != 2) return 2;
            actions.push_back(act);
        } else if (a == "--drag" && ParseAt(next(), body, frame)) {
            Action act{Action::Drag, frame, {}, {}, {}};
            if (std::sscanf(body.c_str(), "%f,%f:%f,%f", &act.a.x, &act.a.y, &act.b.x, &act.b.y) != 4)
                return 2;
            actions.push_back(act);
        } else if (a == "--type" && ParseAt(next(), body, frame)) {
            actions.push_back(Action{Action::Type, frame, {}, {}, body});
        } else {
            std::fprintf(stderr,
                         "usage: ui_preview [--scene NAME] [--frames N] [--out FILE] [--size WxH] [--fill]\n"
                         "                  [--tap X,Y@F] [--drag X,Y:X,Y@F] [--type TEXT@F]\n");
            return 2;
        }
    }
    auto device = td::HeadlessDevice::Create(w, h);
    if (!device) return 1;
    if (fill) device->SetAspect(0);
    td::SpriteFactory::Instance().BuildStartupSet();

    td::Engine engine;
    td::InputSystem input;
    engine.AddSystem(&input);
    // The picture is the 9:16 game view inside the output; points are pixels of that picture.
    const td::IntSize view = device->ViewSize();
    input.SetViewport(device->ViewRectInWindow(), device->WindowSize(),
                      td::Vec2{static_cast<float>(view.w), static_cast<float>(view.h)});
    td::UiSystem ui(engine);
    ui.SetInput(&input);
    ui.SetTextInputHook([](bool) {});
    td::RenderSystem render(&engine, device.get());
    ui.AttachTo(render);

    RegisterAllScenes(engine);
    if (!engine.LoadSceneAdditive(scene)) return 2;

    auto toScreen = [&view](td::Vec2 p) { return td::Vec2{p.x, static_cast<float>(view.h) - p.y}; };
    auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        for (const Action& act : actions) {
            const int k = f - act.frame;
            if (act.kind == Action::Tap) {
                if (k == 0) input.InjectTouchBegin(0, toScreen(act.a));
                if (k == 2) input.InjectTouchEnd(0, toScreen(act.a));
            } else if (act.kind == Action::Drag) {
                if (k == 0) input.InjectTouchBegin(0, toScreen(act.a));
                if (k > 0 && k <= 12)
                    input.InjectTouchMove(0, toScreen(td::Vec2::Lerp(act.a, act.b, k / 12.0f)));
                if (k == 13) input.InjectTouchEnd(0, toScreen(act.b));
            } else if (k == 0) {
                ui.InjectText(act.text);
            }
        }
        engine.Tick(1.0f / 60.0f);
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%d frames, %.2f ms per frame (%s), %d canvases\n", frames, frames ? ms / frames : 0.0,
                device->BackendName(), ui.LastDrawnCanvases());
    if (!device->SaveScreenshot(out)) {
        ui.Detach();
        return 1;
    }
    std::printf("saved %s\n", out.c_str());
    ui.Detach(); // the render system goes first
    return 0;
}
