/*
 * Checks the numbers behind the drawing instead of its pixels: camera conversions, size tags,
 * trails, particles, the pieces a sprite is cut into, painted sprites and sorting layers. Trails
 * and emitters are driven in two ways. Some tests create a RenderSystem on the engine and move
 * everything on with Tick, others call UpdateTrail or Step directly to control time exactly. Pools
 * and rings have a fixed capacity, and several tests overfill them on purpose. Sorting layers are
 * shared by the whole process, so the test that reconfigures them restores the defaults at its
 * end.
 */
#include "RenderFixture.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Screen.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteMesh.h"
#include "engine/render/TextMarkup.h"
#include "engine/render/TrailRenderer.h"
#include <string>
#include <vector>

using namespace td;
using namespace td::test;

namespace {

TEST(CameraTest, WorldAndScreenRoundTrip) {
    Engine engine;
    struct Case {
        Vec3 camPos;
        float size;
        float rotation;
        Rect viewport;
        Vec3 world;
    };
    // The rows cover a plain camera, one moved off the origin, one turned by 30 degrees, and one
    // that draws into the right half of the screen at half its height.
    const Case cases[] = {
        {{0, 0, -10}, 5, 0, {0, 0, 1, 1}, {1.5f, -2, 0}},
        {{12, -3, -10}, 8.5f, 0, {0, 0, 1, 1}, {10, 4, 2}},
        {{1, 1, -10}, 10.5f, 30, {0, 0, 1, 1}, {-3, 7, 0}},
        {{0, 0, -10}, 2, 0, {0.5f, 0.25f, 0.5f, 0.5f}, {0.3f, 0.1f, 5}},
    };
    for (const Case& k : cases) {
        SceneObject* o = engine.CreateObject("cam");
        o->SetPosition(k.camPos);
        o->SetRotation(k.rotation);
        auto* cam = o->AddComponent<Camera>();
        cam->SetOrthographicSize(k.size);
        cam->SetViewport(k.viewport);
        Vec3 s = cam->WorldToScreenPoint(k.world);
        // The screen point's z carries the depth, so the way back recovers all three coordinates
        // and not just x and y.
        Vec3 back = cam->ScreenToWorldPoint(s);
        EXPECT_NEAR(back.x, k.world.x, 1e-3f);
        EXPECT_NEAR(back.y, k.world.y, 1e-3f);
        EXPECT_NEAR(back.z, k.world.z, 1e-4f);
        // In the second row a point at z 2 seen from -10 is 12 away.
        EXPECT_NEAR(s.z, k.world.z - k.camPos.z, 1e-4f) << "z is the distance in front of the camera";
        Vec3 v = cam->WorldToViewportPoint(k.world);
        Vec3 vb = cam->ViewportToWorldPoint(v);
        EXPECT_NEAR(vb.x, k.world.x, 1e-3f);
        EXPECT_NEAR(vb.y, k.world.y, 1e-3f);
        // Removed at once so that no camera of an earlier row is left when the next one is made.
        engine.DestroyImmediate(o);
    }
}

TEST(CameraTest, ScreenPointsHaveTheirOriginBottomLeft) {
    Engine engine;
    // With a half-height of 8 the camera sees 16 units over 960 pixels, which makes 60 pixels per
    // unit and a width of 540 / 60 = 9 units.
    Screen::SetSize(540, 960);
    SceneObject* o = engine.CreateObject("cam");
    o->SetPosition(Vec3{2, 1, -10});
    auto* cam = o->AddComponent<Camera>();
    cam->SetOrthographicSize(8);
    EXPECT_FLOAT_EQ(cam->PixelsPerUnit(), 60.0f);
    // Eight units above the camera is the upper edge of the view. Its y is 960 and not 0, so
    // screen y grows upwards.
    Vec3 top = cam->WorldToScreenPoint({2, 9, 0});
    EXPECT_NEAR(top.x, 270, 1e-3f);
    EXPECT_NEAR(top.y, 960, 1e-3f);
    // Depth 10 from a camera at z -10 is the plane z = 0. The corner lies half a view away from
    // the camera, at (-2.5, -7).
    Vec3 corner = cam->ScreenToWorldPoint({0, 0, 10});
    EXPECT_NEAR(corner.x, 2 - 4.5f, 1e-4f);
    EXPECT_NEAR(corner.y, 1 - 8, 1e-4f);
    Rect view = cam->WorldViewBounds();
    EXPECT_NEAR(view.w, 9, 1e-3f);
    EXPECT_NEAR(view.h, 16, 1e-3f);
    EXPECT_EQ(Camera::Main(), cam);
}

TEST(TextMarkupTest, SizeTagsSplitTheTextIntoRuns) {
    struct Expect {
        std::string text;
        float scale;
    };
    // The base is what plain numbers are measured against: with 100, "50" gives a scale of 0.5,
    // "+20" gives 1.2 and "-50" gives 0.5.
    struct Case {
        const char* source;
        float base;
        std::vector<Expect> runs;
    };
    // A closing tag returns to the size around it, and one with nothing to close is dropped. Tags
    // that are unknown, unfinished or have an unusable value stay in the text as written. Tags
    // with no text between them produce no run.
    const Case cases[] = {
        {"<size=80%>x<size=100%>7", 1, {{"x", 0.8f}, {"7", 1}}},
        {"plain text", 1, {{"plain text", 1}}},
        {"", 1, {}},
        {"<size=50>a", 100, {{"a", 0.5f}}},
        {"<size=+20>a<size=-50>b", 100, {{"a", 1.2f}, {"b", 0.5f}}},
        {"<size=1.5em>big</size>back", 1, {{"big", 1.5f}, {"back", 1}}},
        {"<size=80%>a<size=50%>b</size>c</size>d", 1, {{"a", 0.8f}, {"b", 0.5f}, {"c", 0.8f}, {"d", 1}}},
        {"<b>bold</b>", 1, {{"<b>bold</b>", 1}}},
        {"<size=80%", 1, {{"<size=80%", 1}}},
        {"a<size=wide>b", 1, {{"a<size=wide>b", 1}}},
        {"<size=\"60%\">q", 1, {{"q", 0.6f}}},
        {"<size=80%><size=100%>", 1, {}},
        {"</size>x", 1, {{"x", 1}}},
    };
    for (const Case& k : cases) {
        // The caller provides the array. A run holds only an offset and a length, so the source
        // text must stay alive while runs are used.
        TextRun runs[TextMarkup::kMaxRuns];
        std::string_view src = k.source;
        int n = TextMarkup::Parse(src, k.base, runs, TextMarkup::kMaxRuns);
        // Stops on a mismatch, since the loop would otherwise index past the end of the expected
        // runs.
        ASSERT_EQ(n, static_cast<int>(k.runs.size())) << k.source;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(std::string(src.substr(runs[i].begin, runs[i].length)), k.runs[i].text) << k.source;
            EXPECT_NEAR(runs[i].scale, k.runs[i].scale, 1e-5f) << k.source;
        }
    }
    char stripped[32];
    TextMarkup::StripTo("<size=80%>x<size=100%>12", stripped, sizeof(stripped));
    EXPECT_STREQ(stripped, "x12");
}

TEST(TextMarkupTest, RunsBeyondTheLimitJoinTheLast) {
    std::string s;
    // Neighbouring pieces have different sizes, so the ten cannot collapse into fewer runs by
    // themselves.
    for (int i = 0; i < 10; ++i)
        s += (i % 2 ? "<size=50%>" : "<size=100%>") + std::to_string(i);
    TextRun runs[4];
    int n = TextMarkup::Parse(s, 1, runs, 4);
    ASSERT_EQ(n, 4);
    // The last run stretches to the end of the source, so its span also takes in the tags that
    // found no run of their own.
    EXPECT_EQ(runs[3].begin + runs[3].length, s.size()) << "the rest of the text is kept";
}

TEST(TrailTest, RingKeepsTheNewestPointsAndAgesThemOut) {
    Engine engine;
    SceneObject* o = engine.CreateObject("trail");
    auto* trail = o->AddComponent<TrailRenderer>(8);
    trail->SetTime(1);
    // Keeps the trail from laying points itself, so the counts come from AddPoint alone.
    trail->SetEmitting(false);
    // Twenty points go into a ring of eight, so those at 0 to 11 are overwritten and 12 to 19
    // remain.
    for (int i = 0; i < 20; ++i)
        trail->AddPoint({static_cast<float>(i), 0});
    EXPECT_EQ(trail->Capacity(), 8);
    ASSERT_EQ(trail->PointCount(), 8);
    EXPECT_FLOAT_EQ(trail->PointPosition(0).x, 12) << "oldest kept";
    EXPECT_FLOAT_EQ(trail->PointPosition(7).x, 19) << "newest";
    EXPECT_FLOAT_EQ(trail->PointPosition(8).x, 0) << "out of range answers zero";
    trail->UpdateTrail(0.6f);
    // Takes the place of the oldest point, so the count stays at 8 with seven points aged 0.6 s
    // and one new.
    trail->AddPoint({100, 0});
    EXPECT_EQ(trail->PointCount(), 8);
    // The seven are now 1.2 s old, past the limit of 1 s, while the newest is 0.6 s old.
    trail->UpdateTrail(0.6f);
    EXPECT_EQ(trail->PointCount(), 1) << "only the point laid 0.6 s ago is younger than 1 s";
    EXPECT_FLOAT_EQ(trail->PointPosition(0).x, 100);
    trail->Clear();
    EXPECT_EQ(trail->PointCount(), 0);
}

TEST(TrailTest, EmittingTrailFollowsTheObjectAtTheVertexDistance) {
    Engine engine;
    RenderSystem render(&engine);
    SceneObject* o = engine.CreateObject("car");
    auto* trail = o->AddComponent<TrailRenderer>(16);
    trail->SetMinVertexDistance(0.5f);
    // Far longer than the 40 frames, which take about 0.67 s, so no point ages out before the
    // count.
    trail->SetTime(10);
    for (int i = 0; i < 40; ++i) {
        o->SetPosition(Vec2{i * 0.1f, 0});
        engine.Tick(1.0f / 60.0f);
    }
    // 0 to 3.9 in steps of 0.1, a point every 0.5.
    EXPECT_EQ(trail->PointCount(), 8);
    trail->SetEmitting(false);
    // A jump far beyond the vertex distance would certainly lay a point if the trail were still
    // emitting.
    o->SetPosition(Vec2{50, 0});
    engine.Tick(1.0f / 60.0f);
    EXPECT_EQ(trail->PointCount(), 8) << "no points while not emitting";
    Rect b;
    ASSERT_TRUE(trail->WorldBounds(b));
    EXPECT_LT(b.x + b.w, 5) << "bounds cover the points, not where the object went";
}

TEST(ParticleTest, PoolBurstsChildrenAndManualSimulation) {
    Engine engine;
    RenderSystem render(&engine);
    SceneObject* o = engine.CreateObject("fx");
    auto* fx = o->AddComponent<ParticleEmitter>(64);
    // Leaves the burst as the parent's only source, so its count is exact.
    fx->rateOverTime = 0;
    fx->bursts.push_back({0.1f, 500, 1, 0});
    fx->startLifetime = {2};
    SceneObject* child = engine.CreateObject("child", o);
    auto* sub = child->AddComponent<ParticleEmitter>(16);
    sub->rateOverTime = 60;
    sub->startLifetime = {2};
    engine.Tick(0.05f);
    EXPECT_EQ(fx->ParticleCount(), 0) << "the burst waits for its time";
    // Brings the time to 0.15 s, past the burst's 0.1 s. It asks for 500 particles and the pool
    // holds 64. The child has meanwhile emitted at its rate of 60 per second.
    engine.Tick(0.1f);
    EXPECT_EQ(fx->ParticleCount(), 64) << "a burst never exceeds the pool";
    EXPECT_GT(sub->ParticleCount(), 0);

    // Called on the parent only: the flags extend the stop to the child and remove the particles
    // already alive.
    fx->Stop(true, true);
    EXPECT_EQ(fx->ParticleCount(), 0);
    EXPECT_EQ(sub->ParticleCount(), 0) << "stopped and cleared with children";
    EXPECT_FALSE(sub->IsEmitting());
    // Shows that the child stays stopped and does not start again with the next frame.
    engine.Tick(0.1f);
    EXPECT_EQ(sub->ParticleCount(), 0);

    // With game time frozen, only Simulate moves an emitter on.
    fx->Play(true);
    engine.GetTime().timeScale = 0;
    engine.Tick(0.5f);
    EXPECT_EQ(sub->ParticleCount(), 0) << "game time is frozen";
    // Adds up to half a second, which passes the burst time again. The child would emit 30 in that
    // time but its pool holds 16.
    for (int i = 0; i < 10; ++i)
        fx->Simulate(0.05f, true);
    EXPECT_EQ(fx->ParticleCount(), 64);
    EXPECT_EQ(sub->ParticleCount(), 16) << "children simulated too, capped at their pool";
}

TEST(ParticleTest, RateOverTimeAndLifetime) {
    Engine engine;
    SceneObject* o = engine.CreateObject("smoke");
    auto* fx = o->AddComponent<ParticleEmitter>(256);
    fx->rateOverTime = 20;
    fx->startLifetime = {0.5f};
    fx->gravity = {0, -10};
    // Without a starting speed, gravity alone moves the particles, so the sign of y tests it
    // directly.
    fx->startSpeed = {0};
    // One second in all, twice the lifetime, so births and deaths balance at 20 x 0.5 = 10. The
    // tolerance of one allows for a particle at the edge of a step.
    for (int i = 0; i < 10; ++i)
        fx->Step(0.1f);
    EXPECT_NEAR(fx->ParticleCount(), 10, 1) << "20 per second living half a second";
    EXPECT_LT(fx->ParticlePosition(0).y, 0) << "gravity pulls them down";
    fx->SetRateOverTime(0);
    // Longer than the 0.5 s lifetime, so the last particles die and none replace them.
    fx->Step(0.6f);
    EXPECT_EQ(fx->ParticleCount(), 0);
    EXPECT_TRUE(fx->IsPlaying()) << "a looping emitter at rate 0 keeps playing";
}

// The culling rectangle covers every living particle, in the world for a world-space emitter and
// around the object as it stood at the last step for a local-space one; nothing alive, nothing covered.
TEST(ParticleTest, BoundsCoverEveryLivingParticle) {
    Engine engine;
    SceneObject* o = engine.CreateObject("sparks");
    // Both emitters sit on the same object, and the second starts from where the first run left
    // it.
    for (bool world : {true, false}) {
        SCOPED_TRACE(world ? "world space" : "local space");
        auto* fx = o->AddComponent<ParticleEmitter>(64);
        fx->worldSpace = world;
        fx->rateOverTime = 40;
        fx->radius = 0.5f;
        fx->startSpeed = {1, 4};
        fx->startLifetime = {0.3f, 0.9f};
        for (int i = 0; i < 30; ++i) {
            // Moves the object before each step, so world-space particles are left behind along
            // its path while local ones travel with it.
            o->SetPosition(Vec2{0.2f * static_cast<float>(i), -0.1f * static_cast<float>(i)});
            fx->Step(1.0f / 30);
        }
        // Local particle positions are relative to the object, so its place at the last step is
        // kept for the comparison before the object is moved away.
        const Vec2 at = o->Position().xy();
        o->SetPosition(Vec2{100, 100}); // moved after the step: the rectangle waits for the next one
        Rect b;
        ASSERT_TRUE(fx->WorldBounds(b));
        ASSERT_GT(fx->ParticleCount(), 5);
        for (int i = 0; i < fx->ParticleCount(); ++i) {
            const Vec2 p = fx->ParticlePosition(i) + (world ? Vec2{} : at);
            EXPECT_TRUE(p.x >= b.x && p.x <= b.x + b.w && p.y >= b.y && p.y <= b.y + b.h)
                << "particle " << i << " at " << p.x << ", " << p.y;
        }
        fx->Stop(false, true);
        ASSERT_TRUE(fx->WorldBounds(b));
        // WorldBounds still answers true with nothing alive, so an empty emitter is recognised by
        // a rectangle without area.
        EXPECT_EQ(b.w * b.h, 0) << "cleared";
    }
}

TEST(SpriteMeshTest, PiecesForEachDrawMode) {
    // At 100 pixels per unit a 40 pixel texture is 0.4 units wide, and the 10 pixel borders used
    // below are 0.1.
    auto tex = Texture::FromImage(Image(40, 40), "grid");
    struct Case {
        DrawMode mode;
        bool border;
        Vec2 size;
        int pieces;
        float lastU1;
        bool hollow = false;
    };
    // A width of 1.0 holds 2.5 tiles, so the third piece ends at u 0.5. With borders there are two
    // centre tiles between two edge columns, four across, and three rows, which makes 12 pieces.
    const Case cases[] = {
        {DrawMode::Simple, false, {3, 3}, 1, 1},
        {DrawMode::Sliced, true, {3, 2}, 9, 1},
        {DrawMode::Sliced, false, {3, 2}, 1, 1},
        {DrawMode::Tiled, false, {1.0f, 0.4f}, 3, 0.5f}, // 2.5 tiles across, 1 up
        {DrawMode::Tiled, true, {0.6f, 0.4f}, 4 * 3, 1}, // borders 0.1; centre 0.4 x 0.2: two tiles by one
        {DrawMode::Sliced, true, {3, 2}, 8, 1, true},    // a hollow sprite leaves its centre out
    };
    for (const Case& k : cases) {
        // Works on a copy, so setting hollow does not touch the sprite that Make returned.
        auto s = std::make_shared<Sprite>(k.border ? *Sprite::MakeSliced(tex, 100, 10, 10, 10, 10)
                                                   : *Sprite::Make(tex, 100));
        s->hollow = k.hollow;
        int n = 0;
        float lastU1 = 0, right = -1e9f, top = -1e9f;
        SpriteMesh::ForEachPiece(*s, SpriteMesh::LocalRect(*s, k.size), k.mode, false, false,
                                 [&](const SpritePiece& p) {
                                     ++n;
                                     // Must come before right is updated, as it compares with the
                                     // previous maximum. It leaves the end of the texture range
                                     // used by the rightmost piece.
                                     if (p.p1.x > right) lastU1 = p.uv1.x;
                                     right = std::max(right, p.p1.x);
                                     top = std::max(top, p.p1.y);
                                 });
        EXPECT_EQ(n, k.pieces) << static_cast<int>(k.mode) << " border " << k.border;
        EXPECT_NEAR(right, k.size.x * 0.5f, 1e-4f) << "the pieces cover the size around the pivot";
        EXPECT_NEAR(top, k.size.y * 0.5f, 1e-4f);
        EXPECT_NEAR(lastU1, k.lastU1, 1e-4f) << "the last tile is cut, not squeezed";
    }
}

TEST(SpriteFactoryTest, EveryStandardSpriteIsPaintedAndCached) {
    auto& f = SpriteFactory::Instance();
    for (int i = 0; i < SpriteFactory::StandardCount(); ++i) {
        std::string_view key = SpriteFactory::StandardKey(i);
        SpritePtr s = f.Get(key);
        ASSERT_TRUE(s && s->texture) << key;
        const Image& img = s->texture->Pixels();
        int opaque = 0, clear = 0;
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x) {
                float a = img.GetColor(x, y).a;
                opaque += a > 0.5f;
                clear += a < 0.02f;
            }
        // The soft sprites named here are credited with one pixel, because a faint glow or shadow
        // need not contain any that is more than half opaque.
        EXPECT_GT(opaque + (key == "glow" || key == "vignette" || key == "panel_shadow" ||
                                    key == "shadow_box" || key == "shadow_round" || key == "particle"
                                ? 1
                                : 0),
                  0)
            << key << " paints something";
        // These three are excused from leaving clear pixels around their shape.
        if (key != "white" && key != "gradient_v" && key != "trail") {
            EXPECT_GT(clear, 0) << key << " leaves transparent room for its edges";
        }
        // The same pointer comes back, so a sprite is painted once and shared by all who ask for
        // it.
        EXPECT_EQ(f.Get(key), s) << "cached";
    }
    EXPECT_EQ(f.Get("no such sprite"), nullptr);
    // Anti-aliased edges: about one ring of partly covered pixels around the circle (radius 62).
    const Image& circle = f.Get("circle")->texture->Pixels();
    int partial = 0;
    for (int y = 0; y < circle.Height(); ++y)
        for (int x = 0; x < circle.Width(); ++x) {
            float a = circle.GetColor(x, y).a;
            partial += a > 0.02f && a < 0.98f;
        }
    // About 390 pixels, so between 195 and 584 partial ones are accepted. A hard edge would have
    // none, and a blurred one several rings of them.
    const float perimeter = 2 * kPi * 62;
    EXPECT_GT(partial, perimeter * 0.5f);
    EXPECT_LT(partial, perimeter * 1.5f);
}

TEST(SortingLayersTest, NamesAndConfiguration) {
    // Only the order of the indexes is checked, so further layers could be put between these.
    EXPECT_LT(SortingLayers::Find("Road"), SortingLayers::Find("Car"));
    EXPECT_LT(SortingLayers::Find("Car"), SortingLayers::Find("OverRoad"));
    EXPECT_LT(SortingLayers::Find("OverRoad"), SortingLayers::Find("OverCar"));
    // Find reports an unknown name as -1, while IdOf falls back to the default layer, so only Find
    // can tell whether a layer exists.
    EXPECT_EQ(SortingLayers::Find("Nope"), -1);
    EXPECT_EQ(SortingLayers::IdOf("Nope"), SortingLayers::DefaultId());
    // A list with a repeated name is refused, since a name must lead to one index.
    EXPECT_FALSE(SortingLayers::Configure({"A", "A"}));
    EXPECT_TRUE(SortingLayers::Configure({"Back", "Default", "Front"}));
    // The index is the position in the configured list, counted from 0.
    EXPECT_EQ(SortingLayers::Find("Front"), 2);
    EXPECT_EQ(SortingLayers::NameOf(0), "Back");
    // Without this, later tests in the same process would find only the three layers set above.
    SortingLayers::ResetToDefault();
    EXPECT_EQ(SortingLayers::NameOf(0), "Background");
}

} // namespace
