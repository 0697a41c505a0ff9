/*
 * Covers the ground of level mode with a fixed number of scenery sprites that seem to go on for
 * ever. Build scatters them over one tile and loads the terrain sets, Start picks the set of the
 * current level or switches the map off, and LateUpdate moves each piece to its repeat nearest the
 * camera. Bases and sprites are matched by index.
 */
#include "ui/levels/MapScript.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "levels/LevelFactory.h"
#include "track/RoadFactory.h"
#include "ui/levels/LevelArt.h"
#include <algorithm>
#include <cmath>

namespace {
// Muted, so the ground stays under the road and does not catch the bloom.
constexpr td::Color kTint{0.5f, 0.5f, 0.6f, 0.6f};

// With a size of 10, 7 becomes -3 and 5 becomes -5, so the lower bound is included and the upper
// is not.
float Wrap(float x, float size) {
    return x - size * std::floor(x / size + 0.5f); // into -size/2 .. size/2
}
} // namespace

// Shifts the base by whole tiles until it is within half a tile of the camera. A piece jumps to
// the other side at that distance, so a view as large as a tile would show the jump.
td::Vec2 MapScript::Place(td::Vec2 base, td::Vec2 camera) {
    return {camera.x + Wrap(base.x - camera.x, kTileW), camera.y + Wrap(base.y - camera.y, kTileH)};
}

MapScript* MapScript::Build(td::Engine& e, int items) {
    td::SceneObject* root = e.CreateObject("LevelMap");
    auto* map = root->AddComponent<MapScript>();
    map->deserts = LevelArt::TerrainSet(LevelArt::Terrain::Deserts);
    map->sandTiles = LevelArt::TerrainSet(LevelArt::Terrain::SandTiles);
    map->wetlands = LevelArt::TerrainSet(LevelArt::Terrain::Wetlands);
    map->jungles = LevelArt::TerrainSet(LevelArt::Terrain::Jungles);
    map->cunzhuang = LevelArt::TerrainSet(LevelArt::Terrain::Villages);
    // Used directly for the new sprites and not kept: it is the look that stays when SetFor has no
    // set.
    const std::vector<td::SpritePtr> own = LevelArt::TerrainSet(LevelArt::Terrain::Meadows);
    // A jittered grid, so the pieces spread evenly without lining up.
    td::RandomStream rnd(0x4D415053u);
    // Rounds up, so 10 items take 3 rows, the last one partly filled.
    const int cols = 4, rows = (items + cols - 1) / cols;
    for (int i = 0; i < items; ++i) {
        const int cx = i % cols, cy = i / cols;
        // Each piece lands between 15% and 85% of its cell, and the grid is centred on zero. The
        // fixed seed gives the same layout on every build.
        const td::Vec2 base{
            (static_cast<float>(cx) + 0.15f + 0.7f * rnd.Value01()) * kTileW / cols - kTileW / 2,
            (static_cast<float>(cy) + 0.15f + 0.7f * rnd.Value01()) * kTileH / rows - kTileH / 2};
        map->bases_.push_back(base);
        td::SceneObject* o = e.CreateObject("MapItem", root);
        const float size = 0.9f + 0.6f * rnd.Value01();
        o->SetLocalScale({size, size, 1});
        o->SetRotation(360.0f * rnd.Value01());
        auto* r = o->AddComponent<td::SpriteRenderer>(own[static_cast<std::size_t>(i) % own.size()], kTint);
        r->SetSortingLayer("Background");
        r->SetSortingOrder(5);
        map->mapItems.push_back(r);
    }
    return map;
}

// Levels outside 1 to 5, and 0 for a missing factory, give null, and Start then leaves the sprites
// from Build.
const std::vector<td::SpritePtr>* MapScript::SetFor(int level) const {
    switch (level) {
    case 1:
        return &deserts;
    case 2:
        return &sandTiles;
    case 3:
        return &wetlands;
    case 4:
        return &jungles;
    case 5:
        return &cunzhuang;
    default:
        return nullptr;
    }
}

void MapScript::Start() {
    if (!RoadFactory::LevelModeOn) {
        Object().SetActive(false);
        return;
    }
    Object().SetActive(true);
    const CorvidGames::LevelFactory* f = CorvidGames::LevelFactory::Instance();
    if (const std::vector<td::SpritePtr>* set = SetFor(f ? f->currentLevel : 0)) UpdateMapSprite(*set);
}

void MapScript::UpdateMapSprite(const std::vector<td::SpritePtr>& set) {
    // An empty set would make size() - 1 below wrap round to a huge index.
    if (set.empty()) return;
    // Every sprite of the set can be drawn, the last one too.
    td::RandomStream rnd(0x4D415054u);
    for (td::SpriteRenderer* item : mapItems) {
        // With four sprites, 0.6 picks index 2. The min below catches a random value of exactly 1,
        // which would index past the end.
        const auto k = static_cast<std::size_t>(rnd.Value01() * static_cast<float>(set.size()));
        if (item) item->SetSprite(set[std::min(k, set.size() - 1)]);
    }
}

void MapScript::LateUpdate() {
    td::Camera* cam = td::Camera::Main();
    if (!cam) return;
    const td::Vec3 at = cam->Object().Position();
    for (std::size_t i = 0; i < bases_.size() && i < mapItems.size(); ++i) {
        // Computed from the stored base each frame, not from the last position, so no error builds
        // up.
        const td::Vec2 p = Place(bases_[i], at.xy());
        if (mapItems[i]) mapItems[i]->Object().SetPosition(td::Vec3{p.x, p.y, 0});
    }
}
