#include "track/TrackArt.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFactory.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr float kPpu = TrackArt::kPixelsPerUnit;
constexpr float kHalfWidth = 1.5f;
constexpr float kEdgeLine = 0.13f;  // width of the light edge lines
constexpr float kEdgeInset = 0.07f; // gap between the road's border and its edge line
// Each piece's picture ends exactly where the piece does: neighbours abut, and the drawing puts
// both of a joint's edges on the same whole pixel. (Pictures that overlapped drew the overlap
// twice, and while the fever look fades in or out, half transparent, that showed as a light line
// across the road at every joint.)
constexpr float kJoinOverlap = 0.0f;

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Smoothstep from 0 at e0 to 1 at e1. The edges may be given in falling order, which reverses the
// ramp: Smooth(1.8, 1.5, x) is 1 at x = 1.5 and 0 at 1.8. They must differ, as their difference is
// the divisor.
float Smooth(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

td::Color Mix(td::Color a, td::Color b, float t) {
    return td::Color::Lerp(a, b, Clamp01(t));
}

// A picture over a world rectangle; pixels are addressed by their centres' world coordinates.
struct Canvas {
    td::Image img;
    float x0, y0; // world coordinates of the bottom-left corner
    Canvas(float worldW, float worldH, float left, float bottom)
        : img(std::max(1, static_cast<int>(std::lround(worldW * kPpu))),
              std::max(1, static_cast<int>(std::lround(worldH * kPpu))), 0),
          x0(left), y0(bottom) {}
    int W() const { return img.Width(); }
    int H() const { return img.Height(); }
    // Row 0 is the top of the image while world y grows upwards, hence H() - j. The extra half
    // pixel moves from the pixel's corner to its centre.
    td::Vec2 At(int i, int j) const { return {x0 + (i + 0.5f) / kPpu, y0 + (H() - j - 0.5f) / kPpu}; }
    // Source-over with straight alpha.
    void Blend(int i, int j, td::Color c) {
        if (c.a <= 0) return;
        td::Color d = img.GetColor(i, j);
        // Half-opaque paint on a half-opaque pixel gives 0.5 + 0.5 * 0.5 = 0.75. The colours are
        // weighted by their share of that sum and divided by it, so a clear pixel underneath
        // doesn't darken the result.
        const float a = c.a + d.a * (1 - c.a);
        if (a <= 0) return;
        td::Color o{(c.r * c.a + d.r * d.a * (1 - c.a)) / a, (c.g * c.a + d.g * d.a * (1 - c.a)) / a,
                    (c.b * c.a + d.b * d.a * (1 - c.a)) / a, a};
        img.SetColor(i, j, o);
    }
    template <class F> void Each(F&& f) {
        for (int j = 0; j < H(); ++j)
            for (int i = 0; i < W(); ++i)
                f(i, j, At(i, j));
    }
    // Caches the picture in the sprite factory under key.
    td::SpritePtr Sprite(td::Vec2 pivot, const std::string& key) {
        td::SpriteLayout layout;
        layout.w = W();
        layout.h = H();
        layout.pixelsPerUnit = kPpu;
        layout.pivot = pivot;
        // The image is moved out here, so this has to be the last use of the canvas; the layout
        // above took its size while the image was still in place.
        return td::SpriteFactory::Instance().Add(key, std::move(img), layout);
    }
};

// ---- road surface, as a function of the across (u) and along (v) coordinates ----

float PatternMark(const std::string& pattern, float u, float v) {
    // Floor-based, so it stays in 0..1 for negative input too: -0.2 gives 0.8. The left half of
    // the road and the overlap before v = 0 need this to continue the pattern without a break.
    auto frac = [](float x) { return x - std::floor(x); };
    if (pattern == "dots") {
        // Cells are 0.5 units wide. The half-cell shift in u puts a column of dots on the centre
        // line, at u = 0 and v = 0.25, 0.75 and so on. Distances are in cells, so a dot fades out
        // between 0.045 and 0.07 units.
        const float du = frac(u / 0.5f + 0.5f) - 0.5f, dv = frac(v / 0.5f) - 0.5f;
        return 1 - Smooth(0.09f, 0.14f, std::sqrt(du * du + dv * dv));
    }
    if (pattern == "stripes") return frac((u + v) / 0.5f) < 0.22f ? 0.8f : 0.0f;
    if (pattern == "checker") {
        // Flooring before the cast keeps the squares even across zero; a bare cast would turn both
        // -0.2 and 0.2 into 0 and make a double-width square at the centre.
        const int a = static_cast<int>(std::floor(u / 0.5f)) + static_cast<int>(std::floor(v / 0.5f));
        return (a & 1) ? 0.45f : 0.0f;
    }
    // A mark follows v = constant - 0.6 * |u|, so its middle is furthest along and the chevrons
    // point in the direction of travel.
    if (pattern == "chevrons") return frac((v + std::fabs(u) * 0.6f) / 0.5f) < 0.2f ? 0.8f : 0.0f;
    if (pattern == "bricks") {
        const float row = std::floor(v / 0.25f);
        // Odd rows shift by half a brick, 0.3 units. The two mortar limits differ because the
        // cells do: 0.12 of 0.25 and 0.05 of 0.6 are both 0.03 units.
        const float shifted = u / 0.6f + (static_cast<int>(row) & 1 ? 0.5f : 0.0f);
        const bool mortar = frac(v / 0.25f) < 0.12f || frac(shifted) < 0.05f;
        return mortar ? 0.7f : 0.0f;
    }
    // Plain asphalt keeps a faint dashed centre line.
    return std::fabs(u) < 0.05f && frac(v) < 0.5f ? 0.6f : 0.0f;
}

td::Color Surface(const RoadLook& look, bool fever, float u, float v) {
    const float au = std::fabs(u);
    // A one-pixel ramp centred on the border: half coverage exactly at 1.5 units from the middle,
    // full from half a pixel inside. The same form softens the edge lines and the arrows.
    const float coverage = Clamp01((kHalfWidth - au) * kPpu + 0.5f);
    if (coverage <= 0) return td::Color::Clear();
    const float lineOuter = kHalfWidth - kEdgeInset;
    const float lineInner = lineOuter - kEdgeLine;
    // The product of a rising and a falling ramp leaves a band from 1.30 to 1.43 units off the
    // centre.
    const float line = Clamp01((au - lineInner) * kPpu + 0.5f) * Clamp01((lineOuter - au) * kPpu + 0.5f);
    td::Color c;
    if (!fever) {
        // Darker towards the borders, so the strip reads as a raised band.
        c = Mix(look.Asphalt, td::Color::Black(), 0.25f * Smooth(0.6f, kHalfWidth, au));
        c = Mix(c, look.Edge, 0.14f * PatternMark(look.Pattern, u, v));
        // Mixed in last so that neither the shading nor the pattern shows through the edge line.
        c = Mix(c, look.Edge, line);
    } else {
        // Light, brightest along the middle, with a deeper band inside the bright edge lines; the
        // pieces tint it in the colour level's colour.
        const td::Color glow = Mix(td::Color::White(), look.Glow, 0.35f);
        c = Mix(glow, td::Color::White(), 0.3f * (1 - Smooth(0.0f, 1.0f, au)));
        c = Mix(c, Mix(glow, td::Color::Black(), 0.45f), 0.6f * Smooth(0.7f, lineInner, au));
        c = Mix(c, Mix(glow, td::Color::Black(), 0.3f), 0.2f * PatternMark(look.Pattern, u, v));
        c = Mix(c, td::Color::White(), line);
    }
    // Replaces whatever alpha the mixes produced, so the alpha of a look's colours has no effect
    // on the painted road.
    c.a = coverage;
    return c;
}

// A key that names a look's picture, so equal looks share their sprites across scene loads.
std::string LookKey(const char* what, const RoadLook& look, bool fever) {
    // Holds every input that Surface reads from the look, plus the fever flag. A new field that
    // affects the picture has to be added here, or looks that differ only in it would share one
    // sprite.
    char buf[160];
    std::snprintf(buf, sizeof buf, "track/%s%s/%08x%08x%08x/%s", what, fever ? "_fever" : "",
                  look.Asphalt.ToRGBA8(), look.Edge.ToRGBA8(), look.Glow.ToRGBA8(), look.Pattern.c_str());
    return buf;
}

td::SpritePtr Cached(const std::string& key) {
    td::SpriteFactory& f = td::SpriteFactory::Instance();
    return f.Has(key) ? f.Get(key) : nullptr;
}

// A picture painted when it is first drawn: the skins not on show cost nothing at start-up.
template <class Paint>
td::SpritePtr OnFirstUse(const std::string& key, float worldW, float worldH, float left, float bottom,
                         td::Vec2 pivot, Paint paint) {
    // Repeats the Canvas constructor's rounding, because the size is registered before any canvas
    // exists; the two must stay the same for the layout to fit the picture painted later.
    td::SpriteLayout layout;
    layout.w = std::max(1, static_cast<int>(std::lround(worldW * kPpu)));
    layout.h = std::max(1, static_cast<int>(std::lround(worldH * kPpu)));
    layout.pixelsPerUnit = kPpu;
    layout.pivot = pivot;
    // The callback can run after this function and its caller have returned, so it captures by
    // value, and the paint functor handed in must own its data as well. The callers copy the look
    // for that reason.
    return td::SpriteFactory::Instance().AddPainted(
        key,
        [=] {
            Canvas cv(worldW, worldH, left, bottom);
            paint(cv);
            return std::move(cv.img);
        },
        layout);
}

td::SpritePtr PaintStraight(const RoadLook& look, bool fever) {
    const std::string key = LookKey("straight", look, fever);
    if (td::SpritePtr s = Cached(key)) return s;
    const float length = TrackArt::kStraightTile + 2 * kJoinOverlap;
    // The pivot sits kJoinOverlap above the bottom edge, which puts the piece's origin at y = 0
    // and leaves the overlap below it.
    return OnFirstUse(
        key, 2 * kHalfWidth, length, -kHalfWidth, -kJoinOverlap, {0.5f, kJoinOverlap / length},
        [look, fever](Canvas& cv) {
            cv.Each([&](int i, int j, td::Vec2 p) { cv.Blend(i, j, Surface(look, fever, p.x, p.y)); });
        });
}

// A quarter ring from 180 degrees (the entry) to 90 degrees (the exit), pivot at its centre.
td::SpritePtr PaintQuarter(const RoadLook& look, bool fever, float radius) {
    // The key tells radii apart only by this threshold: 4.575 becomes "quarter" and 3.305 "small".
    // A further radius needs a name of its own, or it would be given one of these two pictures.
    const std::string key = LookKey(radius > 4 ? "quarter" : "small", look, fever);
    if (td::SpritePtr s = Cached(key)) return s;
    // The picture reaches kJoinOverlap past the entry (below y = 0) and the exit (right of x = 0).
    const float side = radius + kHalfWidth + 0.05f, span = side + kJoinOverlap;
    const td::Vec2 pivot{side / span, kJoinOverlap / span};
    return OnFirstUse(key, span, span, -side, -kJoinOverlap, pivot, [look, fever, radius](Canvas& cv) {
        cv.Each([&](int i, int j, td::Vec2 p) {
            const float r = std::sqrt(p.x * p.x + p.y * p.y);
            float phi = std::atan2(p.y, p.x); // pi/2 .. pi, a little either side at the overlaps
            // Just below the entry atan2 jumps from pi to -pi. Adding a full turn makes the angle
            // slightly more than pi, so v becomes slightly negative there and the pattern runs on
            // smoothly into the overlap.
            if (phi < 0) phi += 2 * td::kPi;
            // Across is the distance from the centre line, positive on the outer side. Along is
            // arc length on the centre line, from 0 at the entry to radius * pi / 2 at the exit,
            // about 7.19 for radius 4.575.
            cv.Blend(i, j, Surface(look, fever, r - radius, radius * (td::kPi - phi)));
        });
    });
}

// ---- marks ----

float SegmentDistance(td::Vec2 p, td::Vec2 a, td::Vec2 b) {
    const td::Vec2 ab = b - a;
    const float len2 = ab.SqrLength();
    // Clamping the projection to the segment gives strokes round ends and joints. A segment of
    // zero length counts as the point a.
    const float t = len2 > 0 ? Clamp01(td::Vec2::Dot(p - a, ab) / len2) : 0.0f;
    return (p - (a + ab * t)).Length();
}

float PolylineDistance(td::Vec2 p, const std::vector<td::Vec2>& pts) {
    float d = 1e9f;
    for (std::size_t k = 1; k < pts.size(); ++k)
        d = std::min(d, SegmentDistance(p, pts[k - 1], pts[k]));
    return d;
}

// Signed distance to a triangle's inside (negative inside), approximated by its edges.
float TriangleInside(td::Vec2 p, td::Vec2 a, td::Vec2 b, td::Vec2 c) {
    auto edge = [](td::Vec2 p0, td::Vec2 p1, td::Vec2 q) {
        const td::Vec2 e = p1 - p0;
        return td::Vec2::Cross(e, q - p0) / std::max(e.Length(), 1e-6f);
    };
    // The sign of the whole triangle's cross product makes the result independent of whether the
    // corners run clockwise or counterclockwise.
    const float s = td::Vec2::Cross(b - a, c - a) > 0 ? 1.0f : -1.0f;
    return -std::min({s * edge(a, b, p), s * edge(b, c, p), s * edge(c, a, p)});
}

void AppendArc(std::vector<td::Vec2>& pts, td::Vec2 centre, float radius, float fromDeg, float toDeg) {
    const int n = 16;
    // Starts at 1 because the arc's first point is expected to be in pts already; callers end
    // their straight leg exactly there. With toDeg below fromDeg the arc runs clockwise.
    for (int k = 1; k <= n; ++k) {
        const float a = (fromDeg + (toDeg - fromDeg) * k / n) * td::kDeg2Rad;
        pts.push_back(centre + td::Vec2{std::cos(a), std::sin(a)} * radius);
    }
}

// The path is in units around the picture's centre and needs at least two points, since the last
// two give the head its direction. Path and head must fit within 1 unit of the centre on each
// axis. Points and mirroring aren't part of the key, so each variant needs its own name.
td::SpritePtr PaintArrow(std::vector<td::Vec2> pts, bool mirror, const char* name) {
    const std::string key = std::string("track/") + name;
    if (td::SpritePtr s = Cached(key)) return s;
    if (mirror)
        for (td::Vec2& p : pts)
            p.x = -p.x;
    const td::Vec2 tip = pts.back();
    // Taken after mirroring, so the head turns with the path. It follows the last chord rather
    // than the true tangent, which tilts the quarter arrow's head by about 3 degrees.
    const td::Vec2 dir = (tip - pts[pts.size() - 2]).Normalized();
    const td::Vec2 side{-dir.y, dir.x};
    const td::Vec2 headTip = tip + dir * 0.32f;
    pts.back() = tip - dir * 0.02f;
    Canvas cv(2.0f, 2.0f, -1.0f, -1.0f);
    cv.Each([&](int i, int j, td::Vec2 p) {
        const float line = Clamp01((0.09f - PolylineDistance(p, pts)) * kPpu + 0.5f);
        const float head =
            Clamp01(-TriangleInside(p, headTip, tip + side * 0.26f, tip - side * 0.26f) * kPpu + 0.5f);
        // The maximum, not a sum or two blends, so the soft edges of shaft and head don't add up
        // where they overlap.
        const float a = std::max(line, head);
        cv.Blend(i, j, td::Color{1, 1, 1, a});
    });
    return cv.Sprite({0.5f, 0.5f}, key);
}

std::vector<td::Vec2> QuarterArrowPath() {
    std::vector<td::Vec2> p{{-0.25f, -0.8f}, {-0.25f, 0.0f}};
    // The arc begins at (0.3 - 0.55, 0) = (-0.25, 0), the end of the stem, and finishes at (0.3,
    // 0.55) heading right.
    AppendArc(p, {0.3f, 0.0f}, 0.55f, 180, 90);
    return p;
}

std::vector<td::Vec2> UTurnArrowPath() {
    std::vector<td::Vec2> p{{-0.45f, -0.8f}, {-0.45f, 0.1f}};
    AppendArc(p, {0.0f, 0.1f}, 0.45f, 180, 0);
    p.push_back({0.45f, -0.45f});
    return p;
}

std::vector<td::Vec2> BackTurnArrowPath() {
    std::vector<td::Vec2> p{{-0.3f, -0.85f}, {-0.3f, 0.25f}};
    // Clockwise through 270 degrees, from (-0.3, 0.25) round to (0.15, -0.2). The last leg then
    // runs left across the stem at x = -0.3, like the road piece itself.
    AppendArc(p, {0.15f, 0.25f}, 0.45f, 180, -90);
    p.push_back({-0.6f, -0.2f});
    return p;
}

td::SpritePtr PaintSpeedArrow() {
    if (td::SpritePtr s = Cached("track/speed_arrow")) return s;
    Canvas cv(1.2f, 0.7f, -0.6f, -0.35f);
    const std::vector<td::Vec2> chevron{{-0.45f, -0.18f}, {0.0f, 0.18f}, {0.45f, -0.18f}};
    cv.Each([&](int i, int j, td::Vec2 p) {
        cv.Blend(i, j, td::Color{1, 1, 1, Clamp01((0.1f - PolylineDistance(p, chevron)) * kPpu + 0.5f)});
    });
    return cv.Sprite({0.5f, 0.5f}, "track/speed_arrow");
}

td::SpritePtr PaintFinishLine() {
    if (td::SpritePtr s = Cached("track/finish_line")) return s;
    Canvas cv(3.0f, 0.5f, -1.5f, -0.25f);
    cv.Each([&](int i, int j, td::Vec2 p) {
        // Shifting by the canvas corner starts both indices at 0, giving 12 by 2 squares of 0.25
        // units with a light one at the bottom left.
        const int a = static_cast<int>(std::floor((p.x + 1.5f) / 0.25f)) +
                      static_cast<int>(std::floor((p.y + 0.25f) / 0.25f));
        cv.Blend(i, j, (a & 1) ? td::Color{0.08f, 0.08f, 0.1f, 1} : td::Color{0.96f, 0.96f, 0.96f, 1});
    });
    return cv.Sprite({0.5f, 0.5f}, "track/finish_line");
}

td::SpritePtr PaintCrossingShadow() {
    if (td::SpritePtr s = Cached("track/crossing_shadow")) return s;
    Canvas cv(3.6f, 0.5f, -1.8f, 0.0f);
    cv.Each([&](int i, int j, td::Vec2 p) {
        // Full strength up to the road's border at 1.5, then fading over the 0.3 units the picture
        // extends beyond it on each side.
        const float fadeEnds = Smooth(1.8f, 1.5f, std::fabs(p.x));
        cv.Blend(i, j, td::Color{0, 0, 0, 0.5f * (1 - Smooth(0.0f, 0.5f, p.y)) * fadeEnds});
    });
    return cv.Sprite({0.5f, 0.0f}, "track/crossing_shadow");
}

// ---- level obstacles, each with a soft drop shadow and a one-pixel dark rim ----

float Disc(td::Vec2 p, td::Vec2 c, float r) {
    return td::Vec2::Distance(p, c) - r;
}
float Box(td::Vec2 p, td::Vec2 half, float round) {
    // The half size includes the rounded corners. For half 0.3 and round 0.04, the point (0.3, 0)
    // gives dx = 0.04 and a distance of 0.04 - 0.04 = 0, right on the edge.
    const float dx = std::fabs(p.x) - half.x + round, dy = std::fabs(p.y) - half.y + round;
    const float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f) - round;
}
// Coverage of a signed distance (negative inside) with one pixel of ramp.
float Cover(float d) {
    return Clamp01(0.5f - d * kPpu);
}

// Handles kinds 0 to 3. A new kind needs its canvas size, body shape, shadow shape and colours
// chosen below, and a longer loop in TrackArt::Paint.
td::SpritePtr PaintObstacle(int kind) {
    const std::string key = "track/obstacle_" + std::to_string(kind);
    if (td::SpritePtr s = Cached(key)) return s;
    const td::Vec2 half = kind == 3 ? td::Vec2{0.72f, 0.26f} : td::Vec2{0.38f, 0.38f};
    // The margin of 0.1 on each side leaves room for the shadow, which is offset and blurs up to
    // 0.07 past its shape.
    Canvas cv(half.x * 2 + 0.2f, half.y * 2 + 0.2f, -half.x - 0.1f, -half.y - 0.1f);
    const td::Vec2 shadowAt{0.04f, -0.06f};
    cv.Each([&](int i, int j, td::Vec2 p) {
        float d = 0;
        switch (kind) {
        case 0:
        case 2:
            d = Disc(p, {}, 0.3f);
            break;
        case 1:
            d = Box(p, {0.3f, 0.3f}, 0.04f);
            break;
        default:
            d = Box(p, {0.64f, 0.18f}, 0.06f);
            break;
        }
        const td::Vec2 q = p - shadowAt;
        const float ds = kind == 1   ? Box(q, {0.3f, 0.3f}, 0.06f)
                         : kind == 3 ? Box(q, {0.64f, 0.18f}, 0.08f)
                                     : Disc(q, {}, 0.3f);
        // Blended before the early return below, so the shadow also shows where the body doesn't
        // cover it.
        cv.Blend(i, j, td::Color{0, 0, 0, 0.35f * (1 - Smooth(-0.02f, 0.07f, ds))});
        const float a = Cover(d);
        if (a <= 0) return;
        td::Color c;
        const float r = td::Vec2::Distance(p, {});
        switch (kind) {
        case 0: // a cone from above: orange skirt, white band, dark tip
            c = r < 0.07f   ? td::Color::Hex(0x3A1D0A)
                : r < 0.14f ? td::Color::Hex(0xFF8A1F)
                : r < 0.2f  ? td::Color::Hex(0xFFF3E0)
                            : td::Color::Hex(0xFF6A00);
            break;
        case 1: { // a crate: planks with a darker frame and a cross brace
            const bool frame = std::fabs(p.x) > 0.23f || std::fabs(p.y) > 0.23f;
            const bool brace = std::fabs(p.x - p.y) < 0.05f || std::fabs(p.x + p.y) < 0.05f;
            // fmod keeps the sign of its first argument, so 0.6 is added to keep it positive over
            // the whole crate. The barrier's stripes add 2.0 for the same reason.
            const bool seam = std::fabs(std::fmod(p.y + 0.6f, 0.12f) - 0.06f) < 0.008f;
            c = frame || brace ? td::Color::Hex(0x8A5A2B)
                : seam         ? td::Color::Hex(0x9C6B38)
                               : td::Color::Hex(0xC98E4F);
            break;
        }
        case 2: // a drum: blue with a light rim and lid rings
            c = r > 0.25f                       ? td::Color::Hex(0x9BD3FF)
                : std::fabs(r - 0.16f) < 0.018f ? td::Color::Hex(0x1B4F8A)
                                                : td::Color::Hex(0x2F7BD1);
            break;
        default: { // a barrier: red and white slanted stripes
            const bool white = std::fmod(p.x - p.y + 2.0f, 0.3f) < 0.15f;
            c = white ? td::Color::Hex(0xF5F5F5) : td::Color::Hex(0xE63946);
            break;
        }
        }
        c = Mix(c, td::Color::Hex(0x1A1A22), Smooth(-0.035f, -0.005f, d)); // the rim
        // Set after all the mixing, so the body's soft outline blends over the shadow already on
        // the canvas.
        c.a = a;
        cv.Blend(i, j, c);
    });
    return cv.Sprite({0.5f, 0.5f}, key);
}

td::SpritePtr PaintSpark() {
    if (td::SpritePtr s = Cached("track/spark")) return s;
    Canvas cv(0.5f, 0.5f, -0.25f, -0.25f);
    cv.Each([&](int i, int j, td::Vec2 p) {
        const float r = td::Vec2::Distance(p, {});
        const float core = 1 - Smooth(0.03f, 0.07f, r);
        // Squared when added below, so the glow is at most about 0.2 and falls off quickly; the
        // solid core is gone at radius 0.07.
        const float halo = 0.45f * (1 - Smooth(0.0f, 0.25f, r));
        cv.Blend(i, j, td::Color{1, 1, 1, Clamp01(core + halo * halo)});
    });
    return cv.Sprite({0.5f, 0.5f}, "track/spark");
}

} // namespace

std::shared_ptr<const TrackArt> TrackArt::Paint(const std::vector<RoadLook>& looks) {
    auto art = std::make_shared<TrackArt>();
    std::vector<RoadLook> all = looks;
    // At least one skin must exist, because Skin clamps its index into the list and has nothing to
    // return from an empty one.
    if (all.empty()) all.push_back(RoadLook{});
    for (const RoadLook& look : all) {
        RoadSkinArt s;
        s.straight = PaintStraight(look, false);
        s.straightFever = PaintStraight(look, true);
        // The same radii as kQuarterRadius and kCircleRadius in RoadTemplates.h; they have to
        // change together for the pictures to lie on the pieces.
        s.quarter = PaintQuarter(look, false, 4.575f);
        s.quarterFever = PaintQuarter(look, true, 4.575f);
        s.small = PaintQuarter(look, false, 3.305f);
        s.smallFever = PaintQuarter(look, true, 3.305f);
        art->skins.push_back(std::move(s));
    }
    td::SpriteFactory& factory = td::SpriteFactory::Instance();
    art->pin = factory.Get("pin");
    // Paths are drawn for right turns and mirrored for left ones. Mind the order: the first two
    // pairs put left before right, the back turns put right first.
    art->promptArrows[0] = PaintArrow(QuarterArrowPath(), true, "arrow_left");
    art->promptArrows[1] = PaintArrow(QuarterArrowPath(), false, "arrow_right");
    art->promptArrows[2] = PaintArrow(UTurnArrowPath(), true, "arrow_left_u");
    art->promptArrows[3] = PaintArrow(UTurnArrowPath(), false, "arrow_right_u");
    art->promptArrows[4] = PaintArrow(BackTurnArrowPath(), false, "arrow_right_back");
    art->promptArrows[5] = PaintArrow(BackTurnArrowPath(), true, "arrow_left_back");
    art->speedArrow = PaintSpeedArrow();
    art->finishLine = PaintFinishLine();
    art->crossingShadow = PaintCrossingShadow();
    // The rope grows from the car: the same white square, pivoted at its bottom.
    if (td::SpritePtr white = factory.Get("white")) {
        // A copy, because changing the pivot on the factory's own sprite would move it for
        // everything else that draws it. Without a "white" sprite the rope is left unset.
        auto rope = std::make_shared<td::Sprite>(*white);
        rope->pivot = {0.5f, 0.0f};
        art->rope = rope;
    }
    art->carShadow = factory.Get("shadow_round");
    for (int k = 0; k < 4; ++k)
        art->obstacles[static_cast<std::size_t>(k)] = PaintObstacle(k);
    art->spark = PaintSpark();
    return art;
}

const RoadSkinArt& TrackArt::Skin(int index) const {
    // Out-of-range indices get the nearest skin: with three skins, -1 gives the first and 7 the
    // last.
    const int i = std::clamp(index, 0, static_cast<int>(skins.size()) - 1);
    return skins[static_cast<std::size_t>(i)];
}
