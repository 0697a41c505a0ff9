// Lays every catalogue picture out on one sheet and saves it as a PNG, to judge
// at a glance that the cars look distinct and their fever pictures stand out:
//   art_sheet [--out art_sheet.png]
// It also prints how long painting the catalogue pictures took.
// Each car shows its normal and its fever picture with its id, shape and key
// below; the road skins' market previews follow with their index and key.
#include "common/PlayerSettings.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "market/CarSetup.h"
#include "market/CatalogueLoader.h"
#include "market/RoadAttrs.h"
#include "scenes/GameTables.h"
#include "ui/CataloguePreviews.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// World units at 100 pixels per unit, so sprites are drawn at their painted size.
constexpr float kPpu = 100;
constexpr int kCarColumns = 11;
constexpr float kCarCellW = 1.6f, kCarCellH = 1.75f;
constexpr float kRoadCellW = 2.3f, kRoadCellH = 1.7f;
constexpr float kTitleH = 0.5f;

void AddSprite(td::Engine& e, const std::string& key, td::Vec2 at) {
    td::SceneObject* o = e.CreateObject(key);
    o->SetPosition(td::Vec3{at, 0});
    o->AddComponent<td::SpriteRenderer>(td::SpriteFactory::Instance().Get(key));
}

void AddLabel(td::Engine& e, const std::string& text, td::Vec2 at, float size, td::Color c) {
    td::SceneObject* o = e.CreateObject("Label");
    o->SetPosition(td::Vec3{at, 0});
    auto* t = o->AddComponent<td::TextRenderer>(text, size, td::FontFace::BodyBold);
    t->SetAlignment(td::HAlign::Center);
    t->SetColor(c);
}

} // namespace

int main(int argc, char** argv) {
    RegisterGameTables();
    PlayerSettings::RegisterLanguages();
    PlayerSettings::ApplyLanguage("en");
    std::string out = "art_sheet.png";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "usage: art_sheet [--out FILE]\n");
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
    // Timed apart, to see which half of the start-up painting costs what.
    auto timed = [](const CarVaryGroup& c, const CarVaryGroup& r) {
        const auto t0 = std::chrono::steady_clock::now();
        PaintCataloguePreviews(c, r);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    const double carMs = timed(cars, {}), roadMs = timed({}, roads);
    std::printf("catalogue pictures painted: cars %.1f ms, road previews %.1f ms\n", carMs, roadMs);

    const int carRows = (cars.Count() + kCarColumns - 1) / kCarColumns;
    const int roadColumns = roads.Count() > 0 ? roads.Count() : 1;
    const float worldW = std::max(kCarColumns * kCarCellW, roadColumns * kRoadCellW) + 0.4f;
    const float worldH = kTitleH + carRows * kCarCellH + kTitleH + kRoadCellH + 0.2f;
    auto device =
        td::HeadlessDevice::Create(static_cast<int>(worldW * kPpu), static_cast<int>(worldH * kPpu));
    if (!device) return 1;
    device->SetAspect(0); // the sheet fills the whole picture, not the game's 9:16 view

    td::Engine engine;
    td::RenderSystem render(&engine, device.get());
    td::SceneObject* camObj = engine.CreateObject("Camera");
    // The sheet's top-left corner is the world origin; rows go down.
    camObj->SetPosition(td::Vec3{worldW * 0.5f, -worldH * 0.5f, -10});
    auto* cam = camObj->AddComponent<td::Camera>();
    cam->SetOrthographicSize(worldH * 0.5f);
    cam->SetBackgroundColor(td::Color::Hex(0x4A505E));

    const td::Color label{0.92f, 0.93f, 0.95f, 1}, heading{1, 0.85f, 0.4f, 1};
    AddLabel(engine, "Cars: normal | fever", {worldW * 0.5f, -kTitleH * 0.5f}, 0.26f, heading);
    for (int i = 0; i < cars.Count(); ++i) {
        auto* car = dynamic_cast<const CarSetup*>(cars[i].get());
        if (!car) continue;
        const float x = 0.2f + (i % kCarColumns + 0.5f) * kCarCellW;
        const float top = -kTitleH - static_cast<float>(i / kCarColumns) * kCarCellH;
        AddSprite(engine, car->Image, {x - 0.36f, top - 0.62f});
        AddSprite(engine, car->PerfectImage, {x + 0.36f, top - 0.62f});
        AddLabel(engine, std::to_string(car->Id) + " " + car->Look.Shape, {x, top - 1.32f}, 0.14f, label);
        AddLabel(engine, car->Key, {x, top - 1.52f}, 0.14f, label);
    }
    const float roadsTop = -kTitleH - carRows * kCarCellH;
    AddLabel(engine, "Road skins", {worldW * 0.5f, roadsTop - kTitleH * 0.5f}, 0.26f, heading);
    for (int i = 0; i < roads.Count(); ++i) {
        auto* road = dynamic_cast<const RoadAttrs*>(roads[i].get());
        if (!road) continue;
        const float x = 0.2f + (i + 0.5f) * kRoadCellW, top = roadsTop - kTitleH;
        AddSprite(engine, road->Image, {x, top - 0.62f});
        AddLabel(engine, std::to_string(i) + " " + road->Key, {x, top - 1.38f}, 0.14f, label);
    }

    engine.Tick(1.0f / 60.0f);
    if (!device->SaveScreenshot(out)) return 1;
    std::printf("saved %s: %d cars, %d road skins\n", out.c_str(), cars.Count(), roads.Count());
    return 0;
}
