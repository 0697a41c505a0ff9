#pragma once
// Art painted by code and cached by key, so the repository holds no image
// files. Most sprites are white so that a renderer's colour tints them. The
// engine's standard keys are below; a game registers its own named sprites at
// start-up, which then count as standard ones.
//
// Standard keys (size in pixels; world size at its pixels per unit):
//   white          8x8 solid, 1 unit          circle       disc, 1 unit
//   circle_soft    disc with a soft edge       ring / ring_thin  rings, 1 unit
//   arc            quarter ring, round caps    glow         radial light, 1 unit
//   particle       soft dot with a core        spark        four-point twinkle
//   rounded_rect   sliced, radius 0.2          pill         sliced capsule
//   panel          sliced, soft top-down shade panel_shadow sliced soft shadow of a panel
//   button         sliced pill with a darker lip below
//   shadow_round   soft round drop shadow      shadow_box   sliced soft box shadow
//   vignette       sliced, dark edges and corners around an empty centre: size it to the view
//   gradient_v     white at the top to clear at the bottom
//   bg_pattern     4x4 faint dots, 4 units, tile it   trail   soft cross-section for trails
//   icon_star icon_lock icon_play icon_gear icon_arrow icon_check icon_close   1 unit icons
// Sliced sprites are at 100 pixels per unit; a UI that works in screen pixels
// copies the sprite and sets pixelsPerUnit to its own scale.
#include "engine/render/Painter.h"
#include "engine/render/Sprite.h"
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace td {

struct SpriteLayout {
    int w = 64, h = 64;
    float pixelsPerUnit = 100;
    Vec2 pivot{0.5f, 0.5f};
    float border[4] = {0, 0, 0, 0}; // left, bottom, right, top pixels
    Color bleed = Color::White();
    bool hollow = false; // sliced: nothing in the centre, so it is not drawn
};

class SpriteFactory {
public:
    static SpriteFactory& Instance();

    // The sprite of a key: cached, painted on first use for a standard key, or null
    // (logged once) for an unknown one.
    SpritePtr Get(std::string_view key);
    bool Has(std::string_view key) const { return cache_.find(key) != cache_.end(); }

    // The sprite under key, painting it with paint(Painter&) the first time.
    template <class F> SpritePtr GetOrPaint(std::string_view key, const SpriteLayout& layout, F&& paint) {
        auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        Painter p(layout.w, layout.h, layout.bleed);
        paint(p);
        return Add(key, p.ToImage(), layout);
    }
    // The sprite under key, painted with a kept copy of paint(Painter&) when it is first drawn or
    // read: a screen that lists many pictures costs nothing until it shows them.
    template <class F> SpritePtr PaintLater(std::string_view key, const SpriteLayout& layout, F paint) {
        auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        return AddPainted(
            key,
            [w = layout.w, h = layout.h, bleed = layout.bleed, paint = std::move(paint)] {
                Painter p(w, h, bleed);
                paint(p);
                return p.ToImage();
            },
            layout);
    }
    // Caches a finished picture under key (replacing an earlier one).
    SpritePtr Add(std::string_view key, Image image, const SpriteLayout& layout);
    // A sprite whose picture (layout.w by layout.h pixels) is painted on first use.
    SpritePtr AddPainted(std::string_view key, Texture::Painter painter, const SpriteLayout& layout);

    // Paints every standard sprite not yet cached; answers the milliseconds it took.
    double BuildStartupSet();
    static int StandardCount();
    static std::string_view StandardKey(int i);
    // Adds a named sprite painted by paint (a plain function) on first use; false (logged) when
    // the key is empty or already a standard key.
    static bool Register(std::string_view key, const SpriteLayout& layout, void (*paint)(Painter&));

    void Clear();
    std::size_t Count() const { return cache_.size(); }

private:
    SpritePtr AddTexture(std::string_view key, TexturePtr tex, const SpriteLayout& layout);
    std::map<std::string, SpritePtr, std::less<>> cache_;
    std::set<std::string, std::less<>> reported_;
};

} // namespace td
