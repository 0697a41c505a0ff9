#include "car/CarArt.h"
#include "engine/render/Painter.h"
#include "engine/render/SpriteFactory.h"
#include "framework/Helpers.h"
#include "market/CarSetup.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr int kW = 64, kH = 112; // pixels, at 100 per unit: 0.64 x 1.12

td::Color Lighter(td::Color c, float t) {
    return td::Color::Lerp(c, td::Color::White(), t).WithAlpha(c.a);
}
td::Color Darker(td::Color c, float t) {
    return td::Color::Lerp(c, td::Color::Black(), t).WithAlpha(c.a);
}
// The fever body: the same hue, fuller and brighter, so the bloom lights it in its own colour
// instead of washing it towards white. Greys stay grey.
td::Color Vivid(td::Color c) {
    CorvidGames::ColorHSV hsv(c);
    if (hsv.s > 0.08f) hsv.s = std::min(1.0f, hsv.s * 1.15f + 0.1f);
    hsv.v = std::max(hsv.v, 0.9f);
    td::Color out = hsv.ToColor();
    out.a = c.a;
    return out;
}

enum class Extra : unsigned char { None, Bed, LightBar, Wings, Cage, Fins, Scoop, RallyLamps, Rider };

// Proportions of one silhouette, in pixels, measured from the sprite centre.
// Every outline stays inside the classic 48 x 100 body (plus tyres) so the
// collider keeps matching the picture.
struct Profile {
    float w, len;       // body size
    float noseW, tailW; // body width at the nose and tail ends
    float taper;        // how far back from the nose the body reaches full width
    float round;        // corner rounding
    bool openWheels;    // tyres drawn beside the body instead of tucked under it
    float wheelX, frontY, rearY, wheelW, wheelH;
    float cabinW, screenY, screenH, roofY, roofH, backY, backH; // backH 0: no rear window
    Extra extra;
};

// y: negative is towards the nose.
Profile ProfileFor(std::string_view shape) {
    //                  w    len  noseW tailW taper rnd  open   wx  fy   ry   ww  wh  cab  sy   sh  ry   rh
    //                  rwy  rwh
    if (shape == "muscle")
        return {52, 102, 46, 50, 14, 7, false, 24, -30, 32, 10, 20, 38, 4, 16, 21, 22, 38, 8, Extra::Scoop};
    if (shape == "van")
        return {50, 104, 46, 50, 8, 5, false, 23, -34, 32, 10, 20, 42, -36, 14, 8, 66, 0, 0, Extra::None};
    if (shape == "buggy")
        return {34, 84, 22, 30, 20, 7, true, 22, -30, 30, 12, 22, 26, -8, 12, 6, 16, 0, 0, Extra::Cage};
    if (shape == "police")
        return {46, 100, 38, 44,  18, 9, false, 23, -30, 30,
                10, 20,  34, -16, 18, 6, 26,    26, 10,  Extra::LightBar};
    if (shape == "formula")
        return {20, 104, 6, 18, 34, 3, true, 22, -28, 30, 12, 22, 12, 0, 10, 14, 10, 0, 0, Extra::Wings};
    if (shape == "hatch")
        return {46, 88, 40, 44, 16, 10, false, 23, -26, 26, 10, 18, 36, -12, 16, 10, 28, 31, 8, Extra::None};
    if (shape == "pickup")
        return {48, 104, 42, 48, 14, 6, false, 23, -32, 32, 10, 20, 38, -24, 16, -6, 18, 0, 0, Extra::Bed};
    if (shape == "rally")
        return {48, 96, 40, 46,  16, 8, false, 24, -28, 28,
                12, 22, 34, -14, 18, 7, 24,    26, 9,   Extra::RallyLamps};
    if (shape == "classic")
        return {46, 100, 40, 42, 22, 16, false, 23, -30, 30, 10, 20, 32, -14, 16, 6, 24, 25, 10, Extra::None};
    if (shape == "coupe")
        return {46, 98, 30, 42, 28, 10, false, 23, -30, 30, 10, 20, 32, -4, 16, 14, 18, 30, 8, Extra::None};
    if (shape == "bat")
        return {40, 104, 10, 30, 40, 4, false, 20, -28, 32, 10, 20, 26, -4, 18, 16, 18, 0, 0, Extra::Fins};
    if (shape == "moto")
        return {14, 96, 8, 12, 20, 5, true, 0, -38, 38, 8, 22, 10, -14, 8, 6, 14, 0, 0, Extra::Rider};
    // sport, and any unknown name
    return {46, 100, 32, 44, 24, 9, false, 23, -30, 30, 10, 20, 34, -14, 18, 6, 26, 26, 10, Extra::None};
}

// The body: three stacked rounded boxes stepping from the nose width out to the
// full width. Round boxes paint several times faster than a polygon outline.
template <class F> void ForBody(td::Vec2 c, const Profile& f, float grow, F&& fill) {
    const float top = c.y - f.len / 2 - grow, bottom = c.y + f.len / 2 + grow;
    const float mid = (f.w + f.noseW) / 2, r = f.round + grow;
    auto box = [&](float width, float y0, float y1, float rr) {
        fill(td::Shape::RoundRect({c.x, (y0 + y1) / 2}, {width + 2 * grow, y1 - y0}, std::max(0.5f, rr)));
    };
    // Near-square ends need no steps; skipping them keeps the boxy cars cheap.
    const float narrow = std::min(f.noseW, f.tailW);
    if (f.w - narrow < 8) {
        box(f.w, top, bottom, r);
        return;
    }
    box(f.w, top + f.taper, bottom - (f.w - f.tailW), r);
    box(mid, top + f.taper * 0.45f, bottom - (f.w - f.tailW) * 0.5f, r);
    box(narrow, top, bottom, std::min(r, narrow / 2 + grow));
}

// y grows downwards in the painter; the car's nose is at the top (+y in the world).
void PaintCar(td::Painter& p, const CarLook& look, bool perfect) {
    using td::Shape;
    const td::Vec2 c = p.Centre();
    const Profile f = ProfileFor(look.Shape);
    const td::Color body = perfect ? Vivid(look.BodyColor) : look.BodyColor;
    const float front = c.y - f.len / 2, back = c.y + f.len / 2, hw = f.w / 2;
    // The glow follows the body's box: a polygon glow costs as much as the rest of the car.
    if (perfect)
        p.Glow(Shape::RoundRect(c, {f.w, f.len}, f.round + 2), 8, Vivid(look.BodyColor).WithAlpha(0.85f));
    const td::Color tyre{0.07f, 0.07f, 0.09f, 1};
    const td::Color trim = Darker(body, 0.35f);
    // Wings sit under the tyres' line of sight, so they go first.
    if (f.extra == Extra::Wings) {
        p.Fill(Shape::RoundRect({c.x, front + 4}, {50, 7}, 2), look.AccentColor);
        p.Fill(Shape::RoundRect({c.x, back - 5}, {44, 9}, 2), look.AccentColor);
        p.Fill(Shape::RoundRect({c.x, back - 5}, {40, 3}, 1), Darker(look.AccentColor, 0.3f));
    }
    if (f.extra == Extra::Fins) {
        for (float sx : {-1.0f, 1.0f}) {
            const td::Vec2 a{c.x + sx * (hw - 4), back - 30}, b{c.x + sx * 27, back - 2},
                d{c.x + sx * 8, back - 4};
            p.Fill(Shape::Triangle(a, b, d, 1), trim);
        }
    }
    for (float sy : {-1.0f, 1.0f}) {
        const float y = c.y + (sy < 0 ? f.frontY : f.rearY);
        if (f.wheelX == 0) {
            p.Fill(Shape::RoundRect({c.x, y}, {f.wheelW, f.wheelH}, 4), tyre);
            continue;
        }
        for (float sx : {-1.0f, 1.0f}) {
            if (f.openWheels) // a stub axle links an exposed tyre to the body
                p.Fill(Shape::RoundRect({c.x + sx * (hw + f.wheelX) / 2, y}, {f.wheelX - hw + 2, 3}, 1),
                       trim);
            p.Fill(Shape::RoundRect({c.x + sx * f.wheelX, y}, {f.wheelW, f.wheelH}, 4), tyre);
        }
    }
    const td::Color rim = Darker(body, 0.25f);
    ForBody(c, f, 0, [&](const Shape& s) { p.Fill(s, rim); });
    const td::Paint shade =
        td::Paint::Linear({c.x - hw, 0}, Lighter(body, 0.15f), {c.x + hw, 0}, Darker(body, 0.1f));
    ForBody({c.x, c.y - 1}, f, -2, [&](const Shape& s) { p.Fill(s, shade); });
    if (f.extra == Extra::Bed) {
        const float top = c.y + f.roofY + f.roofH / 2 + 3, bottom = back - 5;
        p.Fill(Shape::RoundRect({c.x, (top + bottom) / 2}, {f.w - 10, bottom - top}, 3), trim);
        for (float x : {-8.0f, 0.0f, 8.0f})
            p.Fill(Shape::RoundRect({c.x + x, (top + bottom) / 2}, {2, bottom - top - 6}, 1),
                   Darker(body, 0.5f));
    }
    // Accent stripes, scaled to the body.
    const td::Color accent = look.AccentColor;
    const float stripeLen = f.len - 10;
    if (look.Stripe == "center") p.Fill(Shape::RoundRect(c, {std::min(8.0f, f.w / 3), stripeLen}, 3), accent);
    if (look.Stripe == "twin" && f.w > 24) {
        p.Fill(Shape::RoundRect({c.x - 7, c.y}, {5, stripeLen}, 2), accent);
        p.Fill(Shape::RoundRect({c.x + 7, c.y}, {5, stripeLen}, 2), accent);
    }
    if (look.Stripe == "side" || (look.Stripe == "twin" && f.w <= 24)) {
        const float x = std::max(2.0f, hw - 5);
        p.Fill(Shape::RoundRect({c.x - x, c.y}, {3, f.len * 0.7f}, 1.5f), accent);
        p.Fill(Shape::RoundRect({c.x + x, c.y}, {3, f.len * 0.7f}, 1.5f), accent);
    }
    if (look.Stripe == "nose")
        p.Fill(Shape::RoundRect({c.x, front + 10}, {std::max(6.0f, f.noseW - 6), 10}, 4), accent);
    if (f.extra == Extra::Scoop) p.Fill(Shape::RoundRect({c.x, c.y - 28}, {14, 18}, 4), trim);
    // Windscreen, roof and rear window.
    const float cr = std::min(6.0f, f.cabinW / 2 - 1);
    p.Fill(Shape::RoundRect({c.x, c.y + f.screenY}, {f.cabinW, f.screenH}, cr), look.WindowTint);
    p.Fill(Shape::RoundRect({c.x, c.y + f.roofY}, {f.cabinW, f.roofH}, cr), Darker(body, 0.12f));
    if (f.backH > 0)
        p.Fill(Shape::RoundRect({c.x, c.y + f.backY}, {f.cabinW - 4, f.backH}, 4), look.WindowTint);
    if (f.cabinW > 16)
        p.Fill(Shape::RoundRect({c.x - f.cabinW / 5, c.y + f.screenY - 3}, {10, 4}, 2),
               td::Color{1, 1, 1, 0.35f});
    switch (f.extra) {
    case Extra::LightBar:
        p.Fill(Shape::RoundRect({c.x - 7, c.y + f.roofY}, {13, 5}, 2), td::Color{0.95f, 0.15f, 0.2f, 1});
        p.Fill(Shape::RoundRect({c.x + 7, c.y + f.roofY}, {13, 5}, 2), td::Color{0.2f, 0.45f, 1.0f, 1});
        break;
    case Extra::Cage:
        for (float sx : {-1.0f, 1.0f})
            p.Fill(Shape::Segment({c.x + sx * 11, c.y - 14}, {c.x + sx * 11, c.y + 22}, 1.6f), trim);
        for (float y : {-14.0f, 4.0f, 22.0f})
            p.Fill(Shape::Segment({c.x - 11, c.y + y}, {c.x + 11, c.y + y}, 1.6f), trim);
        break;
    case Extra::RallyLamps:
        for (float x : {-12.0f, -4.0f, 4.0f, 12.0f})
            p.Fill(Shape::Circle({c.x + x, front + 6}, 3), td::Color{1, 0.95f, 0.6f, 1});
        break;
    case Extra::Rider:
        p.Fill(Shape::Segment({c.x - 14, c.y - 30}, {c.x + 14, c.y - 30}, 1.5f), trim); // handlebar
        p.Fill(Shape::Circle({c.x, c.y + 2}, 7), accent);                               // helmet
        break;
    default:
        break;
    }
    // Head and tail lights, at the ends of the body.
    const td::Color head{1.0f, 0.97f, 0.8f, 1}, tail{0.95f, 0.15f, 0.2f, 1};
    if (f.w < 24) {
        p.Fill(Shape::Circle({c.x, front + 3}, 2.5f), head);
        p.Fill(Shape::RoundRect({c.x, back - 2}, {6, 3}, 1), tail);
    } else {
        const float hx = f.noseW / 2 - 6, tx = f.tailW / 2 - 7;
        for (float sx : {-1.0f, 1.0f}) {
            if (f.extra != Extra::RallyLamps)
                p.Fill(Shape::RoundRect({c.x + sx * hx, front + 3}, {std::min(10.0f, hx), 5}, 2), head);
            p.Fill(Shape::RoundRect({c.x + sx * tx, back - 2}, {9, 4}, 2), tail);
        }
    }
}

td::SpritePtr PaintOrGet(const std::string& key, const CarSetup& car, bool perfect) {
    td::SpriteFactory& f = td::SpriteFactory::Instance();
    if (key.empty()) return nullptr;
    if (f.Has(key)) return f.Get(key);
    td::SpriteLayout layout;
    layout.w = kW;
    layout.h = kH;
    layout.pixelsPerUnit = 100;
    // Painted when first drawn or read: a screen that lists every car costs nothing until it shows.
    return f.PaintLater(key, layout,
                        [look = car.Look, perfect](td::Painter& p) { PaintCar(p, look, perfect); });
}

} // namespace

td::SpritePtr CarArt::Body(const CarSetup& car) {
    return PaintOrGet(car.Image, car, false);
}

td::SpritePtr CarArt::PerfectBody(const CarSetup& car) {
    return PaintOrGet(car.PerfectImage, car, true);
}
