/*
 * Builds a demo scene of a car that swings round a pin on a rope, with painted roads, coins, a
 * rival car and fixed texts. BuildSandbox creates all the objects once; after that SandboxDriver
 * and SandboxCruiser move the two cars while tweens and particle emitters run on their own. The
 * road art, the object positions and the driver's path are all derived from the constants for pin,
 * turn radius and road width, so the car stays on the painted road. RegisterSandboxScene only
 * hands the builder to the engine under a name.
 */
#include "scenes/SandboxScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Tween.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/TrailRenderer.h"
#include <cmath>

using namespace td;

namespace {

// RoadStraight has this width baked into its pixels, 192 at 64 per unit, so a change here needs a
// change there.
constexpr float kRoadWidth = 3.0f;
// Measured from the pin to the middle of the road. With the width above, the curve reaches from
// 0.8 to 3.8 units from the pin.
constexpr float kTurnRadius = 2.3f;
const Vec2 kPin{0.2f, 0.4f};

// ---- art painted for this scene ----

SpritePtr RoadStraight() {
    // One unit of road per tile: asphalt, light edge lines, a faint centre dash.
    SpriteLayout layout;
    layout.w = 192;
    layout.h = 64;
    // At 64 pixels per unit the tile is 3 units wide and 1 unit long, so it can be repeated to any
    // length.
    layout.pixelsPerUnit = 64;
    layout.bleed = Color::Hex(0x17152a);
    // The factory keeps sprites by key, so a different picture needs a different key.
    return SpriteFactory::Instance().GetOrPaint("sandbox_road", layout, [](Painter& p) {
        const float w = 192, h = 64;
        // Painted one pixel past both ends, so that softened shape edges fall outside the tile and
        // repeats join without a seam.
        p.Fill(Shape::RoundRect({w / 2, h / 2}, {w, h + 2}, 0), Color::Hex(0x17152a));
        for (float x : {13.0f, w - 13.0f})
            p.Fill(Shape::RoundRect({x, h / 2}, {6, h + 2}, 0), Color::Hex(0xe9e6ff, 0.9f));
        // The dash fills 26 of the tile's 64 pixels, so tiling alone produces the broken centre
        // line.
        p.Fill(Shape::RoundRect({w / 2, h / 2}, {5, 26}, 2.5f), Color::Hex(0xe9e6ff, 0.18f));
    });
}

SpritePtr RoadCurve() {
    // The upper-left quarter of a turn around the pin, which sits at the bottom-right corner.
    const float extent = kTurnRadius + kRoadWidth * 0.5f;
    // The texture covers exactly the outer radius: 2.3 + 1.5 = 3.8 units over 256 pixels, or about
    // 67 pixels per unit.
    SpriteLayout layout;
    layout.w = layout.h = 256;
    layout.pixelsPerUnit = 256 / extent;
    // With the pivot in the corner where the arc is centred, the sprite can be placed straight at
    // kPin.
    layout.pivot = {1, 0};
    layout.bleed = Color::Hex(0x17152a);
    return SpriteFactory::Instance().GetOrPaint("sandbox_curve", layout, [extent](Painter& p) {
        // Converts units to this texture's pixels. It must equal pixelsPerUnit above, or the curve
        // would not meet the straights.
        const float k = 256 / extent;
        const Vec2 c{256, 256};
        const float r = kTurnRadius * k, half = kRoadWidth * 0.5f * k;
        p.Fill(Shape::Arc(c, r, 2 * half, 90, 180), Color::Hex(0x17152a));
        // The straight's edge lines lie 13 pixels in at 64 per unit; the factor k / 64 rescales
        // that inset, and the line width below, to this texture. The positive offset gives the
        // outer line and the negative one the inner line.
        for (float off : {half - 13 * k / 64, -(half - 13 * k / 64)})
            p.Fill(Shape::Arc(c, r + off, 6 * k / 64, 90, 180), Color::Hex(0xe9e6ff, 0.9f));
    });
}

// Paints one car in the given colours, about 0.86 by 1.43 units. The key stands for the colours as
// well, so each colour pair needs a key of its own.
SpritePtr CarSprite(std::string_view key, Color body, Color roof) {
    SpriteLayout layout;
    layout.w = 96;
    layout.h = 160;
    layout.pixelsPerUnit = 112;
    layout.bleed = body;
    struct Palette {
        Color body, roof;
    } pal{body, roof};
    return SpriteFactory::Instance().GetOrPaint(key, layout, [pal](Painter& p) {
        const Vec2 c{48, 80};
        // Front is up (small y).
        p.Fill(Shape::RoundRect(c, {84, 150}, 30), pal.body);
        p.Fill(Shape::RoundRect(c + Vec2{0, 6}, {66, 84}, 20), pal.roof);
        // Windscreen and rear window.
        p.Fill(Shape::RoundRect(c + Vec2{0, -30}, {62, 26}, 10), Color::Hex(0x1b1f3b));
        p.Fill(Shape::RoundRect(c + Vec2{-10, -34}, {18, 8}, 4), Color::Hex(0xffffff, 0.35f));
        p.Fill(Shape::RoundRect(c + Vec2{0, 42}, {58, 16}, 7), Color::Hex(0x1b1f3b));
        // A stripe gives the body some speed.
        p.Fill(Shape::RoundRect(c + Vec2{0, 6}, {12, 80}, 5), Color::Hex(0xffffff, 0.85f));
        // Lights.
        for (float sx : {-1.0f, 1.0f}) {
            // The factor sx mirrors each part to the left and right side. Offsets of -68 and 71
            // from the centre put the headlights near the top edge and the tail lights near the
            // bottom.
            p.Fill(Shape::RoundRect(c + Vec2{sx * 27, -68}, {18, 9}, 4.5f), Color::Hex(0xfff3b0));
            p.Fill(Shape::RoundRect(c + Vec2{sx * 28, 71}, {16, 7}, 3.5f), Color::Hex(0xff2e4d));
            p.Fill(Shape::RoundRect(c + Vec2{sx * 44, -24}, {8, 12}, 4), pal.roof);
        }
    });
}

// ---- behaviour of the scene ----

// Drives the car up the straight, round the turn on its rope, then right, and over again.
class SandboxDriver : public Component {
public:
    float speed = 7;
    // Distance along the path, not a coordinate. Position and heading are computed from it afresh
    // each frame, so errors do not add up.
    float distance = 0.7f;
    // These pointers are filled in by BuildSandbox after the component is added. Each is tested
    // before use, so the car also drives without them.
    SceneObject* rope = nullptr;
    SceneObject* ropeShadow = nullptr;
    TrailRenderer* trail = nullptr;
    ParticleEmitter* smoke = nullptr;

    void Update() override {
        distance += speed * Time::deltaTime();
        // The path is 9.9 + 3.61 + 6, about 19.5 units long, so a lap at speed 7 takes roughly 2.8
        // seconds. The first straight starts at y = -9.5.
        const float a = kPin.y + 9.5f;            // first straight
        const float b = kTurnRadius * kPi * 0.5f; // the turn
        const float c = 6.0f;                     // last straight
        if (distance > a + b + c) {
            // Subtracts one lap instead of setting zero, so the overshoot carries over and the
            // speed stays even. At 19.6, for example, the car restarts about 0.1 along.
            distance -= a + b + c;
            // Without this the jump back to the start would draw a streak across the scene.
            if (trail) trail->Clear();
        }
        Vec2 pos;
        float heading;
        bool turning = false;
        // The three pieces join without a jump. At distance a both formulas give the point left of
        // the pin, (-2.1, 0.4); at a + b both give the point above it, (0.2, 2.7).
        if (distance < a) {
            pos = {kPin.x - kTurnRadius, kPin.y - a + distance};
            heading = 0;
        } else if (distance < a + b) {
            // Arc length divided by radius gives the angle in radians, so the car keeps the same
            // speed through the turn.
            float t = (distance - a) / kTurnRadius; // radians turned
            pos = kPin + Vec2{-std::cos(t), std::sin(t)} * kTurnRadius;
            // Negative because the turn is clockwise. It runs from 0 to -90, which is the heading
            // of the last straight.
            heading = -t * kRad2Deg;
            turning = true;
        } else {
            pos = {kPin.x + distance - a - b, kPin.y + kTurnRadius};
            heading = -90;
        }
        // A drifting car points a little into the turn.
        Object().SetPosition(Vec3{pos, 0});
        Object().SetRotation(heading + (turning ? 14.0f : 0.0f));
        if (rope) PlaceRope(rope, pos, kPin, turning, {0, 0});
        // The same offset as the shadow in BuildCar, so the light seems to come from one
        // direction.
        if (ropeShadow) PlaceRope(ropeShadow, pos, kPin, turning, {0.1f, -0.14f});
        // A rate of zero on the straights stops new puffs without switching the emitter off.
        if (smoke) smoke->SetRateOverTime(turning ? 40.0f : 0.0f);
    }

private:
    static void PlaceRope(SceneObject* r, Vec2 from, Vec2 to, bool on, Vec2 offset) {
        // The rope is visible only in the turn. Outside it the old placement is left as it is,
        // since the next active call sets it again.
        r->SetActive(on);
        if (!on) return;
        Vec2 d = to - from;
        // The sprite is centred on its object, so it goes to the midpoint of the two ends.
        r->SetPosition(Vec3{(from + to) * 0.5f + offset, 0});
        r->SetRotation(std::atan2(d.y, d.x) * kRad2Deg);
        // The rope sprites are one unit long, so the distance itself is the scale along the rope;
        // the thickness stays unscaled. In the turn that distance is the radius, 2.3.
        r->SetLocalScale({d.Length(), 1, 1});
    }
};

// Moves straight down and wraps (the car on the over-road).
class SandboxCruiser : public Component {
public:
    float speed = 5;
    // Both limits lie beyond the camera's view, which reaches from -8.1 to 8.9, so the car itself
    // wraps out of sight.
    float top = 10, bottom = -10;
    TrailRenderer* trail = nullptr;
    void Update() override {
        Vec3 p = Object().Position();
        p.y -= speed * Time::deltaTime();
        if (p.y < bottom) {
            p.y = top;
            // As in SandboxDriver, the jump must not leave a line across the screen.
            if (trail) trail->Clear();
        }
        Object().SetPosition(p);
    }
};

// A null parent creates a top-level object. The position is local to the parent, and the order
// ranks sprites within the named layer.
SpriteRenderer* AddSprite(Engine& e, SceneObject* parent, const char* name, SpritePtr sprite, Vec2 pos,
                          const char* layer, int order, Color color = Color::White()) {
    SceneObject* o = e.CreateObject(name, parent);
    o->SetLocalPosition(Vec3{pos, 0});
    auto* sr = o->AddComponent<SpriteRenderer>(std::move(sprite), color);
    sr->SetSortingLayer(layer);
    sr->SetSortingOrder(order);
    return sr;
}

TextRenderer* AddText(Engine& e, const char* name, std::string_view text, Vec2 pos, float size, FontFace face,
                      Color color, const char* layer = "UIWorld") {
    SceneObject* o = e.CreateObject(name);
    o->SetLocalPosition(Vec3{pos, 0});
    auto* t = o->AddComponent<TextRenderer>(text, size, face);
    t->SetColor(color);
    t->SetSortingLayer(layer);
    return t;
}

// Returns the car's root object, which the caller moves; its parts follow as children. The trail
// comes back through trailOut, so that a driver can clear it when the car jumps.
SceneObject* BuildCar(Engine& e, const char* name, SpritePtr body, const char* layer, Color trailColor,
                      TrailRenderer*& trailOut) {
    SceneObject* car = e.CreateObject(name);
    auto& f = SpriteFactory::Instance();
    // Shadow, trail and body, bottom to top, all on the car's layer.
    SpriteRenderer* shadow = AddSprite(e, car, "Shadow", f.Get("shadow_box"), {0.1f, -0.14f}, layer, -2,
                                       Color::White().WithAlpha(0.8f));
    // Slicing keeps the soft corners at their size while the shadow is made slightly larger than
    // the car.
    shadow->SetDrawMode(DrawMode::Sliced);
    shadow->SetSize({1.2f, 1.75f});
    SceneObject* tail = e.CreateObject("Trail", car);
    // The art faces up, so a negative y is the tail; the trail starts there and not under the
    // middle of the car.
    tail->SetLocalPosition({0, -0.55f, 0});
    auto* trail = tail->AddComponent<TrailRenderer>(96);
    // At the driver's speed of 7, a trail of 0.55 seconds is nearly 3.9 units long.
    trail->SetTime(0.55f);
    trail->SetWidths(0.62f, 0.05f);
    trail->SetColors(trailColor.WithAlpha(0.95f), trailColor.WithAlpha(0));
    trail->SetMinVertexDistance(0.12f);
    trail->SetBlendMode(BlendMode::Additive);
    trail->SetTexture(f.Get("trail")->texture);
    trail->SetSortingLayer(layer);
    trail->SetSortingOrder(-1);
    trailOut = trail;
    AddSprite(e, car, "Body", std::move(body), {0, 0}, layer, 0);
    // Headlight glow ahead of the car.
    SpriteRenderer* beam =
        AddSprite(e, car, "Beam", f.Get("glow"), {0, 0.95f}, layer, 1, Color::Hex(0xfff3b0, 0.35f));
    beam->Object().SetLocalScale({1.3f, 1.0f, 1});
    beam->SetBlendMode(BlendMode::Additive);
    return car;
}

void BuildSandbox(Scene&) {
    Engine& e = Engine::Current();
    auto& f = SpriteFactory::Instance();
    // Comes first, because the f.Get calls below look up sprites by name.
    f.BuildStartupSet();
    // Lives until the function returns, so everything created below falls within this one batch.
    Engine::AwakeBatch batch(e);

    // Camera and post effects.
    SceneObject* camObj = e.CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->SetLocalPosition({0.6f, 0.4f, -10});
    auto* cam = camObj->AddComponent<Camera>();
    // Half the visible height: the view is 17 units high and centred on y = 0.4. The pattern, at
    // 20, and the vignette, at 17.2, are both taller so that their ends stay out of view.
    cam->SetOrthographicSize(8.5f);
    cam->SetBackgroundColor(Color::Hex(0x2a1d5e));
    // Skipped when the engine runs without a render system.
    if (auto* rs = e.GetSystem<RenderSystem>()) rs->Post().bloomIntensity = 0.55f;

    // Background: a faint dot pattern so motion reads, and a vignette.
    SpriteRenderer* pattern = AddSprite(e, nullptr, "Pattern", f.Get("bg_pattern"), {0.6f, 0.4f},
                                        "Background", 0, Color::Hex(0xb8a8ff, 0.09f));
    pattern->SetDrawMode(DrawMode::Tiled);
    pattern->SetSize({12, 20});
    SpriteRenderer* vignette =
        AddSprite(e, nullptr, "Vignette", f.Get("vignette"), {0.6f, 0.4f}, "Background", 10, Color::White());
    vignette->SetDrawMode(DrawMode::Sliced);
    vignette->SetSize({9.8f, 17.2f});

    // Ground-level road: straight up, the turn around the pin, straight on to the right.
    SpritePtr straight = RoadStraight();
    SpriteRenderer* up =
        AddSprite(e, nullptr, "Road Up", straight, {kPin.x - kTurnRadius, kPin.y - 5.5f}, "Road", 0);
    up->SetDrawMode(DrawMode::Tiled);
    // Eleven units centred 5.5 below the pin, so the top end lies at pin height, where the curve
    // begins.
    up->SetSize({kRoadWidth, 11});
    AddSprite(e, nullptr, "Road Turn", RoadCurve(), kPin, "Road", 0);
    SpriteRenderer* right =
        AddSprite(e, nullptr, "Road Right", straight, {kPin.x + 4, kPin.y + kTurnRadius}, "Road", 0);
    right->SetDrawMode(DrawMode::Tiled);
    // The length is still the second value, because the sprite is turned afterwards. Eight units
    // centred 4 to the right of the pin start exactly at the pin's x, where the curve ends.
    right->SetSize({kRoadWidth, 8});
    right->Object().SetLocalRotation(-90);

    // The pin: a soft shadow, a bright disc with its ring and a glow.
    AddSprite(e, nullptr, "Pin Shadow", f.Get("shadow_round"), kPin + Vec2{0.08f, -0.12f}, "Road", 4,
              Color::White().WithAlpha(0.9f));
    // The orders 4, 5 and 6 stack shadow, glow and disc above the road pieces, which are at 0.
    SpriteRenderer* pinGlow =
        AddSprite(e, nullptr, "Pin Glow", f.Get("glow"), kPin, "Road", 5, Color::Hex(0xffd23f, 0.55f));
    pinGlow->Object().SetLocalScale({2.4f, 2.4f, 1});
    pinGlow->SetBlendMode(BlendMode::Additive);
    SpriteRenderer* pin = AddSprite(e, nullptr, "Pin", f.Get("pin"), kPin, "Road", 6, Color::Hex(0xffd23f));
    pin->Object().SetLocalScale({0.9f, 0.9f, 1});

    // The turn's index number, painted on the road before it.
    TextRenderer* index = AddText(e, "Index", "12", {kPin.x - kTurnRadius, -3.6f}, 1.1f, FontFace::Title,
                                  Color::Hex(0xe9e6ff, 0.28f), "Road");
    // Above the road at 0 but below the pins and their shadows, which start at 4.
    index->SetSortingOrder(3);

    // The next turn's pin, not yet active: dimmed.
    SpriteRenderer* nextPin = AddSprite(e, nullptr, "Next Pin", f.Get("pin"), {kPin.x + 0.2f, -6.2f}, "Road",
                                        6, Color::Hex(0x8f84c8, 0.75f));
    nextPin->Object().SetLocalScale({0.75f, 0.75f, 1});
    AddSprite(e, nullptr, "Next Pin Shadow", f.Get("shadow_round"), {kPin.x + 0.28f, -6.32f}, "Road", 4,
              Color::White().WithAlpha(0.7f))
        ->Object()
        .SetLocalScale({0.8f, 0.8f, 1});

    // A star to pick up between the roads (the default layer), gently bobbing.
    SpriteRenderer* starGlow = AddSprite(e, nullptr, "Star Glow", f.Get("glow"), {0.7f, -2.6f}, "Default", 0,
                                         Color::Hex(0x7ae7ff, 0.55f));
    starGlow->Object().SetLocalScale({2.2f, 2.2f, 1});
    starGlow->SetBlendMode(BlendMode::Additive);
    SpriteRenderer* star =
        AddSprite(e, nullptr, "Star", f.Get("icon_star"), {0.7f, -2.6f}, "Default", 1, Color::Hex(0xbdf4ff));
    star->Object().SetLocalScale({0.9f, 0.9f, 1});
    Tween::Rotate(&star->Object(), 12, 0.9f).SetEase(Ease::InOutSine).SetLoop(LoopType::PingPong);
    SpriteRenderer* halo = AddSprite(e, nullptr, "Star Ring", f.Get("ring_thin"), {0.7f, -2.6f}, "Default", 2,
                                     Color::Hex(0x7ae7ff, 0.6f));
    halo->Object().SetLocalScale({1.5f, 1.5f, 1});
    // Takes 0.9 seconds like the star's rotation, so the two movements stay in step.
    Tween::Scale(&halo->Object(), {1.8f, 1.8f, 1}, 0.9f).SetEase(Ease::InOutSine).SetLoop(LoopType::PingPong);

    // Coins on the road ahead, each with a glint of light.
    for (int i = 0; i < 3; ++i) {
        // Places the coins on the centre line of the last straight, at x = 1.7, 2.8 and 3.9.
        // Orders 8 and 9 put them above the car's parts, which go up to 1.
        Vec2 p{kPin.x + 1.5f + 1.1f * i, kPin.y + kTurnRadius};
        SpriteRenderer* g =
            AddSprite(e, nullptr, "Coin Glow", f.Get("glow"), p, "Car", 8, Color::Hex(0xffc93c, 0.5f));
        g->Object().SetLocalScale({1.3f, 1.3f, 1});
        g->SetBlendMode(BlendMode::Additive);
        SpriteRenderer* coin = AddSprite(e, nullptr, "Coin", f.Get("coin"), p, "Car", 9);
        coin->Object().SetLocalScale({0.62f, 0.62f, 1});
        // The delays of 0, 0.15 and 0.3 seconds make the pulse travel along the row.
        Tween::Scale(&coin->Object(), {0.7f, 0.7f, 1}, 0.5f)
            .SetDelay(0.15f * i)
            .SetEase(Ease::InOutSine)
            .SetLoop(LoopType::PingPong);
    }

    // The player's car with rope, smoke and trail.
    TrailRenderer* trail = nullptr;
    SceneObject* car =
        BuildCar(e, "Car", CarSprite("sandbox_car_red", Color::Hex(0xff4d6d), Color::Hex(0xd62a55)), "Car",
                 Color::Hex(0xff7aa2), trail);
    SpriteRenderer* ropeShadow =
        AddSprite(e, nullptr, "Rope Shadow", f.Get("white"), {}, "Car", -4, Color::Hex(0x05030d, 0.35f));
    ropeShadow->Object().SetLocalScale({1, 0.08f, 1});
    SpriteRenderer* rope = AddSprite(e, nullptr, "Rope", f.Get("white"), {}, "Car", -3, Color::Hex(0xf4f1ff));
    rope->SetDrawMode(DrawMode::Sliced);
    // The length has to stay 1, because PlaceRope multiplies it by the distance to the pin. The
    // rope at -3 and its shadow at -4 lie beneath the car's own shadow at -2.
    rope->SetSize({1, 0.07f});
    ropeShadow->SetDrawMode(DrawMode::Sliced);
    ropeShadow->SetSize({1, 0.1f});
    SceneObject* smokeObj = e.CreateObject("Smoke", car);
    smokeObj->SetLocalPosition({0, -0.5f, 0});
    auto* smoke = smokeObj->AddComponent<ParticleEmitter>(160);
    smoke->startLifetime = {0.5f, 0.9f};
    smoke->startSpeed = {0.3f, 1.0f};
    smoke->startSize = {0.45f, 0.7f};
    // Puffs grow as they age, so the smoke spreads out behind the car.
    smoke->sizeOverLifeEnd = 2.4f;
    smoke->SetStartColor(Color::Hex(0xe9e6ff, 0.5f));
    smoke->radius = 0.3f;
    smoke->SetSortingLayer("Car");
    // Lower than the rope and every part of the car, so the smoke does not cover them.
    smoke->SetSortingOrder(-6);
    // The driver sits on the car's root, so moving it carries the body, the trail, the smoke and
    // the sparks along.
    auto* driver = car->AddComponent<SandboxDriver>();
    driver->rope = &rope->Object();
    driver->ropeShadow = &ropeShadow->Object();
    driver->trail = trail;
    driver->smoke = smoke;

    // Sparks where the car swings.
    SceneObject* sparksObj = e.CreateObject("Sparks", car);
    sparksObj->SetLocalPosition({0, 0.2f, 0});
    auto* sparks = sparksObj->AddComponent<ParticleEmitter>(96);
    // A steady rate along the whole path: unlike the smoke, this emitter is not passed to the
    // driver.
    sparks->rateOverTime = 18;
    sparks->startLifetime = {0.25f, 0.55f};
    sparks->startSpeed = {2.5f, 5.0f};
    sparks->startSize = {0.08f, 0.16f};
    sparks->stretch = 0.06f;
    sparks->drag = 2;
    sparks->startColorA = Color::Hex(0xffd23f);
    sparks->startColorB = Color::Hex(0xff7aa2);
    // Ends at zero alpha, so sparks fade out and do not vanish at once.
    sparks->colorOverLifeEnd = Color::White().WithAlpha(0);
    sparks->blend = BlendMode::Additive;
    sparks->SetSortingLayer("Effects");

    // The over-road: a crossing laid above the first road, with its shadow.
    const float crossX = 3.3f;
    SpriteRenderer* crossShadow =
        AddSprite(e, nullptr, "Over Road Shadow", f.Get("shadow_box"), {crossX + 0.3f, 0.0f}, "OverRoad", -1,
                  Color::White().WithAlpha(0.9f));
    crossShadow->SetDrawMode(DrawMode::Sliced);
    // One unit wider than the road and shifted 0.3 to the right, so it shows 0.2 on the left edge
    // and 0.8 on the right.
    crossShadow->SetSize({kRoadWidth + 1.0f, 24});
    SpriteRenderer* cross = AddSprite(e, nullptr, "Over Road", straight, {crossX, 0}, "OverRoad", 0);
    cross->SetDrawMode(DrawMode::Tiled);
    // Longer than the 17 units in view, so neither end of the crossing is seen.
    cross->SetSize({kRoadWidth, 24});

    // A rival on the over-road, drawn above it.
    TrailRenderer* trail2 = nullptr;
    SceneObject* rival =
        BuildCar(e, "Rival", CarSprite("sandbox_car_mint", Color::Hex(0x3ddc97), Color::Hex(0x1fb37a)),
                 "OverCar", Color::Hex(0x5cf2c0), trail2);
    rival->SetLocalPosition({crossX, 1.6f, 0});
    // The art faces up while the cruiser moves down, so the car is turned round. This also puts
    // the trail, a child at the tail, above the car and so behind it.
    rival->SetLocalRotation(180);
    auto* cruiser = rival->AddComponent<SandboxCruiser>();
    cruiser->trail = trail2;

    // A burst ring where the last drift was judged.
    SceneObject* burstObj = e.CreateObject("Perfect Burst");
    burstObj->SetLocalPosition({-1.6f, 4.2f, 0});
    auto* burst = burstObj->AddComponent<ParticleEmitter>(64);
    // No steady stream: the particles come from the burst entry below alone.
    burst->rateOverTime = 0;
    burst->bursts.push_back({0, 28, 1, 0});
    burst->duration = 1.2f;
    burst->startLifetime = {0.6f, 1.0f};
    burst->startSpeed = {2.5f, 4.0f};
    burst->startSize = {0.22f, 0.4f};
    burst->drag = 2.5f;
    // Particles start on the rim of the 0.3 circle and not inside it, which gives the burst its
    // ring shape.
    burst->fromEdge = true;
    burst->radius = 0.3f;
    burst->sprite = f.Get("spark");
    burst->startRotation = {0, 90};
    burst->angularVelocity = {-180, 180};
    burst->SetStartColor(Color::Hex(0xffd23f));
    burst->blend = BlendMode::Additive;
    burst->SetSortingLayer("Effects");

    // World texts: the judgement, the streak counter with its small "x", the score.
    TextRenderer* word =
        AddText(e, "Perfect Text", "PERFECT!", {0.6f, 4.6f}, 1.7f, FontFace::Heavy, Color::Hex(0xffd23f));
    word->SetShadow(Color::Hex(0x0b0620, 0.55f), {0.08f, -0.12f});
    Tween::Scale(&word->Object(), {1.06f, 1.06f, 1}, 0.6f)
        .SetEase(Ease::InOutSine)
        .SetLoop(LoopType::PingPong);
    // The tags draw the "x" at 80 percent and return to full size for the number. The text is
    // fixed, as are the other numbers here; nothing in the scene updates them.
    TextRenderer* counter = AddText(e, "Counter", "<size=80%>x<size=100%>7", {0.6f, 3.0f}, 1.2f,
                                    FontFace::Heavy, Color::Hex(0xff7aa2));
    counter->SetShadow(Color::Hex(0x0b0620, 0.5f), {0.06f, -0.09f});
    TextRenderer* score = AddText(e, "Score", "128", {0.6f, 7.3f}, 1.5f, FontFace::Title, Color::White());
    score->SetShadow(Color::Hex(0x0b0620, 0.4f), {0.05f, -0.08f});
    AddText(e, "Best", "BEST 342", {0.6f, 6.25f}, 0.42f, FontFace::BodyBold, Color::Hex(0xd9d2ff, 0.8f));
    TextRenderer* hint = AddText(e, "Hint", "Hold to swing round the pin, let go to drift", {0.6f, -7.4f},
                                 0.34f, FontFace::Body, Color::Hex(0xe9e6ff, 0.75f));
    hint->SetSize({8, 1.2f});

    // Overlay: a shade behind the score at the top.
    SpriteRenderer* shade = AddSprite(e, nullptr, "Top Shade", f.Get("gradient_v"), {0.6f, 7.4f}, "Overlay",
                                      0, Color::Hex(0x0b0620, 0.45f));
    shade->Object().SetLocalScale({320, 3.4f, 1});
}

} // namespace

void RegisterSandboxScene(td::Engine& engine) {
    // Stores the builder only. BuildSandbox ignores the scene it is given and works on
    // Engine::Current().
    engine.RegisterScene("Sandbox", BuildSandbox);
}
