// Renders a scene without a window and saves the last frame as a PNG:
//   render_preview [--scene Sandbox] [--frames 90] [--out preview.png] [--size 540x960]
//                  [--bloom 0..1] [--hide Name,Name] [--window]
// --hide removes objects by name (to see what each costs), --window draws
// through a hidden window's accelerated renderer instead of the software one.
// Prints how long painting the start-up art took and the mean cost of a frame.
#include "common/PlayerSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/HeadlessDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlWindowDevice.h"
#include "engine/render/SpriteFactory.h"
#include "scenes/GameTables.h"
#include "scenes/SandboxScene.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

// Runs one scene for a fixed number of frames on an offscreen device, then saves the last picture
// and prints timings. Options are read first, then the device is made, the start-up sprites are
// painted and the scene is loaded. Objects named by --hide are removed and bloom is set before the
// first tick, so both hold for the whole measured run. Exit code 2 means a bad option or a scene
// that did not load, 1 a device or file failure.
int main(int argc, char** argv) {
    RegisterGameTables();
    PlayerSettings::RegisterLanguages();
    PlayerSettings::ApplyLanguage("en");
    std::string scene = "Sandbox", out = "preview.png";
    int frames = 90, w = 540, h = 960;
    std::string hide;
    // A negative value means the option was not given, so that 0 can still be used to turn bloom
    // off.
    float bloom = -1;
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Steps i past the value it takes. A missing last value comes back as an empty text, which
        // atoi and atof turn into 0.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--scene")
            scene = next();
        else if (a == "--frames")
            frames = std::atoi(next().c_str());
        else if (a == "--bloom")
            bloom = static_cast<float>(std::atof(next().c_str()));
        else if (a == "--window")
            window = true;
        else if (a == "--hide")
            hide = next();
        else if (a == "--out")
            out = next();
        else if (a == "--size") {
            std::string s = next();
            // Both numbers must be read: "540" alone converts one and is refused.
            if (std::sscanf(s.c_str(), "%dx%d", &w, &h) != 2) {
                std::fprintf(stderr, "render_preview: --size wants WxH\n");
                return 2;
            }
        } else {
            std::fprintf(stderr,
                         "usage: render_preview [--scene NAME] [--frames N] [--out FILE] [--size WxH] "
                         "[--bloom X] [--hide A,B] [--window]\n");
            return 2;
        }
    }
    std::unique_ptr<td::RenderDevice> device;
    if (window) {
        td::WindowOptions o;
        o.width = w;
        o.height = h;
        o.hidden = true;
        o.vsync = false;
        device = td::SdlWindowDevice::Create(o);
    } else {
        device = td::HeadlessDevice::Create(w, h);
    }
    if (!device) return 1;
    // Painted ahead of the frame loop, so its cost is reported by itself and stays out of the mean
    // per frame.
    double paintMs = td::SpriteFactory::Instance().BuildStartupSet();
    std::printf("start-up art: %d sprites in %.2f ms\n", td::SpriteFactory::StandardCount(), paintMs);

    td::Engine engine;
    // Declared after the engine and the device, so it is destroyed before both of the objects it
    // was given.
    td::RenderSystem render(&engine, device.get());
    RegisterSandboxScene(engine);
    if (!engine.LoadSceneAdditive(scene)) return 2;
    {
        std::size_t p = 0;
        // Walks the comma-separated names. For "A,B", p goes 0, 2, 4 and the loop ends once it
        // passes the length, 3.
        while (!hide.empty() && p <= hide.size()) {
            std::size_t q = hide.find(',', p);
            if (q == std::string::npos) q = hide.size();
            std::string n = hide.substr(p, q - p);
            // Repeats because several objects can share a name. The removal has to be immediate,
            // or the search would keep finding the same object and never end.
            while (auto* o = engine.FindObject(n))
                engine.DestroyImmediate(o);
            p = q + 1;
        }
    }
    if (bloom >= 0) render.Post().bloomIntensity = bloom;
    auto t0 = std::chrono::steady_clock::now();
    // The step is fixed, so 90 frames are 1.5 seconds of game time however fast the machine is.
    for (int i = 0; i < frames; ++i)
        engine.Tick(1.0f / 60.0f);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // Zero frames would divide by zero, so the mean is then printed as 0. The renderer counts are
    // those of the last frame, not sums.
    std::printf("%d frames, %.2f ms per frame (%s), %d renderers, %d drawn\n", frames,
                frames ? ms / frames : 0.0, device->BackendName(), render.LastFrame().renderers,
                render.LastFrame().drawn);
    if (!device->SaveScreenshot(out)) return 1;
    std::printf("saved %s\n", out.c_str());
    return 0;
}
