// Paints the desktop icon from the game's own art: the first car swinging on
// its rope round a pin, on the road's dark tile. The package build runs it.
//   paint_icon [--out tetherdrift.png] [--size 256] [--assets DIR]
#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/SpriteRenderer.h"
#include "market/CarSetup.h"
#include "market/CatalogueLoader.h"
#include "scenes/GameTables.h"
#include "ui/CataloguePreviews.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Builds a small fixed scene in an offscreen square picture and saves it as one PNG. The main
// function reads the options, loads the catalogue to learn the first car's picture name and paints
// the catalogue previews before the scene is put together. Add turns a sprite key, a place and a
// box into one scene object, and is called for the tile, road, rope, glow, pin and car in that
// order. One engine tick then draws the frame that the screenshot takes from the device. Bad
// options end with 2, a missing car, device or unwritten file with 1.
td::SpriteRenderer* Add(td::Engine& e, const std::string& key, td::Vec2 at, td::Vec2 size, td::Color c,
                        float degrees = 0) {
    td::SceneObject* o = e.CreateObject(key);
    o->SetPosition(td::Vec3{at, 0});
    o->SetRotation(degrees);
    td::SpritePtr sprite = td::SpriteFactory::Instance().Get(key);
    auto* r = o->AddComponent<td::SpriteRenderer>(sprite, c);
    // A sprite with a border is sliced: its corners keep their shape while the middle stretches to
    // the size, so the object's scale stays untouched.
    if (sprite && sprite->border[0] > 0) {
        r->SetDrawMode(td::DrawMode::Sliced);
        r->SetSize(size);
    } else if (sprite) {
        // Keep the picture's proportions: fit it inside the box.
        const td::Vec2 own = sprite->Size();
        const float sx = size.x / own.x, sy = size.y / own.y;
        // The rope uses the plain "white" sprite and must stretch unevenly into a long thin strip.
        // The smaller scale on both axes would shrink it to a dot as wide as the rope is thick.
        const bool keep = key != "white";
        o->SetLocalScale(td::Vec3{keep ? std::min(sx, sy) : sx, keep ? std::min(sx, sy) : sy, 1});
    }
    return r;
}

} // namespace

int main(int argc, char** argv) {
    RegisterGameTables();
    std::string out = "tetherdrift.png";
    int size = 256;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--assets" && i + 1 < argc) {
            td::SetAssetsDirOverride(argv[++i]);
        } else if (a == "--size" && i + 1 < argc) {
            size = std::atoi(argv[++i]);
            // Zero doubles as the error mark, so an out-of-range size, a word that atoi reads as 0
            // and an unknown option all reach the usage text below.
            if (size < 16 || size > 1024) size = 0;
        } else {
            size = 0;
        }
        if (size == 0) {
            std::fprintf(stderr, "usage: paint_icon [--out FILE] [--size 16..1024] [--assets DIR]\n");
            return 2;
        }
    }
    CarVaryGroup cars, roads;
    std::vector<std::string> errors;
    if (!CatalogueLoader::Load(cars, roads, errors)) {
        for (const std::string& m : errors)
            std::fprintf(stderr, "%s\n", m.c_str());
        return CatalogueLoader::BadDataExitCode;
    }
    // The cast gives null when the first entry is not a CarSetup, which is then treated like an
    // empty catalogue. The pointer borrows from the group, so cars must outlive its use.
    const CarSetup* car = cars.Count() > 0 ? dynamic_cast<const CarSetup*>(cars[0].get()) : nullptr;
    if (!car) {
        std::fprintf(stderr, "paint_icon: the catalogue has no car\n");
        return 1;
    }
    // Must come before the scene is built, because Add looks up the car's picture by name at the
    // moment it is called.
    PaintCataloguePreviews(cars, {});

    auto device = td::HeadlessDevice::Create(size, size);
    if (!device) return 1;
    device->SetAspect(0);
    td::Engine engine;
    td::RenderSystem render(&engine, device.get());
    // The icon is two world units across, centred on the origin.
    td::SceneObject* camObj = engine.CreateObject("Camera");
    camObj->SetPosition(td::Vec3{0, 0, -10});
    auto* cam = camObj->AddComponent<td::Camera>();
    // The size is half the view's height, so y runs from -1 to 1 and the 1.92 tile leaves a margin
    // of 0.04 on each side.
    cam->SetOrthographicSize(1);
    cam->SetBackgroundColor(td::Color{0, 0, 0, 0});

    const td::Color tile = td::Color::Hex(0x2B3040), road = td::Color::Hex(0x4A505E);
    const td::Color rope{1.0f, 0.85f, 0.4f, 1}, pin{0.95f, 0.96f, 0.98f, 1};
    Add(engine, "rounded_rect", {0, 0}, {1.92f, 1.92f}, tile);
    Add(engine, "ring", {-0.2f, 0.2f}, {1.5f, 1.5f}, road);
    const td::Vec2 pinAt{-0.2f, 0.2f}, carAt{0.32f, -0.3f};
    const td::Vec2 d{carAt.x - pinAt.x, carAt.y - pinAt.y};
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // From pin to car is (0.52, -0.5), which gives a length of about 0.72 and an angle of about
    // -43.9 degrees. The rope and the car share this angle.
    const float deg = std::atan2(d.y, d.x) * 57.29578f;
    // Placed at the midpoint, (0.06, -0.05), so that the turned strip reaches from the pin to the
    // car.
    Add(engine, "white", {(pinAt.x + carAt.x) * 0.5f, (pinAt.y + carAt.y) * 0.5f}, {len, 0.05f}, rope, deg);
    Add(engine, "glow", pinAt, {0.7f, 0.7f}, td::Color{1.0f, 0.85f, 0.4f, 0.5f});
    Add(engine, "pin", pinAt, {0.34f, 0.34f}, pin);
    // Nose across the rope, as it swings.
    Add(engine, car->Image, carAt, {0.46f, 0.8f}, td::Color::White(), deg);

    engine.Tick(1.0f / 60.0f);
    if (!device->SaveScreenshot(out)) {
        std::fprintf(stderr, "paint_icon: could not write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
