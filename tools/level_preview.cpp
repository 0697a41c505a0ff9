// For the people who make levels: draws a level's whole track from above, and
// checks every level of the levels file.
//
//   level_preview --level N --out level.png [--file PATH]
//   level_preview --check [--file PATH]
//
// The picture is a map of the track as the game lays it: every piece numbered
// in laying order (the numbers the level strings and the check use), the pins,
// the coin slot each piece shows, the obstacles the factory lays, the start
// piece with the car and the finish line, under a title with the level's number,
// name and goal.
//
// --check lays every level and prints one line per problem, naming the level
// and the piece: strings that break the grammar or are too short, a finish line
// on a turning piece or not ahead of the start piece, pieces that lie on other
// pieces (the back turn's crossing of its own entry leg is meant to be), and
// whatever else the game's loader refuses. Exit 1 when there is any, 0 with a
// summary line when there is none, 2 on a usage error or a file that cannot be
// read.
#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/HeadlessDevice.h"
#include "engine/render/Painter.h"
#include "engine/render/Texture.h"
#include "levels/LevelManager.h"
#include "scenes/GameTables.h"
#include "scenes/LevelTrackCheck.h"
#include "track/RoadFactory.h"
#include "track/RoadTemplates.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using CorvidGames::BaseLevel;
using td::Color;
using td::Shape;
using td::Vec2;

constexpr int kUsage = 2;

// Prints the reason, if there is one, and then the usage text. It returns the exit code so that a
// caller can leave with it in one statement.
int Usage(const char* why) {
    if (why) std::fprintf(stderr, "level_preview: %s\n", why);
    std::fprintf(stderr, "usage: level_preview --level N --out FILE.png [--file PATH]\n"
                         "       level_preview --check [--file PATH]\n");
    return kUsage;
}

// ---------------------------------------------------------------- reading

// The levels as far as the track and the title need them, read leniently so that a level
// whose other fields the loader refuses is still laid and checked.
bool ReadLevels(const std::string& path, std::vector<BaseLevel>& out, std::vector<std::string>& loaderErrors,
                std::string& unreadable) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        unreadable = "cannot read " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    // The third argument turns exceptions off: text that does not parse comes back as a discarded
    // value, tested on the next line.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false, /*ignore_comments=*/true);
    if (doc.is_discarded()) {
        unreadable = path + " is not JSON";
        return false;
    }
    // A field that is absent or of another type gives an empty string here, and 0 in `num` below,
    // where a direct read would throw.
    auto str = [](const nlohmann::json& o, const char* k) {
        return o.is_object() && o.contains(k) && o[k].is_string() ? o[k].get<std::string>() : std::string();
    };
    auto num = [](const nlohmann::json& o, const char* k) {
        return o.is_object() && o.contains(k) && o[k].is_number() ? o[k].get<float>() : 0.0f;
    };
    // A document without a "levels" array yields no levels here, but it still goes to the loader
    // below and is not called unreadable.
    nlohmann::json* list = doc.is_object() && doc.contains("levels") ? &doc["levels"] : nullptr;
    if (list && list->is_array()) {
        for (nlohmann::json& l : *list) {
            BaseLevel level;
            level.Name = str(l, "Name");
            level.Description = str(l, "Description");
            CorvidGames::ParseLevelModeType(str(l, "Type"), level.Type);
            level.ColorLevel = static_cast<int>(num(l, "ColorLevel"));
            // This gives `e` something to refer to when the level has no entry, so every read
            // below falls back to its default.
            nlohmann::json none = nlohmann::json::object();
            // `e` refers into `doc` itself, so the strings replaced at the end of this loop are
            // also replaced in the text the loader gets.
            nlohmann::json& e = l.is_object() && l.contains("entry") ? l["entry"] : none;
            CorvidGames::LevelRoadEntry& r = level.entry;
            r.LevelRoadString = str(e, "LevelRoadString");
            r.ShowCoinString = str(e, "ShowCoinString");
            r.CoinPositionString = str(e, "CoinPositionString");
            r.ObstacleString = str(e, "ObstacleString");
            r.levelModeTypes = level.Type;
            r.FinishTime = num(e, "FinishTime");
            r.FinishTimeFirst = num(e, "FinishTimeFirst");
            r.FinishTimeSecond = num(e, "FinishTimeSecond");
            r.FinishTimeThird = num(e, "FinishTimeThird");
            r.CoinCountFirst = num(e, "CoinCountFirst");
            r.CoinCountSecond = num(e, "CoinCountSecond");
            r.CoinCountThird = num(e, "CoinCountThird");
            // The level is stored with its real strings before those in `doc` are overwritten.
            // Swapping the two steps would make every level the same plain track.
            out.push_back(level);
            // The loader is asked about everything but the four strings, which the track
            // check reports in its own words; a plain valid track stands in for them.
            if (e.is_object())
                for (const char* k :
                     {"LevelRoadString", "ShowCoinString", "CoinPositionString", "ObstacleString"})
                    if (e.contains(k) && e[k].is_string()) e[k] = "2 2 2 2 2 2 2";
        }
    }
    // The loader's levels are dropped when the function returns; what the caller gets from it is
    // the list of errors.
    std::vector<BaseLevel> loaded;
    // The loader is given just the part after the last slash as the source's name: "levels/a.json"
    // becomes "a.json".
    std::string name = path;
    const std::size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    CorvidGames::LevelManager::LoadText(doc.dump(), name, loaded, loaderErrors);
    // Loader errors do not make the result false. False means that the file could not be read or
    // parsed, with the reason in `unreadable`.
    return true;
}

// ---------------------------------------------------------------- drawing

struct Look {
    // This is the fallback; Preview replaces it with the level's own background when the colour
    // table loads.
    Color background = Color::Hex(0x2E1A5E);
    Color kerb = Color::Hex(0xE4E6EE);
    Color asphalt = Color::Hex(0x2C2F3A);
    Color mark = Color::White().WithAlpha(0.22f);
    Color pin = Color::Hex(0xF7F7FA);
    Color pinRing = Color::Hex(0x4CC9F0);
    Color coin = Color::Hex(0xFFD43B);
    Color coinRim = Color::Hex(0xD99A00);
    Color obstacle = Color::Hex(0xFF5A5F);
    Color start = Color::Hex(0x2FD37A);
    Color overlap = Color::Hex(0xFF3B30);
    Color text = Color::Hex(0xF4F4F8);
    Color dim = Color::Hex(0xC9C9D6);
};

// Picture pixels, unlike the kerb width below.
constexpr float kHeader = 170, kFooter = 86, kMargin = 48;
constexpr float kKerb = 0.24f; // world units of edge line on each side

// Maps the world, where y goes up, to the picture, where y goes down. Fit fills in every value,
// and the painting code converts through P for points and L for lengths.
struct Canvas {
    int w = 1080, h = 1440;
    float scale = 10; // pixels per world unit
    Vec2 worldMin, worldMax;
    float ox = 0, oy = 0;
    // The world's top-left corner lands on (ox, oy). With a scale of 10, a point 3 units right of
    // worldMin.x and 2 below worldMax.y lies 30 pixels right of and 20 below that corner.
    Vec2 P(Vec2 world) const {
        return {ox + (world.x - worldMin.x) * scale, oy + (worldMax.y - world.y) * scale};
    }
    float L(float world) const { return world * scale; }
};

// Chooses the picture's size and the largest scale at which the padded track fits between header
// and footer, then centres it there.
Canvas Fit(const LaidLevel& laid) {
    Canvas c;
    // Room round the ground for the labels beside the road.
    const Vec2 pad{2.5f, 1.0f};
    // The padding counts on both sides, so it adds 5 units to the width and 2 to the height.
    const Vec2 size = laid.max - laid.min + pad * 2;
    // Portrait for tall tracks, square for the rest.
    if (size.x > size.y * 0.8f) c.w = c.h = 1280;
    // A portrait picture leaves 984 by 1088 pixels for the track, a square one 1184 by 928.
    const float areaW = c.w - 2 * kMargin, areaH = c.h - kHeader - kFooter - 2 * kMargin;
    // The tighter direction decides, so the track keeps its proportions. A padded track of 50 by
    // 100 units gets min(984 / 50, 1088 / 100) = 10.88 pixels per unit. The cap of 40 keeps a very
    // short track from being blown up.
    c.scale = std::min({areaW / std::max(size.x, 1.0f), areaH / std::max(size.y, 1.0f), 40.0f});
    c.worldMin = laid.min - pad;
    c.worldMax = laid.max + pad;
    // Half of the room left over goes on each side. In the example of 50 by 100 units the track is
    // 544 pixels wide, so ox = 48 + 220 = 268.
    c.ox = kMargin + (areaW - size.x * c.scale) * 0.5f;
    c.oy = kHeader + kMargin + (areaH - size.y * c.scale) * 0.5f;
    return c;
}

// The quad stretched along the road by `along` at both ends and narrowed by `inset` on each side.
Shape QuadShape(const Canvas& c, const RoadQuad& q, float along, float inset) {
    // p[0] left and p[1] right at the start, p[2] right and p[3] left at the end.
    Vec2 l0 = q.p[0], r0 = q.p[1], r1 = q.p[2], l1 = q.p[3];
    // This runs from the start edge to the end edge. Sums of the corners serve as well as their
    // midpoints, because only the direction is kept.
    const Vec2 dir = ((l1 + r1) - (l0 + r0)).Normalized();
    // Moves a corner towards the other corner of the same edge. A negative inset moves it
    // outwards, which the shadow uses to reach past the road.
    auto in = [&](Vec2 a, Vec2 b) { return a + (b - a).Normalized() * inset; };
    // The corners go round the quad in order; swapping the last two would make the outline cross
    // itself.
    const Vec2 pts[4] = {c.P(in(l0, r0) - dir * along), c.P(in(r0, l0) - dir * along),
                         c.P(in(r1, l1) + dir * along), c.P(in(l1, r1) + dir * along)};
    return Shape::Polygon(pts, 4);
}

// Paints the quads from `from` up to but not including `to`, in separate passes: shadows, then
// kerbs, then asphalt. Painting each quad whole would lay its kerb over the asphalt of the one
// before.
void PaintRoad(td::Painter& p, const Canvas& c, const Look& look, const RoadFootprint& g, std::size_t from,
               std::size_t to, bool shadow) {
    // One and a half pixels in world units, 0.15 at a scale of 10. The asphalt is lengthened by
    // this at both ends, so neighbouring quads overlap and no kerb shows through at the joins.
    const float seam = 1.5f / c.scale;
    if (shadow)
        for (std::size_t k = from; k < to; ++k)
            p.Shadow(QuadShape(c, g.quads[k], 0, -0.1f), c.L(0.5f), {c.L(0.15f), c.L(0.3f)},
                     Color::Black().WithAlpha(0.55f));
    for (std::size_t k = from; k < to; ++k)
        p.Fill(QuadShape(c, g.quads[k], 0, 0), look.kerb);
    // The asphalt is narrower than the quad by kKerb on each side, and the strips left uncovered
    // are the visible edge lines.
    for (std::size_t k = from; k < to; ++k)
        p.Fill(QuadShape(c, g.quads[k], seam, kKerb), look.asphalt);
}

// Chevrons along the road showing the way the car drives.
void PaintDirection(td::Painter& p, const Canvas& c, const Look& look, const RoadFootprint& g) {
    // Turns read by their curve; their middle carries the piece number.
    if (g.type != RoadTypes::Straight || g.centre.size() < 2) return;
    const Vec2 a = g.centre.front(), b = g.centre.back();
    // `side` is the driving direction turned a quarter to the left.
    const Vec2 d = (b - a).Normalized(), side{-d.y, d.x};
    const Vec2 at = (a + b) * 0.5f + d * 1.25f;
    const float s = 0.45f;
    // For a road going up, the tip is 0.45 above `at` and the two arms end 0.45 below it, 0.54 to
    // the left and right.
    const Vec2 tip = at + d * s, l = at - d * s + side * s * 1.2f, r = at - d * s - side * s * 1.2f;
    // The minimum width in pixels keeps the mark visible when a long track is drawn small.
    p.Fill(Shape::Segment(c.P(l), c.P(tip), std::max(1.2f, c.L(0.07f))), look.mark);
    p.Fill(Shape::Segment(c.P(tip), c.P(r), std::max(1.2f, c.L(0.07f))), look.mark);
}

void PaintChecker(td::Painter& p, const Canvas& c, Vec2 at, float rotation, float depth) {
    const float a = rotation * td::kDeg2Rad;
    // The line's own axes for a rotation in degrees, counter-clockwise. At 0 they are (1, 0) and
    // (0, 1); at 90, right is (0, 1) and up is (-1, 0).
    const Vec2 right{std::cos(a), std::sin(a)}, up{-std::sin(a), std::cos(a)};
    const int across = 8;
    const float cell = RoadTemplates::kRoadWidth / across;
    // At least two rows, since a single row would not read as a checker.
    const int rows = std::max(2, static_cast<int>(std::round(depth / cell)));
    for (int i = 0; i < across; ++i)
        for (int j = 0; j < rows; ++j) {
            // Half a cell is added to reach each cell's middle, and half the extent is taken off
            // so that the pattern is centred on `at`.
            const Vec2 centre = at + right * ((i + 0.5f) * cell - RoadTemplates::kHalfWidth) +
                                up * ((j + 0.5f) * cell - rows * cell * 0.5f);
            const bool white = (i + j) % 2 == 0;
            // The extra 0.6 pixel makes neighbouring cells overlap slightly and hides gaps between
            // them. The rotation is negated because y goes down in the picture, which reverses the
            // sense of a turn.
            p.Fill(Shape::RoundRect(c.P(centre), {c.L(cell) + 0.6f, c.L(cell) + 0.6f}, 0, -rotation),
                   white ? Color::White() : Color::Hex(0x15161C));
        }
}

void PaintCar(td::Painter& p, const Canvas& c, Vec2 at, float rotation) {
    const float a = rotation * td::kDeg2Rad;
    const Vec2 up{-std::sin(a), std::cos(a)};
    // The car is drawn to scale until it would get too small to see. At 10 pixels per unit it
    // would be 6 by 10.5, so the minimum of 10 by 18 applies.
    const Vec2 size{std::max(c.L(0.6f), 10.0f), std::max(c.L(1.05f), 18.0f)};
    p.Shadow(Shape::RoundRect(c.P(at), size, size.x * 0.4f, -rotation), 4, {2, 3},
             Color::Black().WithAlpha(0.5f));
    p.Fill(Shape::RoundRect(c.P(at), size, size.x * 0.4f, -rotation), Color::Hex(0xF03E3E));
    // The windscreen is offset in pixels, after the conversion, so the y of the world direction
    // has to be flipped by hand.
    const Vec2 glass = c.P(at) + Vec2{up.x, -up.y} * (size.y * 0.16f);
    p.Fill(Shape::RoundRect(glass, {size.x * 0.7f, size.y * 0.22f}, size.x * 0.15f, -rotation),
           Color::Hex(0xBFE3FF));
}

// The position and radius are in pixels here, as they are for the coin and obstacle below, so the
// legend can use the same functions as the map.
void PaintPin(td::Painter& p, Vec2 at, float r, const Look& look) {
    p.Shadow(Shape::Circle(at, r), 3, {1, 2}, Color::Black().WithAlpha(0.5f));
    p.Fill(Shape::Circle(at, r), look.pinRing);
    p.Fill(Shape::Circle(at, r * 0.62f), look.pin);
}

void PaintCoin(td::Painter& p, Vec2 at, float r, const Look& look) {
    p.Shadow(Shape::Circle(at, r), 3, {1, 2}, Color::Black().WithAlpha(0.45f));
    p.Fill(Shape::Circle(at, r), look.coinRim);
    p.Fill(Shape::Circle(at, r * 0.78f), look.coin);
    // Negative y is up in the picture, so the highlight sits at the coin's upper left.
    p.Fill(Shape::Circle(at + Vec2{-r * 0.3f, -r * 0.3f}, r * 0.22f), Color::White().WithAlpha(0.8f));
}

void PaintObstacle(td::Painter& p, Vec2 at, float size, float rotation, bool maybe, const Look& look) {
    const Shape box = Shape::RoundRect(at, {size, size}, size * 0.18f, -rotation);
    // An obstacle that may turn out to be elsewhere is an outline with no fill or shadow, to tell
    // it from one that is certain.
    if (maybe) {
        p.Stroke(box, std::max(2.0f, size * 0.14f), td::Paint::Solid(look.obstacle));
        return;
    }
    p.Shadow(box, 3, {1, 2}, Color::Black().WithAlpha(0.5f));
    p.Fill(box, look.obstacle);
    p.Fill(Shape::RoundRect(at, {size * 0.5f, size * 0.5f}, size * 0.1f, -rotation), Color::Hex(0xB3262B));
}

// A piece of text to be drawn later. Labels are gathered while the shapes are painted and drawn by
// the device over the finished map, so no shape can cover them.
struct Label {
    std::string text;
    Vec2 at; // picture pixels, y down
    float px;
    td::FontFace face;
    Color color;
    td::HAlign h = td::HAlign::Center;
};

// Fixed(12.34f) gives "12.3". A number too long for the buffer is cut off by snprintf and does not
// overrun it.
std::string Fixed(float v, int decimals = 1) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// The counts are stored as floats, so this rounds where a plain cast would turn 2.9999 into 2.
std::string Whole(float v) {
    return std::to_string(static_cast<int>(std::lround(v)));
}

// The bytes \xC2\xB7 are a middle dot in UTF-8. A type without a case of its own gets just its
// name.
std::string GoalLine(const BaseLevel& level) {
    const CorvidGames::LevelRoadEntry& e = level.entry;
    const std::string type = CorvidGames::LevelModeTypeName(level.Type);
    switch (level.Type) {
    case LevelModeTypes::Timing:
        return type + "  \xC2\xB7  " + Fixed(e.FinishTime) + " s allowed  \xC2\xB7  3 stars within " +
               Fixed(e.FinishTimeFirst) + " s, 2 within " + Fixed(e.FinishTimeSecond) + " s, 1 within " +
               Fixed(e.FinishTimeThird) + " s";
    case LevelModeTypes::Collecting:
        return type + "  \xC2\xB7  3 stars at " + Whole(e.CoinCountFirst) + " coins, 2 at " +
               Whole(e.CoinCountSecond) + ", 1 at " + Whole(e.CoinCountThird);
    case LevelModeTypes::Racing:
        return type +
               "  \xC2\xB7  against four opponent cars  \xC2\xB7  3 stars for 1st, 2 for 2nd, 1 for 3rd";
    // These two types share a line with the star times; a time allowed is shown for Timing alone.
    case LevelModeTypes::Obstacle:
    case LevelModeTypes::Special:
        return type + "  \xC2\xB7  3 stars within " + Fixed(e.FinishTimeFirst) + " s, 2 within " +
               Fixed(e.FinishTimeSecond) + " s, 1 within " + Fixed(e.FinishTimeThird) + " s";
    }
    return type;
}

// Lays the level, paints the map, then draws the text over it and saves the picture. Later shapes
// cover earlier ones, so the order is grid, road, lines, pins, coins and obstacles, car, overlap
// marks, panels. Returns 0 when the picture is saved and 1 otherwise.
int Preview(const BaseLevel& level, int index, const std::string& outPath) {
    LaidLevel laid;
    std::string why;
    // A level without pieces is refused too, since there would be no ground to fit or number.
    // `why` can be empty in that case, hence the text of its own.
    if (!LevelTrackCheck::Lay(level, laid, why) || laid.pieces.empty()) {
        std::fprintf(stderr, "level_preview: %s: %s\n", LevelTrackCheck::LevelLabel(index, level).c_str(),
                     why.empty() ? "no pieces" : why.c_str());
        return 1;
    }
    Look look;
    StandartVaryGroup colours;
    // An index outside the table takes the nearest entry: with five colours, 9 becomes 4 and -1
    // becomes 0. If the table does not load or is empty, the default background stays.
    if (colours.Load() && colours.Count() > 0)
        look.background = colours[std::clamp(level.ColorLevel, 0, colours.Count() - 1)].BackgroundColor;

    const Canvas c = Fit(laid);
    td::Painter p(c.w, c.h, look.background);
    // The rectangle is one pixel larger than the picture on each side, so its own edges fall
    // outside.
    p.Fill(Shape::RoundRect({c.w * 0.5f, c.h * 0.5f}, {c.w + 2.0f, c.h + 2.0f}, 0), look.background);
    // A faint grid, one cell per straight's length, so distances read at a glance.
    const float cell = RoadTemplates::kStraightLength;
    const Color grid = Color::White().WithAlpha(0.05f);
    // The first line is the multiple of `cell` at or left of the picture's edge: with a cell of 4
    // and an edge at -9 it is -12. The grid therefore stays tied to the world's origin and does
    // not shift with the track's bounds.
    for (float x = std::floor(c.worldMin.x / cell) * cell; x <= c.worldMax.x + cell; x += cell) {
        const float px = c.P({x, 0}).x;
        p.Fill(Shape::RoundRect({px, c.h * 0.5f}, {1, c.h + 0.0f}, 0), grid);
    }
    for (float y = std::floor(c.worldMin.y / cell) * cell; y <= c.worldMax.y + cell; y += cell) {
        const float py = c.P({0, y}).y;
        p.Fill(Shape::RoundRect({c.w * 0.5f, py}, {c.w + 0.0f, 1}, 0), grid);
    }
    // Vignette.
    p.Fill(Shape::RoundRect({c.w * 0.5f, c.h * 0.5f}, {c.w + 2.0f, c.h + 2.0f}, 0),
           td::Paint::Radial({c.w * 0.5f, c.h * 0.55f}, c.h * 0.85f, Color::Black().WithAlpha(0),
                             Color::Black().WithAlpha(0.35f)));

    std::vector<RoadFootprint> ground;
    // One footprint for each piece in the same order, so the indices in an overlap are also the
    // piece numbers printed on the map.
    for (const LaidLevelPiece& piece : laid.pieces)
        ground.push_back(piece.ground);
    std::vector<RoadOverlap> overlaps;
    RoadFootprints::FindOverlaps(ground, overlaps);

    // The road, in laying order; a back turn's exit leg passes over its entry leg with a shadow.
    for (const LaidLevelPiece& piece : laid.pieces) {
        const RoadFootprint& g = piece.ground;
        const bool back = g.type == RoadTypes::LeftBackTurn || g.type == RoadTypes::RightBackTurn;
        if (back) {
            // The last quad of a back turn is its exit leg. It has to be painted in a second call:
            // in a single one, its shadow would lie under the asphalt of the entry leg and the
            // crossing would look flat.
            PaintRoad(p, c, look, g, 0, g.quads.size() - 1, false);
            PaintRoad(p, c, look, g, g.quads.size() - 1, g.quads.size(), true);
        } else {
            PaintRoad(p, c, look, g, 0, g.quads.size(), false);
        }
        PaintDirection(p, c, look, g);
    }

    // Start and finish.
    const float start = laid.pieces.size() > 2 ? laid.pieces[2].rotation : 0;
    // Piece 2 is the one the car starts on. A level with fewer pieces gets no start line, car or
    // START label, and `start` is then 0.
    if (laid.pieces.size() > 2) {
        const float a = start * td::kDeg2Rad;
        const Vec2 up{-std::sin(a), std::cos(a)};
        // The line lies a little behind the car's position, and it stops at the kerbs on both
        // sides.
        const Vec2 lineAt = laid.startAt - up * 0.35f;
        const Vec2 right{std::cos(a), std::sin(a)};
        p.Fill(Shape::Segment(c.P(lineAt - right * (RoadTemplates::kHalfWidth - kKerb)),
                              c.P(lineAt + right * (RoadTemplates::kHalfWidth - kKerb)),
                              std::max(2.0f, c.L(0.12f))),
               look.start);
    }
    for (const LaidLevelPiece& piece : laid.pieces)
        if (piece.finish) PaintChecker(p, c, piece.finishAt, piece.rotation, 0.75f);

    // Pins, coins and obstacles.
    const float mark = std::max(c.L(0.42f), 7.0f);
    // Every piece that is not straight has a pin at its pivot. `mark` is at least 7 pixels, so
    // pins, coins and obstacles stay readable on long tracks.
    for (const LaidLevelPiece& piece : laid.pieces)
        if (piece.ground.type != RoadTypes::Straight) PaintPin(p, c.P(piece.ground.pivot), mark, look);
    int coins = 0, obstacles = 0;
    for (const LaidLevelPiece& piece : laid.pieces) {
        if (piece.showsCoin) {
            PaintCoin(p, c.P(piece.coinAt), mark * 0.95f, look);
            ++coins;
        }
        // Values 1 to 3 name a slot counted from one, so 2 reads obstacleAt[1]. Values outside 1
        // to 4 draw nothing and are not counted.
        if (piece.obstacle >= 1 && piece.obstacle <= 3) {
            PaintObstacle(p, c.P(piece.obstacleAt[piece.obstacle - 1]), mark * 2.0f, piece.rotation, false,
                          look);
            ++obstacles;
        } else if (piece.obstacle == 4) {
            // The game picks slot 1 or 2 when it lays the piece.
            for (int k = 0; k < 2; ++k)
                PaintObstacle(p, c.P(piece.obstacleAt[k]), mark * 2.0f, piece.rotation, true, look);
            // Two outlines are drawn, but the game lays one obstacle, so the count goes up by one.
            ++obstacles;
        }
    }
    if (laid.pieces.size() > 2) PaintCar(p, c, laid.startAt, start);
    // The overlap marks come after everything on the road so that nothing hides them, and their
    // fill is see-through so that the pieces beneath can still be told apart.
    for (const RoadOverlap& o : overlaps) {
        p.Fill(Shape::Circle(c.P(o.at), std::max(c.L(1.6f), 14.0f)), look.overlap.WithAlpha(0.35f));
        p.Stroke(Shape::Circle(c.P(o.at), std::max(c.L(1.6f), 14.0f)), 3, td::Paint::Solid(look.overlap));
    }

    // Header and footer panels.
    p.Fill(Shape::RoundRect({c.w * 0.5f, kHeader * 0.5f - 20}, {c.w - 24.0f, kHeader - 4}, 22),
           Color::Black().WithAlpha(0.35f));
    p.Fill(Shape::RoundRect({c.w * 0.5f, c.h - kFooter * 0.5f}, {c.w - 24.0f, kFooter - 20}, 18),
           Color::Black().WithAlpha(0.35f));

    std::vector<Label> labels;
    // Piece numbers: the indices of the level strings.
    const float numberPx = std::clamp(c.L(0.9f), 13.0f, 22.0f);
    for (std::size_t i = 0; i < laid.pieces.size(); ++i) {
        const RoadFootprint& g = laid.pieces[i].ground;
        // The middle point of the centre line, so a turn's number sits on the bend itself.
        Vec2 px = c.P(g.centre[g.centre.size() / 2]);
        if (g.type == RoadTypes::Straight) {
            // Beside the road on the left, clear of the coins, obstacles and the car on it.
            const Vec2 d = (g.centre.back() - g.centre.front()).Normalized();
            // On a road going up, this is (-1, 0). Its y is negated below because the shift is
            // added in pixels: half the road's width plus most of the text's height.
            const Vec2 left{-d.y, d.x};
            px = c.P((g.centre.front() + g.centre.back()) * 0.5f) +
                 Vec2{left.x, -left.y} * (c.L(RoadTemplates::kHalfWidth) + numberPx * 0.9f);
        }
        labels.push_back({std::to_string(i), px, numberPx, td::FontFace::Title, look.text.WithAlpha(0.85f)});
    }
    if (laid.pieces.size() > 2) {
        const Vec2 d =
            (laid.pieces[2].ground.centre.back() - laid.pieces[2].ground.centre.front()).Normalized();
        // This points to the right of the driving direction, the side opposite the piece number,
        // so the two texts do not collide.
        const Vec2 side{d.y, -d.x};
        labels.push_back({"START", c.P(laid.startAt + side * (RoadTemplates::kHalfWidth + 1.4f)),
                          std::clamp(c.L(0.9f), 14.0f, 24.0f), td::FontFace::Heavy, look.start});
    }
    for (const LaidLevelPiece& piece : laid.pieces)
        if (piece.finish) {
            const float a = piece.rotation * td::kDeg2Rad;
            const Vec2 right{std::cos(a), std::sin(a)};
            labels.push_back({"FINISH", c.P(piece.finishAt + right * (RoadTemplates::kHalfWidth + 1.6f)),
                              std::clamp(c.L(0.9f), 14.0f, 24.0f), td::FontFace::Heavy, look.text});
        }
    // The text is centred 12 pixels above the circle's top edge; the numbers are the two pieces
    // that lie on each other.
    for (const RoadOverlap& o : overlaps)
        labels.push_back({"overlap " + std::to_string(o.first) + "/" + std::to_string(o.second),
                          c.P(o.at) + Vec2{0, -std::max(c.L(1.6f), 14.0f) - 12}, 18, td::FontFace::Heavy,
                          look.overlap});

    labels.push_back({"Level " + level.Name, {40, 52}, 46, td::FontFace::Heavy, look.text, td::HAlign::Left});
    labels.push_back({level.Description, {40, 96}, 24, td::FontFace::BodyBold, look.dim, td::HAlign::Left});
    labels.push_back({GoalLine(level), {40, 130}, 19, td::FontFace::Body, look.dim, td::HAlign::Left});
    labels.push_back({std::to_string(laid.pieces.size()) + " pieces",
                      {c.w - 40.0f, 52},
                      24,
                      td::FontFace::Title,
                      look.text,
                      td::HAlign::Right});
    int pins = 0;
    for (const LaidLevelPiece& piece : laid.pieces)
        if (piece.ground.type != RoadTypes::Straight) ++pins;
    // Without this note, a level whose string holds obstacle values would show none on the map and
    // give no reason.
    if (laid.ignoredObstacles > 0)
        labels.push_back({std::to_string(laid.ignoredObstacles) +
                              " obstacle values not laid: this goal type has no obstacles",
                          {c.w - 40.0f, 130},
                          17,
                          td::FontFace::BodyBold,
                          look.obstacle,
                          td::HAlign::Right});
    labels.push_back(
        {std::to_string(pins) + " turns  \xC2\xB7  " + std::to_string(coins) + " coins" +
             (obstacles > 0 ? "  \xC2\xB7  " + std::to_string(obstacles) + " obstacles" : std::string()),
         {c.w - 40.0f, 96},
         19,
         td::FontFace::BodyBold,
         look.dim,
         td::HAlign::Right});

    // Legend.
    const float ly = c.h - kFooter * 0.5f;
    // The left edge of the next legend entry. Its symbol is centred at lx + 8 and its text starts
    // at lx + 22.
    float lx = 48;
    // Adds the text and moves `lx` on to the next entry, so a symbol must be painted before its
    // legend call. The text's width is estimated at 8.8 pixels a character: "pin" moves lx by 22 +
    // 26.4 + 34 = 82.4.
    auto legend = [&](const char* text) {
        labels.push_back({text, {lx + 22, ly}, 18, td::FontFace::BodyBold, look.dim, td::HAlign::Left});
        lx += 22 + 8.8f * static_cast<float>(std::string(text).size()) + 34;
    };
    PaintPin(p, {lx + 8, ly}, 9, look);
    legend("pin");
    PaintCoin(p, {lx + 8, ly}, 9, look);
    legend("coin");
    PaintObstacle(p, {lx + 8, ly}, 18, 0, false, look);
    legend("obstacle");
    PaintObstacle(p, {lx + 8, ly}, 18, 0, true, look);
    legend("obstacle, one of two");
    p.Fill(Shape::RoundRect({lx + 8, ly}, {12, 20}, 5), Color::Hex(0xF03E3E));
    legend("start");
    labels.push_back({"7", {lx + 8, ly}, 18, td::FontFace::Title, look.text});
    legend("piece number");
    // The entry is left out when the map has no such mark to explain.
    if (!overlaps.empty()) {
        p.Stroke(Shape::Circle({lx + 8, ly}, 9), 3, td::Paint::Solid(look.overlap));
        legend("overlap");
    }

    // The map is painted; the device adds the type and saves the picture.
    std::unique_ptr<td::HeadlessDevice> device = td::HeadlessDevice::Create(c.w, c.h);
    if (!device) {
        std::fprintf(stderr, "level_preview: no render device\n");
        return 1;
    }
    device->SetAspect(0);
    device->BeginFrame();
    // `map` holds the texture until the function returns, so it is still there when the frame
    // ends.
    td::TexturePtr map = td::Texture::FromImage(p.ToImage(), "level_map");
    device->DrawTexture(map.get(), td::Rect{0, 0, static_cast<float>(c.w), static_cast<float>(c.h)});
    for (const Label& l : labels) {
        // A level may have no description, which leaves an empty label.
        if (l.text.empty()) continue;
        td::TextStyle style;
        style.face = l.face;
        style.pixelSize = l.px;
        // Names and descriptions come from the levels file, so anything in them that looks like
        // mark-up is drawn as it stands.
        style.richText = false;
        // The device counts y from the bottom. In a picture 1440 high, a label 52 pixels from the
        // top is drawn at 1388.
        const Vec2 at{l.at.x, c.h - l.at.y};
        // A dark copy goes first, 1.5 pixels to the right and down, so the text stays readable on
        // light parts of the map.
        device->DrawText(l.text, style, at + Vec2{1.5f, -1.5f}, td::TextAlign{l.h, td::VAlign::Middle},
                         Color::Black().WithAlpha(0.7f));
        device->DrawText(l.text, style, at, td::TextAlign{l.h, td::VAlign::Middle}, l.color);
    }
    device->EndFrame();
    if (!device->SaveScreenshot(outPath)) {
        std::fprintf(stderr, "level_preview: cannot write %s\n", outPath.c_str());
        return 1;
    }
    std::printf("%s: %zu pieces, %d coins, %d obstacles, %zu overlaps -> %s (%dx%d)\n",
                LevelTrackCheck::LevelLabel(index, level).c_str(), laid.pieces.size(), coins, obstacles,
                overlaps.size(), outPath.c_str(), c.w, c.h);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string file, out;
    // -1 stands for an option that was not given, since 0 is a valid level.
    int level = -1;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but comes last fails its own test below and falls through
        // to the last branch, where it is reported as incomplete.
        const bool hasValue = i + 1 < argc;
        if (a == "--check") {
            check = true;
        } else if (a == "--file" && hasValue) {
            file = argv[++i];
        } else if (a == "--out" && hasValue) {
            out = argv[++i];
        } else if (a == "--level" && hasValue) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            // Anything after the digits, as in "3x", is refused. The upper limit keeps the value
            // within an int for the cast below.
            if (!end || *end || v < 0 || v > 1000000)
                return Usage("--level wants a level index (0 is the first)");
            level = static_cast<int>(v);
        } else {
            return Usage(("unknown or incomplete option " + a).c_str());
        }
    }
    // Both modes may be asked for together; the check then runs first and the picture follows.
    if (!check && level < 0) return Usage("give --check or --level N --out FILE.png");
    if (level >= 0 && out.empty()) return Usage("--level needs --out FILE.png");
    // Problems are printed as lines of their own; the log would repeat them.
    td::Log::SetEnabled(false);
    RegisterGameTables();
    if (file.empty()) file = CorvidGames::LevelManager::DefaultPath();

    std::vector<BaseLevel> levels;
    std::vector<std::string> loaderErrors;
    std::string unreadable;
    if (!ReadLevels(file, levels, loaderErrors, unreadable)) {
        std::fprintf(stderr, "level_preview: %s\n", unreadable.c_str());
        // A file that cannot be read or parsed ends with 2, so that scripts can tell it from a
        // file with problems, which ends with 1.
        return kUsage;
    }

    int status = 0;
    if (check) {
        // The loader's errors come first and the track's problems are added behind them, so both
        // kinds decide the exit code.
        std::vector<std::string> problems = loaderErrors;
        LevelTrackCheck::CheckAll(levels, problems);
        for (const std::string& line : problems)
            std::printf("%s\n", td::Log::Printable(line).c_str());
        if (problems.empty())
            std::printf("%zu levels checked in %s: no problems\n", levels.size(), file.c_str());
        else
            std::printf("%zu levels checked in %s: %zu problem(s)\n", levels.size(), file.c_str(),
                        problems.size());
        status = problems.empty() ? 0 : 1;
    }
    if (level >= 0) {
        // Levels are counted from 0, so a file with 10 levels accepts 0 to 9. This can be tested
        // only now that the file has been read.
        if (level >= static_cast<int>(levels.size())) {
            std::fprintf(stderr, "level_preview: --level %d: %s holds levels 0 to %zu\n", level, file.c_str(),
                         levels.empty() ? 0 : levels.size() - 1);
            return kUsage;
        }
        const int drawn = Preview(levels[static_cast<std::size_t>(level)], level, out);
        // The larger code is kept, so a picture drawn without trouble does not hide problems that
        // the check found.
        status = std::max(status, drawn);
    }
    return status;
}
