#include "ui/ParallaxScenery.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/Helpers.h"
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The layout is the same in every run and draws nothing from the game's random numbers, so
// seeded runs play as before.
struct Layout {
    std::uint32_t state = 0x2545F491u;
    float Next() { // 0 .. 1
        // The unsigned product wraps at 32 bits by design. The upper 24 bits fit a float exactly,
        // so the result stays below 1.
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

// Subtracts whole tiles: with size 19, 12 becomes -7, and the upper edge 9.5 becomes -9.5.
float Wrap(float x, float size) {
    return x - size * std::floor(x / size + 0.5f); // into -size/2 .. size/2
}

} // namespace

float ParallaxScenery::Factor(float depth) {
    return td::math::Lerp(0.12f, 0.3f, td::math::Clamp01(depth));
}

// For example, base x 5 with the camera at 100 and factor 0.3 gives -25, which wraps to -6.
td::Vec2 ParallaxScenery::Offset(td::Vec2 base, td::Vec2 camera, float factor) {
    return {Wrap(base.x - camera.x * factor, kTileW), Wrap(base.y - camera.y * factor, kTileH)};
}

td::Color ParallaxScenery::ShapeColor(td::Color background, float alpha) {
    CorvidGames::ColorHSV hsv(background);
    hsv.s *= 0.85f;
    // The added 0.06 keeps shapes visible over black, and the cap holds bright backgrounds in
    // range: 0.4 becomes 0.64.
    hsv.v = std::min(1.0f, hsv.v * 1.45f + 0.06f);
    return hsv.ToColor().WithAlpha(alpha);
}

ParallaxScenery* ParallaxScenery::Build(td::Engine& e) {
    td::SceneObject* root = e.CreateObject("Scenery");
    auto* scenery = root->AddComponent<ParallaxScenery>();
    const td::SpritePtr soft = td::SpriteFactory::Instance().Get("circle_soft");
    Layout rnd;
    for (int i = 0; i < kShapes; ++i) {
        Shape& s = scenery->shapes_[static_cast<std::size_t>(i)];
        // Far shapes are large and faint, near ones smaller and clearer; every third is a long blob.
        s.depth = static_cast<float>(i % 2);
        s.base = {rnd.Range(-kTileW / 2, kTileW / 2),
                  (i + rnd.Range(0.1f, 0.9f)) * kTileH / kShapes - kTileH / 2};
        const float size = s.depth > 0 ? rnd.Range(1.8f, 3.4f) : rnd.Range(4.0f, 6.5f);
        const float stretch = i % 3 == 0 ? rnd.Range(1.5f, 2.2f) : 1.0f;
        s.alpha = s.depth > 0 ? rnd.Range(0.34f, 0.48f) : rnd.Range(0.24f, 0.34f);
        s.object = e.CreateObject("Shape", root);
        s.object->SetLocalScale(td::Vec3{size, size * stretch, 1});
        s.object->SetRotation(rnd.Range(0.0f, 180.0f));
        s.renderer = s.object->AddComponent<td::SpriteRenderer>(soft, td::Color::Clear());
        s.renderer->SetSortingLayer("Background");
        s.renderer->SetSoft(true); // blurred discs: drawn small under the rest, then stretched
        s.renderer->SetSortingOrder(static_cast<int>(s.depth));
    }
    return scenery;
}

void ParallaxScenery::LateUpdate() {
    // Placed from the camera alone, so a frame that is not drawn needs none of it; the next
    // drawn frame places and colours the shapes afresh.
    if (auto* render = Object().GetEngine().GetSystem<td::RenderSystem>();
        render && !render->DrawsThisFrame())
        return;
    td::Camera* cam = td::Camera::Main();
    if (!cam) return;
    const td::Vec3 at = cam->Object().Position();
    const td::Color background = cam->BackgroundColor();
    const bool recolour = !(background == background_);
    background_ = background;
    for (Shape& s : shapes_) {
        if (!s.object) continue;
        const td::Vec2 o = Offset(s.base, at.xy(), Factor(s.depth));
        s.object->SetPosition(td::Vec3{at.x + o.x, at.y + o.y, 0});
        if (recolour) s.renderer->SetColor(ShapeColor(background, s.alpha));
    }
}
