/*
 * Turns geometric shapes into anti-aliased pixels on a float canvas and converts the result to a
 * 32-bit picture. A Shape gives the signed distance from a point to its edge, and a Paint gives
 * the colour at a point. Shape painting walks the nearby pixel centres through Cover, turns each
 * distance into a coverage from 0 to 1, then blends or scales the pixel by it. Colours stay
 * premultiplied on the canvas until ToImage divides the alpha out. Calls act in order, each on
 * what the earlier ones left.
 */
#include "engine/render/Painter.h"
#include <algorithm>
#include <cmath>

namespace td {

namespace {
// Smoothstep: 0 at e0, 0.5 midway, 1 at e1, flat at both ends. The two edges must differ, or the
// division fails.
float Smooth(float e0, float e1, float x) {
    float t = math::Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
float Len(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
} // namespace

// ---- shapes ----

Shape Shape::RoundRect(Vec2 centre, Vec2 size, float radius, float rotationDeg) {
    Shape s;
    s.kind = Kind::RoundRect;
    s.c = centre;
    s.half = size * 0.5f;
    // A corner cannot exceed half the shorter side: a 40 x 20 box asked for radius 15 gets 10,
    // which makes it a capsule.
    s.r = std::min(radius, std::min(s.half.x, s.half.y));
    s.rotation = rotationDeg;
    return s;
}

Shape Shape::Circle(Vec2 centre, float radius) {
    Shape s;
    s.kind = Kind::Circle;
    s.c = centre;
    s.r = radius;
    return s;
}

Shape Shape::Ring(Vec2 centre, float radius, float thickness) {
    // A sweep of 360 makes Distance return before it looks at angles or caps, so the ring has no
    // seam.
    return Arc(centre, radius, thickness, 0, 360);
}

Shape Shape::Arc(Vec2 centre, float radius, float thickness, float a0, float a1) {
    Shape s;
    s.kind = Kind::Arc;
    s.c = centre;
    s.r = radius;
    s.thickness = thickness;
    s.a0 = a0;
    s.a1 = a1;
    return s;
}

Shape Shape::Segment(Vec2 a, Vec2 b, float radius) {
    Shape s;
    s.kind = Kind::Segment;
    s.c = a;
    s.b = b;
    s.r = radius;
    return s;
}

Shape Shape::Polygon(const Vec2* points, int count, float rounding) {
    Shape s;
    s.kind = Kind::Polygon;
    // Points beyond kMaxPoints are dropped, because the shape stores them in a fixed array.
    s.n = std::min(count, kMaxPoints);
    for (int i = 0; i < s.n; ++i)
        s.pts[i] = points[i];
    s.inflate = rounding;
    return s;
}

Shape Shape::Star(Vec2 centre, float outer, float inner, int spikes, float rounding, float rotationDeg) {
    Vec2 p[kMaxPoints];
    int n = std::min(spikes * 2, kMaxPoints);
    for (int i = 0; i < n; ++i) {
        // Starts at -90 degrees, which is straight up with y down, and alternates outer and inner
        // points. Five spikes give ten points, 36 degrees apart.
        float a = (rotationDeg - 90.0f) * kDeg2Rad + static_cast<float>(i) * kPi / static_cast<float>(n / 2);
        // Polygon grows the outline by `rounding` again, so the points are pulled in first: with
        // outer 20 and rounding 2 they sit at 18 and the rounded tips reach 20.
        float r = (i % 2 == 0 ? outer : inner) - rounding;
        p[i] = {centre.x + std::cos(a) * r, centre.y + std::sin(a) * r};
    }
    return Polygon(p, n, rounding);
}

Shape Shape::Triangle(Vec2 a, Vec2 b, Vec2 c, float rounding) {
    const Vec2 p[3] = {a, b, c};
    return Polygon(p, 3, rounding);
}

float Shape::Distance(Vec2 p) const {
    switch (kind) {
    case Kind::Circle:
        return Len(p - c) - r;
    case Kind::RoundRect: {
        Vec2 q = p - c;
        // Turns the point back by the rotation instead of turning the box, so the test below stays
        // axis-aligned.
        if (rotation != 0) {
            float a = -rotation * kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
            q = {q.x * cs - q.y * sn, q.x * sn + q.y * cs};
        }
        // Measures from the box shrunk by r, then takes r off. With half (20, 10) and r 4, a point
        // 22 right of the centre gives d = (6, -6), so 6 + 0 - 4 = 2 pixels outside.
        Vec2 d{std::fabs(q.x) - half.x + r, std::fabs(q.y) - half.y + r};
        Vec2 o{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
        return Len(o) + std::min(std::max(d.x, d.y), 0.0f) - r;
    }
    case Kind::Segment: {
        Vec2 pa = p - c, ba = b - c;
        // h is the nearest point's place along the segment, 0 at c and 1 at b. The floor on the
        // divisor lets two equal ends act as a circle.
        float h = math::Clamp01(Vec2::Dot(pa, ba) / std::max(1e-6f, Vec2::Dot(ba, ba)));
        return Len(pa - ba * h) - r;
    }
    case Kind::Arc: {
        Vec2 q = p - c;
        float ring = std::fabs(Len(q) - r) - thickness * 0.5f;
        if (a1 - a0 >= 360.0f) return ring;
        // Angles counter-clockwise with y up on screen.
        float ang = std::atan2(-q.y, q.x) * kRad2Deg;
        // Angle travelled counter-clockwise from a0, wrapped into one turn. Adding 720 keeps
        // fmod's input from going negative for a0 up to 540. With a0 = 300 and a1 = 400, a point
        // at 10 degrees gives 70, which is within the sweep of 100.
        float rel = std::fmod(ang - a0 + 720.0f, 360.0f);
        if (rel <= a1 - a0) return ring;
        // Beyond the sweep the nearest part is a round end: a disc of half the thickness centred
        // on the arc's end point.
        auto cap = [&](float deg) {
            Vec2 e{c.x + std::cos(deg * kDeg2Rad) * r, c.y - std::sin(deg * kDeg2Rad) * r};
            return Len(p - e) - thickness * 0.5f;
        };
        return std::min(cap(a0), cap(a1));
    }
    case Kind::Polygon: {
        if (n < 3) return 1e9f;
        float d = Vec2::Dot(p - pts[0], p - pts[0]);
        float sgn = 1;
        // j trails i by one, starting at the last point, so the closing edge is included. d holds
        // the smallest squared distance, leaving one square root for the end.
        for (int i = 0, j = n - 1; i < n; j = i, ++i) {
            Vec2 e = pts[j] - pts[i], w = p - pts[i];
            Vec2 bb = w - e * math::Clamp01(Vec2::Dot(w, e) / std::max(1e-9f, Vec2::Dot(e, e)));
            d = std::min(d, Vec2::Dot(bb, bb));
            bool c1 = p.y >= pts[i].y, c2 = p.y<pts[j].y, c3 = e.x * w.y> e.y * w.x;
            // Each edge crossed by a horizontal ray from p flips the sign, so an odd number means
            // inside. Testing both directions makes the winding of the points irrelevant.
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sgn = -sgn;
        }
        return sgn * std::sqrt(d) - inflate;
    }
    }
    return 1e9f;
}

void Shape::Bounds(float m, float& x0, float& y0, float& x1, float& y1) const {
    switch (kind) {
    case Kind::Circle:
        x0 = c.x - r - m, x1 = c.x + r + m, y0 = c.y - r - m, y1 = c.y + r + m;
        return;
    case Kind::Arc: {
        float e = r + thickness * 0.5f + m;
        x0 = c.x - e, x1 = c.x + e, y0 = c.y - e, y1 = c.y + e;
        return;
    }
    case Kind::RoundRect: {
        // A turned box uses its half diagonal on both axes, which covers it at any angle: half (3,
        // 4) gives 5.
        float e = (rotation != 0 ? Len(half) : 0) + m;
        Vec2 h = rotation != 0 ? Vec2{e, e} : half + Vec2{m, m};
        x0 = c.x - h.x, x1 = c.x + h.x, y0 = c.y - h.y, y1 = c.y + h.y;
        return;
    }
    case Kind::Segment:
        x0 = std::min(c.x, b.x) - r - m, x1 = std::max(c.x, b.x) + r + m;
        y0 = std::min(c.y, b.y) - r - m, y1 = std::max(c.y, b.y) + r + m;
        return;
    case Kind::Polygon: {
        // Starts inverted, so a polygon without points yields an empty range and Cover visits
        // nothing.
        x0 = y0 = 1e9f;
        x1 = y1 = -1e9f;
        for (int i = 0; i < n; ++i) {
            x0 = std::min(x0, pts[i].x), x1 = std::max(x1, pts[i].x);
            y0 = std::min(y0, pts[i].y), y1 = std::max(y1, pts[i].y);
        }
        float e = inflate + m;
        x0 -= e, y0 -= e, x1 += e, y1 += e;
        return;
    }
    }
}

Color Paint::At(Vec2 p) const {
    switch (kind) {
    case Kind::Solid:
        return c0;
    case Kind::Linear: {
        Vec2 d = p1 - p0;
        // Projects p on the line from p0 to p1. Outside the ends the end colours continue, and
        // coinciding ends give c0 everywhere.
        float t = math::Clamp01(Vec2::Dot(p - p0, d) / std::max(1e-6f, Vec2::Dot(d, d)));
        return Color::Lerp(c0, c1, t);
    }
    case Kind::Radial:
        return Color::Lerp(c0, c1, math::Clamp01(Len(p - p0) / std::max(1e-6f, p1.x)));
    }
    return c0;
}

// ---- painter ----

Painter::Painter(int w, int h, Color bleed)
    : w_(std::max(1, w)), h_(std::max(1, h)), bleed_(bleed),
      px_(static_cast<std::size_t>(w_) * h_ * 4, 0.0f) {}

// Visits the pixels within `margin` of the shape, clipped to the canvas, and passes fn the raw
// signed distance; the callers derive coverage from it. The extra pixel leaves room for the
// half-pixel edge ramp.
template <class F> void Painter::Cover(const Shape& s, float margin, F&& fn) {
    float fx0, fy0, fx1, fy1;
    s.Bounds(margin + 1, fx0, fy0, fx1, fy1);
    int x0 = std::max(0, static_cast<int>(std::floor(fx0))),
        y0 = std::max(0, static_cast<int>(std::floor(fy0)));
    int x1 = std::min(w_, static_cast<int>(std::ceil(fx1))),
        y1 = std::min(h_, static_cast<int>(std::ceil(fy1)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Vec2 p{x + 0.5f, y + 0.5f};
            fn(static_cast<std::size_t>(y * w_ + x) * 4, s.Distance(p), p);
        }
}

namespace {
// Source-over blending of a straight-alpha colour onto a premultiplied pixel. Opaque red at
// coverage 0.5 on a clear pixel gives (0.5, 0, 0, 0.5); a second time raises the alpha to 0.75.
inline void Over(float* d, Color c, float cov) {
    float a = c.a * cov;
    if (a <= 0) return;
    float k = 1 - a;
    d[0] = c.r * a + d[0] * k;
    d[1] = c.g * a + d[1] * k;
    d[2] = c.b * a + d[2] * k;
    d[3] = a + d[3] * k;
}
} // namespace

void Painter::Fill(const Shape& s, const Paint& p) {
    Cover(s, 0, [&](std::size_t i, float d, Vec2 pt) {
        // Full at half a pixel inside the edge, 0.5 on it and nothing half a pixel outside.
        float cov = math::Clamp01(0.5f - d);
        if (cov > 0) Over(&px_[i], p.At(pt), cov);
    });
}

void Painter::Stroke(const Shape& s, float width, const Paint& p) {
    Cover(s, width, [&](std::size_t i, float d, Vec2 pt) {
        // The distance to the edge line, either side, less half the width: a width of 3 is solid
        // up to 1 pixel from the edge and gone at 2.
        float cov = math::Clamp01(0.5f - (std::fabs(d) - width * 0.5f));
        if (cov > 0) Over(&px_[i], p.At(pt), cov);
    });
}

void Painter::Shadow(const Shape& s, float blur, Vec2 offset, Color c) {
    // Works on a copy and shifts every position field, since each kind reads different ones.
    Shape moved = s;
    moved.c += offset;
    moved.b += offset;
    for (int k = 0; k < moved.n; ++k)
        moved.pts[k] += offset;
    blur = std::max(blur, 0.5f);
    Cover(moved, blur, [&](std::size_t i, float d, Vec2) {
        float cov = 1 - Smooth(-blur, blur, d);
        if (cov > 0) Over(&px_[i], c, cov);
    });
}

void Painter::Glow(const Shape& s, float radius, Color c) {
    radius = std::max(radius, 0.5f);
    Cover(s, radius * 1.6f, [&](std::size_t i, float d, Vec2) {
        float t = d <= 0 ? 0 : d / radius;
        // A Gaussian falloff: about 11% is left at `radius` and 0.4% at 1.6 times it, which is why
        // the margin reaches that far.
        float cov = std::exp(-t * t * 2.2f);
        if (cov > 0.002f) Over(&px_[i], c, cov);
    });
}

void Painter::Erase(const Shape& s, float softness) {
    softness = std::max(softness, 0.5f);
    Cover(s, softness, [&](std::size_t i, float d, Vec2) {
        // The ramp is `softness` pixels wide and centred on the edge: at 4 it erases fully 2
        // pixels inside and not at all 2 outside.
        float cov = math::Clamp01(0.5f - d / softness);
        float k = 1 - cov;
        for (int ch = 0; ch < 4; ++ch)
            px_[i + ch] *= k;
    });
}

// Runs over the whole canvas and uses only the paint's alpha. All four channels are scaled because
// the colours are premultiplied.
void Painter::MaskAlpha(const Paint& p) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            float k = p.At({x + 0.5f, y + 0.5f}).a;
            float* d = &px_[static_cast<std::size_t>(y * w_ + x) * 4];
            for (int ch = 0; ch < 4; ++ch)
                d[ch] *= k;
        }
}

Image Painter::ToImage() const {
    Image img(w_, h_);
    std::uint32_t* out = img.Data();
    const std::uint32_t bleed = Image::ToArgb(bleed_.WithAlpha(0));
    for (std::size_t i = 0, n = static_cast<std::size_t>(w_) * h_; i < n; ++i) {
        const float* p = &px_[i * 4];
        float a = p[3];
        // Alpha under half of an 8-bit step counts as clear; this also keeps the division below
        // away from zero.
        if (a < 0.5f / 255.0f) {
            out[i] = bleed;
            continue;
        }
        float inv = 1.0f / a;
        out[i] = Image::ToArgb({p[0] * inv, p[1] * inv, p[2] * inv, a});
    }
    return img;
}

} // namespace td
