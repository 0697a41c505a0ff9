/*
 * Hands out sprites by key, painting the standard shapes in code instead of loading image files.
 * Get looks in the cache first, then in the built-in table, then among the sprites registered by
 * the game; anything added directly goes straight into the cache and so takes precedence over a
 * standard sprite of the same key. Most shapes are painted white because the draw colour is
 * multiplied with the texture, which lets one image serve every tint.
 */
#include "engine/render/SpriteFactory.h"
#include "engine/core/Log.h"
#include <chrono>
#include <cmath>
#include <vector>

namespace td {

namespace {

using PaintFn = void (*)(Painter&);

// One row of the built-in table: the key to ask for, the image size and slicing, and the function
// that paints it.
struct Standard {
    const char* key;
    SpriteLayout layout;
    PaintFn paint;
};

constexpr Color kWhite = Color::White();
// Opaque here; the painters that use it lower the alpha themselves.
constexpr Color kShadow = Color{0.02f, 0.02f, 0.06f, 1};

// Borders come in the order left, bottom, right, top, the same as in Sprite. Size over density
// gives the world size: 128 pixels at 128 per unit make a sprite one unit wide.
SpriteLayout LayoutOf(int w, int h, float ppu, float l = 0, float b = 0, float r = 0, float t = 0) {
    SpriteLayout s;
    s.w = w;
    s.h = h;
    s.pixelsPerUnit = ppu;
    s.border[0] = l;
    s.border[1] = b;
    s.border[2] = r;
    s.border[3] = t;
    return s;
}

// Like Hollow, this changes a copy and returns it, so the calls can be nested inside a table row.
SpriteLayout Tinted(SpriteLayout s, Color bleed) {
    s.bleed = bleed;
    return s;
}

SpriteLayout Hollow(SpriteLayout s) {
    s.hollow = true;
    return s;
}

// ---- shapes ----
void PaintWhite(Painter& p) {
    // Larger than the 8-pixel image on purpose: the shape's edges fall outside and every pixel is
    // fully covered.
    p.Fill(Shape::RoundRect(p.Centre(), {16, 16}, 0), kWhite);
}
void PaintCircle(Painter& p) {
    p.Fill(Shape::Circle(p.Centre(), p.Width() * 0.5f - 2), kWhite);
}
void PaintCircleSoft(Painter& p) {
    // Radius and softness add up to 0.47 of the width, a little under the half at which the image
    // ends.
    p.Shadow(Shape::Circle(p.Centre(), p.Width() * 0.36f), p.Width() * 0.11f, {}, kWhite);
}
void PaintRing(Painter& p) {
    p.Fill(Shape::Ring(p.Centre(), p.Width() * 0.5f - 8, 11), kWhite);
}
void PaintRingThin(Painter& p) {
    p.Fill(Shape::Ring(p.Centre(), p.Width() * 0.5f - 5, 5), kWhite);
}
void PaintArc(Painter& p) {
    p.Fill(Shape::Arc(p.Centre(), p.Width() * 0.5f - 10, 12, 0, 90), kWhite);
}
void PaintGlow(Painter& p) {
    p.Glow(Shape::Circle(p.Centre(), 1), p.Width() * 0.3f, kWhite);
}
void PaintParticle(Painter& p) {
    p.Glow(Shape::Circle(p.Centre(), p.Width() * 0.12f), p.Width() * 0.22f, kWhite);
}
void PaintSpark(Painter& p) {
    Vec2 c = p.Centre();
    p.Glow(Shape::Circle(c, 2), p.Width() * 0.14f, kWhite.WithAlpha(0.6f));
    p.Fill(Shape::Star(c, p.Width() * 0.47f, p.Width() * 0.07f, 4, 1), kWhite);
}
void PaintRoundedRect(Painter& p) {
    // On the 64-pixel image this leaves 1 pixel around. The corner ends 1 + 20 = 21 pixels in,
    // inside the 24-pixel border, so stretching the middle does not distort it. Keep that relation
    // when changing either number.
    p.Fill(Shape::RoundRect(p.Centre(), {62, 62}, 20), kWhite);
}
void PaintPill(Painter& p) {
    // The radius is half the height, which makes the ends full half circles. Sideways they take 1
    // + 31 pixels, exactly the 32-pixel border.
    p.Fill(Shape::RoundRect(p.Centre(), {126, 62}, 31), kWhite);
}
void PaintPanel(Painter& p) {
    Vec2 c = p.Centre();
    p.Fill(Shape::RoundRect(c, {94, 94}, 30),
           Paint::Linear({0, 0}, kWhite, {0, 96}, Color{0.9f, 0.91f, 0.95f}));
}
void PaintPanelShadow(Painter& p) {
    // The box leaves (128 - 72) / 2 = 28 pixels on each side, room for the softness of 18 plus the
    // downward shift of 6.
    p.Shadow(Shape::RoundRect(p.Centre(), {72, 72}, 30), 18, {0, 6}, kShadow.WithAlpha(0.55f));
}
void PaintButton(Painter& p) {
    Vec2 c = p.Centre();
    // A darker lip under the face gives the flat button its press depth.
    p.Fill(Shape::RoundRect(c + Vec2{0, 4}, {124, 56}, 28), Color{0.68f, 0.7f, 0.76f});
    // Painted second so that it covers the lip. On the 64-pixel image the lip spans y 8 to 64 and
    // the face 1 to 57, so 7 pixels of lip stay visible at the bottom.
    p.Fill(Shape::RoundRect(c - Vec2{0, 3}, {124, 56}, 28),
           Paint::Linear({0, 0}, kWhite, {0, 64}, Color{0.93f, 0.94f, 0.97f}));
}
void PaintShadowRound(Painter& p) {
    p.Shadow(Shape::Circle(p.Centre(), p.Width() * 0.3f), p.Width() * 0.17f, {}, kShadow.WithAlpha(0.7f));
}
void PaintShadowBox(Painter& p) {
    // The box starts 26 pixels in and its corners end at 26 + 14 = 40, within the 44-pixel border.
    p.Shadow(Shape::RoundRect(p.Centre(), {44, 44}, 14), 20, {}, kShadow.WithAlpha(0.6f));
}
void PaintVignette(Painter& p) {
    Vec2 c = p.Centre();
    // Oversized by 2 pixels on each side, so the edges of the shape itself stay out of the image.
    p.Fill(Shape::RoundRect(c, {static_cast<float>(p.Width()) + 4, static_cast<float>(p.Height()) + 4}, 0),
           kShadow.WithAlpha(0.8f));
    // Clear in the middle (the sliced centre stays empty), darkening towards the rim.
    p.Erase(Shape::Circle(c, 44), 52);
}
void PaintGradientV(Painter& p) {
    Vec2 c = p.Centre();
    // Only the alpha fades from top to bottom; the colour stays white, so a tint keeps its hue
    // along the whole gradient.
    p.Fill(Shape::RoundRect(c, {static_cast<float>(p.Width()) + 2, static_cast<float>(p.Height()) + 2}, 0),
           Paint::Linear({0, 0}, kWhite, {0, static_cast<float>(p.Height())}, kWhite.WithAlpha(0)));
}
// Dots sit at 24, 72, 120 and 168 of 192 pixels. The half step of 24 at both ends adds up to a
// full 48 across a seam, so repeated tiles show an even grid.
void PaintBgPattern(Painter& p) {
    // Few large tiles draw far faster than many small ones.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            p.Fill(Shape::Circle({24.0f + 48 * i, 24.0f + 48 * j}, 3.2f), kWhite);
}
void PaintTrail(Painter& p) {
    float w = static_cast<float>(p.Width()), h = static_cast<float>(p.Height());
    // Across the ribbon (the texture's height): a bright core and soft edges.
    p.Glow(Shape::Segment({-4, h * 0.5f}, {w + 4, h * 0.5f}, h * 0.14f), h * 0.28f, kWhite.WithAlpha(0.75f));
    p.Fill(Shape::Segment({-4, h * 0.5f}, {w + 4, h * 0.5f}, h * 0.16f), kWhite);
}
// ---- icons, 128 px, drawn white ----
void PaintStar(Painter& p) {
    p.Fill(Shape::Star(p.Centre() + Vec2{0, 4}, 60, 27, 5, 7), kWhite);
}
void PaintLock(Painter& p) {
    Vec2 c = p.Centre();
    // The legs below start at the arc's ends, 25 to each side, and their radius of 6.5 is half the
    // arc's thickness of 13, so the pieces join without a step.
    p.Fill(Shape::Arc(c + Vec2{0, -12}, 25, 13, 0, 180), kWhite);
    p.Fill(Shape::Segment(c + Vec2{-25, -12}, c + Vec2{-25, 8}, 6.5f), kWhite);
    p.Fill(Shape::Segment(c + Vec2{25, -12}, c + Vec2{25, 8}, 6.5f), kWhite);
    // Spans y -10 to 54 around the centre and so overlaps the legs, which reach down to 8.
    p.Fill(Shape::RoundRect(c + Vec2{0, 22}, {84, 64}, 14), kWhite);
    // The keyhole is cut after the body is filled; the other way round the body would cover it.
    p.Erase(Shape::Circle(c + Vec2{0, 16}, 9));
    p.Erase(Shape::Segment(c + Vec2{0, 16}, c + Vec2{0, 36}, 4.5f));
}
void PaintPlay(Painter& p) {
    Vec2 c = p.Centre();
    p.Fill(Shape::Triangle(c + Vec2{-26, -40}, c + Vec2{-26, 40}, c + Vec2{42, 0}, 8), kWhite);
}
void PaintGear(Painter& p) {
    Vec2 c = p.Centre();
    for (int i = 0; i < 8; ++i) {
        float a = static_cast<float>(i) * 45.0f;
        // One tooth every 45 degrees, centred 46 pixels out and reaching from about 34 to 58. The
        // disc of radius 44 then covers the inner ends, and the hole is erased last.
        Vec2 d{std::cos(a * kDeg2Rad), std::sin(a * kDeg2Rad)};
        p.Fill(Shape::RoundRect(c + d * 46, {24, 22}, 5, a), kWhite);
    }
    p.Fill(Shape::Circle(c, 44), kWhite);
    p.Erase(Shape::Circle(c, 17));
}
void PaintArrow(Painter& p) {
    Vec2 c = p.Centre();
    // The points walk once round the outline: the shaft is 22 pixels high and the head widens to
    // 72 before closing in the tip.
    const Vec2 pts[7] = {c + Vec2{-44, -11}, c + Vec2{6, -11}, c + Vec2{6, -36}, c + Vec2{46, 0},
                         c + Vec2{6, 36},    c + Vec2{6, 11},  c + Vec2{-44, 11}};
    p.Fill(Shape::Polygon(pts, 7, 4), kWhite);
}
void PaintCheck(Painter& p) {
    Vec2 c = p.Centre();
    // Both strokes meet at (-12, 26), so the corner is closed.
    p.Fill(Shape::Segment(c + Vec2{-36, 2}, c + Vec2{-12, 26}, 10), kWhite);
    p.Fill(Shape::Segment(c + Vec2{-12, 26}, c + Vec2{38, -26}, 10), kWhite);
}
void PaintClose(Painter& p) {
    Vec2 c = p.Centre();
    p.Fill(Shape::Segment(c + Vec2{-32, -32}, c + Vec2{32, 32}, 10), kWhite);
    p.Fill(Shape::Segment(c + Vec2{-32, 32}, c + Vec2{32, -32}, 10), kWhite);
}

// clang-format off
// Built on first use, so sprites can be looked up and registered during static start-up.
constexpr int kStandardCount = 27;
// Returns a reference to the array itself, so its length stays part of the type and range-for
// works on it.
const Standard (&StandardTable())[kStandardCount] {
    static const Standard kStandard[] = {
    {"white",        LayoutOf(8, 8, 8), PaintWhite},
    {"circle",       LayoutOf(128, 128, 128), PaintCircle},
    {"circle_soft",  LayoutOf(128, 128, 128), PaintCircleSoft},
    {"ring",         LayoutOf(128, 128, 128), PaintRing},
    {"ring_thin",    LayoutOf(128, 128, 128), PaintRingThin},
    {"arc",          LayoutOf(128, 128, 128), PaintArc},
    {"glow",         LayoutOf(128, 128, 128), PaintGlow},
    {"particle",     LayoutOf(64, 64, 64), PaintParticle},
    {"spark",        LayoutOf(64, 64, 64), PaintSpark},
    {"rounded_rect", LayoutOf(64, 64, 100, 24, 24, 24, 24), PaintRoundedRect},
    {"pill",         LayoutOf(128, 64, 100, 32, 31, 32, 31), PaintPill},
    {"panel",        LayoutOf(96, 96, 100, 36, 36, 36, 36), PaintPanel},
    {"panel_shadow", Hollow(LayoutOf(128, 128, 100, 58, 58, 58, 58)), PaintPanelShadow},
    {"button",       LayoutOf(128, 64, 100, 32, 30, 32, 30), PaintButton},
    {"shadow_round", LayoutOf(128, 128, 128), PaintShadowRound},
    {"shadow_box",   LayoutOf(96, 96, 100, 44, 44, 44, 44), PaintShadowBox},
    {"vignette",     Hollow(Tinted(LayoutOf(128, 128, 20, 56, 56, 56, 56), kShadow)), PaintVignette},
    {"gradient_v",   LayoutOf(4, 128, 128), PaintGradientV},
    {"bg_pattern",   LayoutOf(192, 192, 48), PaintBgPattern},
    {"trail",        LayoutOf(8, 64, 64), PaintTrail},
    {"icon_star",    LayoutOf(128, 128, 128), PaintStar},
    {"icon_lock",    LayoutOf(128, 128, 128), PaintLock},
    {"icon_play",    LayoutOf(128, 128, 128), PaintPlay},
    {"icon_gear",    LayoutOf(128, 128, 128), PaintGear},
    {"icon_arrow",   LayoutOf(128, 128, 128), PaintArrow},
    {"icon_check",   LayoutOf(128, 128, 128), PaintCheck},
    {"icon_close",   LayoutOf(128, 128, 128), PaintClose},
};
    // Adding or removing a row without changing kStandardCount stops the build here. StandardKey
    // depends on the two agreeing.
    static_assert(static_cast<int>(sizeof(kStandard) / sizeof(kStandard[0])) == kStandardCount);
    return kStandard;
}
// clang-format on

// Sprites the game registers at start-up; they count as standard ones.
struct Registered {
    // Owns its text, unlike the built-in rows, because the caller's view may not outlive the call
    // to Register.
    std::string key;
    SpriteLayout layout;
    PaintFn paint;
};
std::vector<Registered>& RegisteredSprites() {
    static std::vector<Registered> r;
    return r;
}

// The result of a lookup; a null paint means the key is unknown. The key and layout point into the
// tables, so use them before another sprite is registered, which may move the entries.
struct Found {
    std::string_view key;
    const SpriteLayout* layout = nullptr;
    PaintFn paint = nullptr;
};

Found FindStandard(std::string_view key) {
    for (const Standard& s : StandardTable())
        if (key == s.key) return {s.key, &s.layout, s.paint};
    for (const Registered& r : RegisteredSprites())
        if (key == r.key) return {r.key, &r.layout, r.paint};
    return {};
}

} // namespace

SpriteFactory& SpriteFactory::Instance() {
    static SpriteFactory f;
    return f;
}

int SpriteFactory::StandardCount() {
    return kStandardCount + static_cast<int>(RegisteredSprites().size());
}

std::string_view SpriteFactory::StandardKey(int i) {
    if (i >= 0 && i < kStandardCount) return StandardTable()[i].key;
    const auto& r = RegisteredSprites();
    // Registered sprites are numbered after the built-in ones: with 27 built in, index 27 is the
    // first registered. An index out of range gives an empty view.
    const int j = i - kStandardCount;
    return j >= 0 && j < static_cast<int>(r.size()) ? std::string_view(r[static_cast<std::size_t>(j)].key)
                                                    : std::string_view{};
}

bool SpriteFactory::Register(std::string_view key, const SpriteLayout& layout, void (*paint)(Painter&)) {
    // Refusing taken keys keeps every key unique across both tables, so the search order in
    // FindStandard cannot matter. The cache is not consulted.
    if (key.empty() || !paint || FindStandard(key).paint) {
        Log::Error("render: the sprite \"" + std::string(key) + "\" cannot be registered (empty or taken)");
        return false;
    }
    RegisteredSprites().push_back({std::string(key), layout, paint});
    return true;
}

SpritePtr SpriteFactory::Get(std::string_view key) {
    // Comes first, so repeated requests share one sprite and an added sprite hides a standard one
    // of the same key.
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    // A standard sprite is painted when it is first drawn or read; a frame that draws nothing
    // (headless play) never pays for it.
    if (Found s = FindStandard(key); s.paint) return PaintLater(key, *s.layout, s.paint);
    // The insert succeeds only the first time, so a missing key asked for every frame logs a
    // single error.
    if (reported_.insert(std::string(key)).second)
        Log::Error("render: no sprite \"" + std::string(key) + "\" in the sprite factory");
    return nullptr;
}

SpritePtr SpriteFactory::Add(std::string_view key, Image image, const SpriteLayout& layout) {
    return AddTexture(key, Texture::FromImage(std::move(image), key), layout);
}

SpritePtr SpriteFactory::AddPainted(std::string_view key, Texture::Painter painter,
                                    const SpriteLayout& layout) {
    return AddTexture(key, Texture::Painted(layout.w, layout.h, std::move(painter), key), layout);
}

SpritePtr SpriteFactory::AddTexture(std::string_view key, TexturePtr tex, const SpriteLayout& layout) {
    auto sprite = std::make_shared<Sprite>();
    // Reads the size at once, so the texture must not be null, and must do so before the move
    // below.
    sprite->rect = {0, 0, static_cast<float>(tex->Width()), static_cast<float>(tex->Height())};
    sprite->texture = std::move(tex);
    sprite->pixelsPerUnit = layout.pixelsPerUnit > 0 ? layout.pixelsPerUnit : 100;
    sprite->pivot = layout.pivot;
    for (int i = 0; i < 4; ++i)
        sprite->border[i] = layout.border[i];
    sprite->hollow = layout.hollow;
    SpritePtr out = sprite;
    // Replaces any earlier sprite under the key; those who already hold the old one keep it alive
    // and go on drawing it.
    cache_.insert_or_assign(std::string(key), out);
    return out;
}

// Walks both tables, skips the sprites already present and returns the elapsed time in
// milliseconds.
double SpriteFactory::BuildStartupSet() {
    auto t0 = std::chrono::steady_clock::now();
    for (const Standard& s : StandardTable())
        if (!Has(s.key)) GetOrPaint(s.key, s.layout, s.paint);
    for (const Registered& r : RegisteredSprites())
        if (!Has(r.key)) GetOrPaint(r.key, r.layout, r.paint);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void SpriteFactory::Clear() {
    // Sprites still held elsewhere survive through their shared pointers. Standard and registered
    // ones can be made again on the next Get, while those put in with the Add methods have to be
    // added anew.
    cache_.clear();
    // Forgotten as well, so a key that is still missing is reported once more.
    reported_.clear();
}

} // namespace td
