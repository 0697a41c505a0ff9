/*
 * Paints the toolkit's white pictures in code and hands each out as a sprite built on the first
 * call and kept in a function-local static, so the returned references stay valid afterwards. The
 * rounded shapes share one coverage routine, while the ring and the gradient compute their own
 * alpha. Only alpha varies between pixels, which leaves the colour to whoever draws the sprite.
 */
#include "engine/ui/UiArt.h"
#include "engine/render/Image.h"
#include <cmath>

namespace td {

namespace {

// Coverage of a pixel by a rounded square of half-size h and corner radius r centred at c, anti-aliased.
float RoundedCoverage(float px, float py, float cx, float cy, float h, float r) {
    // Signed distance to the outline, negative inside: the first term is the distance outside the
    // inner square of half-size h - r, the second the depth within it. A pixel centred on the edge
    // gets 0.5.
    const float qx = std::fabs(px - cx) - (h - r);
    const float qy = std::fabs(py - cy) - (h - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    const float dist = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
    return math::Clamp01(0.5f - dist);
}

Image RoundedImage(int size, float radius, float inset) {
    Image img(size, size, 0);
    const float c = size / 2.0f, h = size / 2.0f - inset;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float a = RoundedCoverage(x + 0.5f, y + 0.5f, c, c, h, radius);
            img.SetColor(x, y, Color{1, 1, 1, a});
        }
    return img;
}

// The panel is 130 pixels with 64-pixel borders, so 2 pixels remain to stretch; the shadow is 202
// with 100-pixel borders, also leaving 2.
SpritePtr Sliced(Image img, float border) {
    auto tex = Texture::FromImage(std::move(img));
    return Sprite::MakeSliced(tex, 100, border, border, border, border);
}

} // namespace

const SpritePtr& UiArt::RoundedPanel() {
    // A one-pixel centre between the corners so the slices stretch cleanly.
    static SpritePtr s = Sliced(RoundedImage(kPanelRadius * 2 + 2, kPanelRadius, 0), kPanelRadius);
    return s;
}

const SpritePtr& UiArt::Shadow() {
    static SpritePtr s = [] {
        const int spread = kShadowSpread;
        const int size = spread * 5 + 2;
        Image img = RoundedImage(size, spread * 1.5f, static_cast<float>(spread));
        // Alpha only: blur the coverage, keep white.
        img.BoxBlur(spread / 3, 3);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                Color c = img.GetColor(x, y);
                img.SetColor(x, y, Color{1, 1, 1, c.a});
            }
        return Sliced(std::move(img), spread * 2.5f);
    }();
    return s;
}

const SpritePtr& UiArt::Disc() {
    // With a radius of half the size the straight sides vanish and the square becomes a circle.
    static SpritePtr s = Sprite::Make(Texture::FromImage(RoundedImage(128, 64, 0)));
    return s;
}

const SpritePtr& UiArt::Ring() {
    static SpritePtr s = [] {
        const int n = 160;
        Image img(n, n, 0);
        // The outer radius stops a pixel short of the texture's edge, leaving room for the
        // anti-aliased rim: 79 outside, 59.25 inside.
        const float c = n / 2.0f, outer = n / 2.0f - 1, inner = outer * 0.75f;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float d = std::sqrt((x + 0.5f - c) * (x + 0.5f - c) + (y + 0.5f - c) * (y + 0.5f - c));
                const float a = math::Clamp01(outer - d + 0.5f) * math::Clamp01(d - inner + 0.5f);
                img.SetColor(x, y, Color{1, 1, 1, a});
            }
        return Sprite::Make(Texture::FromImage(std::move(img)));
    }();
    return s;
}

const SpritePtr& UiArt::FadeDown() {
    static SpritePtr s = [] {
        Image img(4, 64, 0);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 4; ++x)
                img.SetColor(x, y, Color{1, 1, 1, 1 - y / 63.0f});
        return Sprite::Make(Texture::FromImage(std::move(img)));
    }();
    return s;
}

} // namespace td
