#pragma once
// Paints anti-aliased shapes into a picture in main memory: the sprite
// factory's brush. Shapes are signed distance functions (negative inside), so
// every edge gets one pixel of exact coverage ramp, shadows are the same
// distance with a wider ramp, and glows fall off with it.
//
// Coordinates are pixels, x right and y down, pixel centres at +0.5.
#include "engine/render/Image.h"

namespace td {

struct Shape {
    enum class Kind : unsigned char { RoundRect, Circle, Segment, Polygon, Arc };
    static constexpr int kMaxPoints = 24;

    Kind kind = Kind::Circle;
    Vec2 c;      // centre (segment: first end)
    Vec2 half;   // round rect half size
    Vec2 b;      // segment: second end
    float r = 0; // corner / circle / arc / capsule radius
    float thickness = 0;
    float a0 = 0, a1 = 0; // arc angles in degrees, counter-clockwise from +x (y up on screen)
    float rotation = 0;   // round rect turn in degrees (clockwise on screen)
    float inflate = 0;    // grows the shape, rounding its corners
    Vec2 pts[kMaxPoints];
    int n = 0;

    static Shape RoundRect(Vec2 centre, Vec2 size, float radius, float rotationDeg = 0);
    static Shape Circle(Vec2 centre, float radius);
    static Shape Ring(Vec2 centre, float radius, float thickness);
    // A ring segment from a0 to a1 degrees with round caps.
    static Shape Arc(Vec2 centre, float radius, float thickness, float a0, float a1);
    // A capsule between two points.
    static Shape Segment(Vec2 a, Vec2 b, float radius);
    static Shape Polygon(const Vec2* points, int count, float rounding = 0);
    static Shape Star(Vec2 centre, float outer, float inner, int spikes, float rounding = 0,
                      float rotationDeg = 0);
    static Shape Triangle(Vec2 a, Vec2 b, Vec2 c, float rounding = 0);

    float Distance(Vec2 p) const;
    // Pixel rectangle outside which the distance exceeds `margin`.
    void Bounds(float margin, float& x0, float& y0, float& x1, float& y1) const;
};

// What a shape is filled with.
struct Paint {
    enum class Kind : unsigned char { Solid, Linear, Radial } kind = Kind::Solid;
    Color c0 = Color::White(), c1 = Color::White();
    Vec2 p0, p1; // linear: from p0 (c0) to p1 (c1); radial: centre p0, radius p1.x
    static Paint Solid(Color c) { return {Kind::Solid, c, c, {}, {}}; }
    static Paint Linear(Vec2 from, Color c0, Vec2 to, Color c1) { return {Kind::Linear, c0, c1, from, to}; }
    static Paint Radial(Vec2 centre, float radius, Color inner, Color outer) {
        return {Kind::Radial, inner, outer, centre, {radius, 0}};
    }
    Color At(Vec2 p) const;
};

class Painter {
public:
    // A clear canvas; `bleed` is the colour given to fully transparent pixels so
    // filtering at edges never darkens a tinted sprite.
    Painter(int w, int h, Color bleed = Color::White());

    int Width() const { return w_; }
    int Height() const { return h_; }
    Vec2 Centre() const { return {w_ * 0.5f, h_ * 0.5f}; }

    void Fill(const Shape& s, const Paint& p);
    void Fill(const Shape& s, Color c) { Fill(s, Paint::Solid(c)); }
    // An outline of the shape's edge, `width` pixels wide, centred on it.
    void Stroke(const Shape& s, float width, const Paint& p);
    // A soft copy of the shape behind what follows (paint it first).
    void Shadow(const Shape& s, float blur, Vec2 offset, Color c);
    // Light falling off outside the shape over `radius` pixels; full inside.
    void Glow(const Shape& s, float radius, Color c);
    // Cuts the shape out of what is painted (holes, keyholes).
    void Erase(const Shape& s, float softness = 1);
    // Multiplies the alpha of everything inside the shape with a paint's alpha
    // (gradient masks: a linear paint from opaque to clear fades the picture).
    void MaskAlpha(const Paint& p);

    Image ToImage() const;

private:
    // coverage(d) for every pixel near the shape; fn(index, coverage, point).
    template <class F> void Cover(const Shape& s, float margin, F&& fn);
    int w_, h_;
    Color bleed_;
    std::vector<float> px_; // premultiplied RGBA
};

} // namespace td
