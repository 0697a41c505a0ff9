/*
 * Paints every picture of the level screens in code and hands each out as a sprite. The public
 * functions clamp their argument, form a key from it and give SpriteFactory a layout with a paint
 * callback; the painters above them do the drawing when that callback runs. No state is shared
 * between painters: each gets the Painter and draws in pixel coordinates of its own picture, y
 * growing downwards. Order matters inside a painter, because later shapes cover earlier ones, so
 * shadows and glows come first and highlights last.
 */
#include "ui/levels/LevelArt.h"
#include "engine/render/Painter.h"
#include "engine/render/SpriteFactory.h"
#include <algorithm>
#include <cmath>
#include <string>

namespace LevelArt {

using td::Color;
using td::Paint;
using td::Painter;
using td::Shape;
using td::Vec2;

namespace {

// Gradient ends for the body of a cup, plus a darker tone for its outline and the star's shade.
struct Metal {
    Color light, dark, edge;
};

// PaintCup indexes this table directly with the cup number, so the rows must stay in the order
// none, bronze, silver, gold.
constexpr Metal kMetals[] = {
    {Color::Hex(0xFFFFFF), Color::Hex(0xFFFFFF), Color::Hex(0xFFFFFF)}, // none: outline only
    {Color::Hex(0xF2B27A), Color::Hex(0xA8582A), Color::Hex(0x6E3414)}, // bronze
    {Color::Hex(0xF4F7FB), Color::Hex(0x98A2B6), Color::Hex(0x5C667A)}, // silver
    {Color::Hex(0xFFE680), Color::Hex(0xD9961A), Color::Hex(0x8A5A00)}, // gold
};

// The default of 100 pixels per unit makes a 256 pixel cup 2.56 units wide; the terrain pieces
// pass 64, so their 128 pixels come to 2 units.
td::SpriteLayout Layout(int w, int h, float ppu = 100) {
    td::SpriteLayout l;
    l.w = w;
    l.h = h;
    l.pixelsPerUnit = ppu;
    return l;
}

// The bowl, the two handles, the stem and the foot of a cup, centred across a 256 x 256 picture.
void CupShapes(Shape& bowl, Shape& left, Shape& right, Shape& stem, Shape& foot) {
    // The points mirror about x = 128 (62 and 194, 72 and 184, 104 and 152). The parts stack with
    // small overlaps so no gap shows: the bowl ends at y 146, the stem runs from 145 to 187 and
    // the foot from 183 to 205. Moving one part means moving its neighbours.
    const Vec2 pts[] = {{62, 44}, {194, 44}, {184, 108}, {152, 146}, {104, 146}, {72, 108}};
    bowl = Shape::Polygon(pts, 6, 10);
    // Angles are in degrees. The left handle sweeps 100 to 260, around 180, and the right one -80
    // to 80, around 0, so both open towards the bowl.
    left = Shape::Arc({66, 82}, 30, 12, 100, 260);
    right = Shape::Arc({190, 82}, 30, 12, -80, 80);
    stem = Shape::RoundRect({128, 166}, {28, 42}, 6);
    foot = Shape::RoundRect({128, 194}, {100, 22}, 9);
}

// Draws the plinth for any index, then either the empty outline or a metal cup. Zero and below
// take the outline branch, which returns before the metal table is read.
void PaintCup(Painter& p, int index) {
    Shape bowl, left, right, stem, foot;
    CupShapes(bowl, left, right, stem, foot);
    const Shape plinth = Shape::RoundRect({128, 224}, {150, 34}, 10);
    p.Shadow(plinth, 10, {0, 6}, Color{0, 0, 0, 0.35f});
    // The gradient ends are the plinth's own edges: centre 224 with height 34 gives 207 to 241.
    p.Fill(plinth, Paint::Linear({0, 207}, Color::Hex(0x5B3A29), {0, 241}, Color::Hex(0x3A2418)));
    p.Fill(Shape::RoundRect({128, 224}, {110, 12}, 4), Color{1, 1, 1, 0.16f});
    if (index <= 0) {
        // No cup: the place where one would stand, drawn as a faint outline.
        const Color line{1, 1, 1, 0.38f};
        // Bowl, stem and foot are solid shapes and need a stroke to become outlines. The handles
        // are already strips 12 wide, so they are filled below instead.
        for (const Shape* s : {&bowl, &stem, &foot})
            p.Stroke(*s, 6, Paint::Solid(line));
        p.Fill(left, line);
        p.Fill(right, line);
        // Two crossing strokes over the bowl mark the missing cup.
        p.Fill(Shape::Segment({104, 72}, {152, 118}, 6), line);
        p.Fill(Shape::Segment({152, 72}, {104, 118}, 6), line);
        return;
    }
    // The upper bound is held here and the lower one by the early return, so the index stays
    // within 1 to 3.
    const Metal& m = kMetals[std::min(index, 3)];
    // One gradient in picture coordinates serves every part, so the light runs across the whole
    // cup from top left to bottom right instead of starting again on each piece.
    const Paint body = Paint::Linear({60, 40}, m.light, {196, 150}, m.dark);
    p.Shadow(bowl, 14, {0, 8}, Color{0, 0, 0, 0.3f});
    // Handles, stem and foot go down before the bowl, which then covers the places where they join
    // it.
    for (const Shape* s : {&left, &right, &stem, &foot}) {
        p.Fill(*s, body);
    }
    p.Fill(bowl, body);
    p.Stroke(bowl, 3, Paint::Solid(m.edge.WithAlpha(0.6f)));
    p.Fill(Shape::RoundRect({128, 48}, {132, 10}, 5), m.light);
    // A shine down the left of the bowl and a star on its front.
    p.Fill(Shape::Segment({84, 60}, {94, 110}, 6), Color{1, 1, 1, 0.55f});
    // A slightly larger dark star, shifted 2 pixels right and down, sits under the white one and
    // gives it a raised edge.
    p.Fill(Shape::Star({132, 92}, 26, 11, 5, 2), m.edge.WithAlpha(0.75f));
    p.Fill(Shape::Star({130, 90}, 24, 10, 5, 2), Color{1, 1, 1, 0.85f});
}

// Draws three stars whatever the count; those with an index below it are gold and the rest are
// dim. A count of 2 lights the left and middle stars and leaves the right one dark. The middle
// star is larger and higher, 36 against 30.
void PaintStars(Painter& p, int count) {
    const Vec2 centres[] = {{44, 50}, {120, 40}, {196, 50}};
    const float sizes[] = {30, 36, 30};
    for (int i = 0; i < 3; ++i) {
        const Shape star = Shape::Star(centres[i], sizes[i], sizes[i] * 0.47f, 5, 3);
        if (i < count) {
            p.Shadow(star, 5, {0, 3}, Color{0.4f, 0.2f, 0, 0.45f});
            // The gradient spans the star from tip to base; for the first star that is y 20 to 80.
            p.Fill(star, Paint::Linear(centres[i] - Vec2{0, sizes[i]}, Color::Hex(0xFFE680),
                                       centres[i] + Vec2{0, sizes[i]}, Color::Hex(0xF2A30F)));
            p.Stroke(star, 2.5f, Paint::Solid(Color::Hex(0xB36B00)));
        } else {
            p.Fill(star, Color{0, 0, 0, 0.32f});
            p.Stroke(star, 2.5f, Paint::Solid(Color{1, 1, 1, 0.35f}));
        }
    }
}

// Shut and open share the box and ribbon; only the lid's place and turn, the glow and the sparkles
// differ.
void PaintGift(Painter& p, bool open) {
    const Color red0 = Color::Hex(0xFF5D73), red1 = Color::Hex(0xC81E45), gold = Color::Hex(0xFFD43B);
    const Shape box = Shape::RoundRect({128, 178}, {176, 124}, 14);
    p.Shadow(box, 14, {0, 10}, Color{0, 0, 0, 0.4f});
    // Painted before the box, whose top edge is at y 116, so the box covers the lower part and the
    // light seems to rise from inside.
    if (open) p.Glow(Shape::RoundRect({128, 124}, {120, 12}, 6), 36, Color{1, 0.9f, 0.45f, 0.8f});
    p.Fill(box, Paint::Linear({0, 116}, red0, {0, 240}, red1));
    p.Fill(Shape::RoundRect({128, 178}, {34, 124}, 4), gold);
    p.Fill(Shape::RoundRect({128, 178}, {12, 124}, 3), Color{1, 1, 1, 0.3f});
    // The shut lid is centred at y 108 and 44 high, so it spans 86 to 130 and overlaps the box by
    // 14 pixels. Open, it moves up to 62, left to 100 and tilts by 16 degrees.
    const float lidY = open ? 62 : 108, turn = open ? -16 : 0;
    const Vec2 lidC{open ? 100.0f : 128.0f, lidY};
    const Shape lid = Shape::RoundRect(lidC, {196, 44}, 12, turn);
    p.Shadow(lid, 8, {0, 5}, Color{0, 0, 0, 0.3f});
    p.Fill(lid, Paint::Linear({0, lidY - 22}, red0, {0, lidY + 22}, red1));
    p.Fill(Shape::RoundRect(lidC, {36, 44}, 4, turn), gold);
    // The bow on the lid.
    const Vec2 knot = lidC + Vec2{0, -24};
    // The bow is placed from the knot, which is placed from the lid's centre, so it moves along
    // when the lid opens.
    p.Fill(Shape::Segment(knot, knot + Vec2{-42, -26}, 16), gold);
    p.Fill(Shape::Segment(knot, knot + Vec2{42, -26}, 16), gold);
    p.Fill(Shape::Circle(knot + Vec2{-42, -26}, 18), gold);
    p.Fill(Shape::Circle(knot + Vec2{42, -26}, 18), gold);
    // The darker circles of radius 8 inside the gold ones of 18 leave a ring 10 wide, which reads
    // as a loop of ribbon.
    p.Fill(Shape::Circle(knot + Vec2{-42, -26}, 8), Color::Hex(0xE0A800));
    p.Fill(Shape::Circle(knot + Vec2{42, -26}, 8), Color::Hex(0xE0A800));
    p.Fill(Shape::Circle(knot, 14), Color::Hex(0xF2C12E));
    if (open) {
        // Four points with an inner radius of 3 against 14 give thin sparkles rather than solid
        // stars.
        for (const Vec2 s : {Vec2{196, 70}, Vec2{222, 118}, Vec2{168, 34}})
            p.Fill(Shape::Star(s, 14, 3, 4, 1), Color{1, 1, 0.85f, 0.95f});
    }
}

// ---------------------------------------------------------------- terrain, 128 x 128 each

using TerrainPaint = void (*)(Painter&);

void Dune(Painter& p) {
    p.Fill(Shape::RoundRect({64, 76}, {120, 56}, 28), Color::Hex(0xE9B872));
    p.Fill(Shape::RoundRect({74, 64}, {84, 34}, 17), Color::Hex(0xF4CD8E));
    p.Fill(Shape::Arc({64, 98}, 40, 4, 30, 150), Color{0.6f, 0.4f, 0.2f, 0.35f});
}
void Cactus(Painter& p) {
    const Color g = Color::Hex(0x3FA34D);
    // Terrain shadows fall right and down, which keeps the light coming from the top left across
    // the map. Keep that direction in new pieces; big ones such as the tree use {8, 10}, pebbles
    // only {3, 4}.
    p.Shadow(Shape::Circle({64, 70}, 26), 10, {6, 8}, Color{0, 0, 0, 0.3f});
    p.Fill(Shape::Circle({64, 64}, 24), g);
    for (int i = 0; i < 6; ++i) {
        // 1.047 radians is 60 degrees, so six arms close the circle. They reach 34 from the
        // centre, past the body's radius of 24.
        const float a = static_cast<float>(i) * 1.047f;
        p.Fill(Shape::Segment({64, 64}, {64 + 34 * std::cos(a), 64 + 34 * std::sin(a)}, 9), g);
    }
    p.Fill(Shape::Circle({64, 64}, 10), Color::Hex(0x7CD67F));
    p.Fill(Shape::Circle({58, 58}, 3), Color::Hex(0xFFE680));
}
void Rock(Painter& p) {
    const Vec2 pts[] = {{26, 80}, {40, 40}, {78, 28}, {104, 52}, {100, 92}, {56, 104}};
    const Shape s = Shape::Polygon(pts, 6, 8);
    p.Shadow(s, 8, {6, 8}, Color{0, 0, 0, 0.35f});
    p.Fill(s, Paint::Linear({30, 30}, Color::Hex(0xB08968), {100, 100}, Color::Hex(0x7F5539)));
    p.Fill(Shape::Segment({50, 50}, {78, 40}, 4), Color{1, 1, 1, 0.25f});
}
void SandTile(Painter& p) {
    p.Fill(Shape::RoundRect({64, 64}, {116, 116}, 10), Color::Hex(0xE3C08D));
    p.Stroke(Shape::RoundRect({64, 64}, {116, 116}, 10), 4, Paint::Solid(Color::Hex(0xC49A6C)));
    p.Fill(Shape::Segment({30, 40}, {58, 60}, 2), Color{0.5f, 0.35f, 0.2f, 0.4f});
    p.Fill(Shape::Segment({58, 60}, {52, 92}, 2), Color{0.5f, 0.35f, 0.2f, 0.4f});
}
// Squares turned by 45 degrees. The outer one, 84 wide, measures about 119 from corner to corner
// before rounding, which just fits the 128 pixel picture.
void SandDiamond(Painter& p) {
    p.Fill(Shape::RoundRect({64, 64}, {84, 84}, 8, 45), Color::Hex(0xD9A566));
    p.Fill(Shape::RoundRect({64, 64}, {44, 44}, 6, 45), Color::Hex(0xF0C987));
}
void Pebbles(Painter& p) {
    const Color c[] = {Color::Hex(0xC9B79C), Color::Hex(0xA68A64), Color::Hex(0xDDD0BB)};
    const Vec2 at[] = {{40, 44}, {82, 56}, {56, 88}, {92, 94}};
    // Radii shrink from 13 to 10 while the shadow shape stays at 14. There are four pebbles but
    // three colours, so the last one takes the first colour again.
    for (int i = 0; i < 4; ++i) {
        p.Shadow(Shape::Circle(at[i], 14), 5, {3, 4}, Color{0, 0, 0, 0.3f});
        p.Fill(Shape::Circle(at[i], 13.0f - static_cast<float>(i)), c[i % 3]);
    }
}
// Each corner radius is half the shape's height, 46 of 92 and 38 of 76, which makes the ends
// round. The water is 16 smaller both ways and leaves a bank of 8 all round.
void Pond(Painter& p) {
    p.Fill(Shape::RoundRect({64, 64}, {120, 92}, 46), Color::Hex(0x5E8C4A));
    p.Fill(Shape::RoundRect({64, 64}, {104, 76}, 38),
           Paint::Radial({56, 56}, 60, Color::Hex(0x4CC9F0), Color::Hex(0x1D6FA3)));
    p.Fill(Shape::Arc({52, 58}, 18, 3, 100, 170), Color{1, 1, 1, 0.5f});
}
void Reeds(Painter& p) {
    const Color g = Color::Hex(0x6A994E);
    for (int i = 0; i < 5; ++i) {
        const float x = 34.0f + 15.0f * static_cast<float>(i);
        // Odd stalks lean right by 8 and even ones left by 6, with tips at 30, 36 or 42. The first
        // runs from {34, 110} to {28, 30}. The head below repeats the same lean and step, so
        // change both lines together.
        p.Fill(Shape::Segment({x, 110}, {x + (i % 2 ? 8.0f : -6.0f), 30.0f + 6.0f * (i % 3)}, 3.5f), g);
        p.Fill(Shape::RoundRect({x + (i % 2 ? 8.0f : -6.0f), 34.0f + 6.0f * (i % 3)}, {9, 24}, 4.5f),
               Color::Hex(0x7F4F24));
    }
}
void LilyPad(Painter& p) {
    p.Fill(Shape::Circle({64, 64}, 52), Color::Hex(0x2A7AB0));
    p.Fill(Shape::Circle({60, 66}, 30), Color::Hex(0x55A630));
    // The notch is cut before the flower is painted, because the flower dips into the wedge and
    // would lose a piece if the order were reversed.
    p.Erase(Shape::Triangle({60, 66}, {96, 48}, {96, 84}));
    p.Fill(Shape::Circle({84, 40}, 16), Color::Hex(0x80B918));
    p.Fill(Shape::Circle({84, 40}, 6), Color::Hex(0xFF8FAB));
}
void Tree(Painter& p) {
    p.Shadow(Shape::Circle({68, 70}, 46), 12, {8, 10}, Color{0, 0, 0, 0.4f});
    p.Fill(Shape::Circle({64, 64}, 46), Color::Hex(0x2D6A4F));
    // The three lighter patches stay inside the crown's radius of 46, so the outline remains a
    // plain circle.
    p.Fill(Shape::Circle({50, 52}, 26), Color::Hex(0x40916C));
    p.Fill(Shape::Circle({80, 56}, 22), Color::Hex(0x40916C));
    p.Fill(Shape::Circle({62, 82}, 22), Color::Hex(0x52B788));
}
void Palm(Painter& p) {
    p.Shadow(Shape::Circle({66, 68}, 40), 10, {8, 10}, Color{0, 0, 0, 0.35f});
    for (int i = 0; i < 7; ++i) {
        // 0.897 radians is about a seventh of a turn. With seven fronds the two greens alternate
        // except where the last meets the first, both of them even.
        const float a = static_cast<float>(i) * 0.897f;
        const Vec2 tip{64 + 52 * std::cos(a), 64 + 52 * std::sin(a)};
        p.Fill(Shape::Segment({64, 64}, tip, 9), i % 2 ? Color::Hex(0x38B000) : Color::Hex(0x70E000));
    }
    p.Fill(Shape::Circle({64, 64}, 10), Color::Hex(0x8D6E63));
}
void Fern(Painter& p) {
    p.Fill(Shape::Star({64, 64}, 56, 18, 8, 6), Color::Hex(0x1B4332));
    // Eight points stand 45 degrees apart, so a turn of 22 puts the light points about midway
    // between the dark ones.
    p.Fill(Shape::Star({64, 64}, 40, 14, 8, 5, 22), Color::Hex(0x2D6A4F));
}
void House(Painter& p) {
    // This shape only casts the shadow. The two slopes painted next cover the same area, y 26 to
    // 64 and 64 to 102, and meet at the ridge line.
    const Shape roof = Shape::RoundRect({64, 64}, {96, 76}, 6);
    p.Shadow(roof, 8, {8, 10}, Color{0, 0, 0, 0.4f});
    p.Fill(Shape::RoundRect({64, 45}, {96, 38}, 5), Color::Hex(0xD8572A));
    p.Fill(Shape::RoundRect({64, 83}, {96, 38}, 5), Color::Hex(0xA63C1B));
    p.Fill(Shape::Segment({16, 64}, {112, 64}, 3), Color::Hex(0x6F1D1B));
    p.Fill(Shape::RoundRect({92, 40}, {14, 14}, 2), Color::Hex(0x6D6875));
}
void Hut(Painter& p) {
    p.Shadow(Shape::Circle({64, 64}, 42), 10, {8, 10}, Color{0, 0, 0, 0.4f});
    p.Fill(Shape::Circle({64, 64}, 42), Color::Hex(0xDDA15E));
    for (int i = 0; i < 8; ++i) {
        // 0.785 radians is 45 degrees, giving eight evenly spaced thatch lines.
        const float a = static_cast<float>(i) * 0.785f;
        p.Fill(Shape::Segment({64, 64}, {64 + 42 * std::cos(a), 64 + 42 * std::sin(a)}, 2),
               Color::Hex(0xBC6C25));
    }
    p.Fill(Shape::Circle({64, 64}, 8), Color::Hex(0x8B5A2B));
}
void Field(Painter& p) {
    p.Fill(Shape::RoundRect({64, 64}, {116, 92}, 8), Color::Hex(0x99D98C));
    for (int i = 0; i < 5; ++i) {
        // Furrows fall at 30, 47, 64, 81 and 98, inside the plot's 18 to 110.
        const float y = 30.0f + 17.0f * static_cast<float>(i);
        p.Fill(Shape::Segment({14, y}, {114, y}, 3.5f), Color::Hex(0x52B69A));
    }
}
void Well(Painter& p) {
    p.Shadow(Shape::Circle({64, 64}, 30), 8, {5, 7}, Color{0, 0, 0, 0.4f});
    p.Fill(Shape::Circle({64, 64}, 30), Color::Hex(0x9E9E9E));
    p.Fill(Shape::Circle({64, 64}, 19), Color::Hex(0x1D3557));
    // The beam runs from 30 to 98 and sticks out 4 pixels past the stone rim on either side.
    p.Fill(Shape::Segment({30, 64}, {98, 64}, 4), Color::Hex(0x7F5539));
}
void Grass(Painter& p) {
    const Color g = Color::Hex(0x57CC99);
    for (int i = 0; i < 6; ++i) {
        // All blades share one root at {64, 104} and fan out to x 30 through 95, with three tip
        // heights taken in turn.
        const float x = 30.0f + 13.0f * static_cast<float>(i);
        p.Fill(Shape::Segment({64, 104}, {x, 36.0f + 10.0f * static_cast<float>(i % 3)}, 3.5f), g);
    }
}
void Flower(Painter& p) {
    for (int i = 0; i < 5; ++i) {
        // 1.2566 radians is 72 degrees for five petals. They begin 7 pixels from the middle, and
        // the centre disc of radius 12, painted last, closes that hole.
        const float a = static_cast<float>(i) * 1.2566f;
        p.Fill(Shape::Circle({64 + 22 * std::cos(a), 64 + 22 * std::sin(a)}, 15), Color::Hex(0xFFAFCC));
    }
    p.Fill(Shape::Circle({64, 64}, 12), Color::Hex(0xFFD43B));
}

// The key names the picture to the factory, so two different pictures must not share one.
struct SetEntry {
    const char* key;
    TerrainPaint paint;
};

// Keeps the order of the entries, so a position in the returned list stands for a fixed picture.
std::vector<td::SpritePtr> Make(const std::initializer_list<SetEntry>& entries) {
    std::vector<td::SpritePtr> out;
    for (const SetEntry& e : entries)
        out.push_back(td::SpriteFactory::Instance().PaintLater(e.key, Layout(128, 128, 64), e.paint));
    return out;
}

} // namespace

// Clamping comes before the key is formed, so key and picture agree: Cup(7) asks for
// "level_cup_3". The painter captures the index by value because it can run after this call has
// returned.
td::SpritePtr Cup(int index) {
    index = std::clamp(index, 0, 3);
    return td::SpriteFactory::Instance().PaintLater("level_cup_" + std::to_string(index), Layout(256, 256),
                                                    [index](Painter& p) { PaintCup(p, index); });
}

// Follows the same pattern as Cup; a count of -1 gives the badge with no gold stars.
td::SpritePtr Stars(int count) {
    count = std::clamp(count, 0, 3);
    return td::SpriteFactory::Instance().PaintLater("level_stars_" + std::to_string(count), Layout(240, 88),
                                                    [count](Painter& p) { PaintStars(p, count); });
}

td::SpritePtr GiftBox(bool open) {
    return td::SpriteFactory::Instance().PaintLater(open ? "level_gift_open" : "level_gift", Layout(256, 256),
                                                    [open](Painter& p) { PaintGift(p, open); });
}

// Sets differ in length: Villages has four pieces, the others three, so callers should use the
// list's size.
std::vector<td::SpritePtr> TerrainSet(Terrain set) {
    switch (set) {
    case Terrain::Deserts:
        return Make({{"map_dune", Dune}, {"map_cactus", Cactus}, {"map_rock", Rock}});
    case Terrain::SandTiles:
        return Make(
            {{"map_sand_tile", SandTile}, {"map_sand_diamond", SandDiamond}, {"map_pebbles", Pebbles}});
    case Terrain::Wetlands:
        return Make({{"map_pond", Pond}, {"map_reeds", Reeds}, {"map_lily", LilyPad}});
    case Terrain::Jungles:
        return Make({{"map_tree", Tree}, {"map_palm", Palm}, {"map_fern", Fern}});
    case Terrain::Villages:
        return Make({{"map_house", House}, {"map_hut", Hut}, {"map_field", Field}, {"map_well", Well}});
    // Meadows leaves the switch for the return below, which also serves any value outside the
    // enum, so the result is never empty.
    case Terrain::Meadows:
        break;
    }
    return Make({{"map_grass", Grass}, {"map_flower", Flower}, {"map_stone", Pebbles}});
}

} // namespace LevelArt
