#include "car/CarArt.h"
#include "engine/render/Painter.h"
#include "engine/render/SpriteFactory.h"
#include "market/CarSetup.h"

namespace {

constexpr int kW = 64, kH = 112; // pixels, at 100 per unit: 0.64 x 1.12

td::Color Lighter(td::Color c, float t) {
    return td::Color::Lerp(c, td::Color::White(), t).WithAlpha(c.a);
}
td::Color Darker(td::Color c, float t) {
    return td::Color::Lerp(c, td::Color::Black(), t).WithAlpha(c.a);
}

// y grows downwards in the painter; the car's nose is at the top (+y in the world).
void PaintCar(td::Painter& p, const CarLook& look, bool perfect) {
    using td::Shape;
    const td::Vec2 c = p.Centre();
    const td::Color body = perfect ? Lighter(look.BodyColor, 0.25f) : look.BodyColor;
    if (perfect) p.Glow(Shape::RoundRect(c, {48, 96}, 20), 8, Lighter(look.BodyColor, 0.5f).WithAlpha(0.8f));
    // Tyres peek out at the four corners.
    const td::Color tyre{0.07f, 0.07f, 0.09f, 1};
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            p.Fill(Shape::RoundRect({c.x + sx * 23, c.y + sy * 30}, {10, 20}, 4), tyre);
    p.Fill(Shape::RoundRect(c, {48, 100}, 18), Darker(body, 0.25f));
    p.Fill(Shape::RoundRect({c.x, c.y - 1}, {44, 94}, 16),
           td::Paint::Linear({c.x - 22, 0}, Lighter(body, 0.15f), {c.x + 22, 0}, Darker(body, 0.1f)));
    // Accent stripes.
    const td::Color accent = look.AccentColor;
    if (look.Stripe == "center") p.Fill(Shape::RoundRect(c, {8, 92}, 3), accent);
    if (look.Stripe == "twin") {
        p.Fill(Shape::RoundRect({c.x - 7, c.y}, {5, 92}, 2), accent);
        p.Fill(Shape::RoundRect({c.x + 7, c.y}, {5, 92}, 2), accent);
    }
    if (look.Stripe == "side") {
        p.Fill(Shape::RoundRect({c.x - 19, c.y}, {4, 70}, 2), accent);
        p.Fill(Shape::RoundRect({c.x + 19, c.y}, {4, 70}, 2), accent);
    }
    if (look.Stripe == "nose") p.Fill(Shape::RoundRect({c.x, c.y - 40}, {40, 12}, 5), accent);
    // Windscreen, roof and rear window.
    p.Fill(Shape::RoundRect({c.x, c.y - 16}, {34, 18}, 6), look.WindowTint);
    p.Fill(Shape::RoundRect({c.x, c.y + 6}, {34, 26}, 6), Darker(body, 0.12f));
    p.Fill(Shape::RoundRect({c.x, c.y + 26}, {30, 10}, 4), look.WindowTint);
    p.Fill(Shape::RoundRect({c.x - 6, c.y - 19}, {10, 4}, 2), td::Color{1, 1, 1, 0.35f});
    // Head and tail lights.
    const td::Color head{1.0f, 0.97f, 0.8f, 1}, tail{0.95f, 0.15f, 0.2f, 1};
    for (float sx : {-1.0f, 1.0f}) {
        p.Fill(Shape::RoundRect({c.x + sx * 14, c.y - 47}, {10, 5}, 2), head);
        p.Fill(Shape::RoundRect({c.x + sx * 15, c.y + 48}, {9, 4}, 2), tail);
    }
}

td::SpritePtr PaintOrGet(const std::string& key, const CarSetup& car, bool perfect) {
    td::SpriteFactory& f = td::SpriteFactory::Instance();
    if (key.empty()) return nullptr;
    if (f.Has(key)) return f.Get(key);
    td::SpriteSpec spec;
    spec.w = kW;
    spec.h = kH;
    spec.pixelsPerUnit = 100;
    return f.GetOrPaint(key, spec, [&](td::Painter& p) { PaintCar(p, car.Look, perfect); });
}

} // namespace

td::SpritePtr CarArt::Body(const CarSetup& car) {
    return PaintOrGet(car.Image, car, false);
}

td::SpritePtr CarArt::PerfectBody(const CarSetup& car) {
    return PaintOrGet(car.PerfectImage, car, true);
}
