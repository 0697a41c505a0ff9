// Anchored rectangles, canvas scaling and layout groups.
#include "UiFixture.h"
#include "engine/ui/UiLayout.h"

using namespace td;

namespace {

// One row of the table: five inputs for the rectangle and the two results wanted. The local
// rectangle is measured from the pivot, so its corner is minus the pivot times the size.
struct RectCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Rect wantLocal; // in the rectangle's own space
    Vec2 wantPos;   // local position in the parent's space
};

} // namespace

TEST(UiRect, AnchorsPivotAndSizeGiveRectAndPosition) {
    // Parent: 400 x 200 with its pivot in the middle, so its space runs -200..200 by -100..100.
    const Rect parent{-200, -100, 400, 200};
    // The size is the anchors' span of the parent plus the size delta: stretched, 400 - 40 = 360
    // by 200 - 20 = 180. The position is the anchor's reference point plus the anchored position:
    // for the top-left corner, (-200, 100) + (16, -8) = (-184, 92). The bottom band hangs from (0,
    // -100), so 12 up gives y = -88.
    const RectCase cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, 20},
         {100, 50},
         {-50, -25, 100, 50},
         {10, 20}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {16, -8}, {60, 40}, {0, -40, 60, 40}, {-184, 92}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {5, 0},
         {-40, -20},
         {-180, -90, 360, 180},
         {5, 0}},
        {"bottom band", {0, 0}, {1, 0}, {0.5f, 0}, {0, 12}, {0, 30}, {-200, 0, 400, 30}, {0, -88}},
    };
    for (const RectCase& c : cases) {
        Engine engine;
        SceneObject* o = engine.CreateObject("r");
        auto* r = o->AddComponent<UiRect>();
        r->SetAnchors(c.anchorMin, c.anchorMax);
        r->SetPivot(c.pivot);
        r->SetAnchoredPosition(c.position);
        r->SetSizeDelta(c.sizeDelta);
        // The parent's rectangle is passed in directly, so the case needs no canvas or parent
        // object.
        r->Apply(parent);
        EXPECT_EQ(r->LocalRect(), c.wantLocal) << c.name;
        EXPECT_EQ(o->LocalPosition().xy(), c.wantPos) << c.name;
    }
}

TEST(UiRect, LocalPositionAndAnchoredPositionStayTwoViewsOfOneValue) {
    Engine engine;
    SceneObject* o = engine.CreateObject("r");
    auto* r = o->AddComponent<UiRect>();
    r->SetAnchors({1, 1}, {1, 1});
    r->Apply({-100, -100, 200, 200}); // reference point (100, 100)
    o->SetLocalPosition({40, 70, 3}); // moved by code or a tween
    // The anchored position is the local position less the reference point: 40 - 100 = -60 and 70
    // - 100 = -30.
    EXPECT_EQ(r->AnchoredPosition(), (Vec2{-60, -30}));
    r->Apply({-100, -100, 200, 200});
    EXPECT_EQ(o->LocalPosition(), (Vec3{40, 70, 3})) << "the layout keeps the moved position";
    // The setter moves the object at once, without another Apply: (100, 100) + (0, -10) = (100,
    // 90). The z of 3 is left alone.
    r->SetAnchoredPosition({0, -10});
    EXPECT_EQ(o->LocalPosition(), (Vec3{100, 90, 3}));
    // A wider parent moves the reference point; the anchored position is kept.
    r->Apply({-300, -100, 600, 200});
    // The right edge is now at x = 300 while the top stays at 100, so (0, -10) from there is (300,
    // 90).
    EXPECT_EQ(o->LocalPosition().xy(), (Vec2{300, 90}));
}

TEST(UiRect, SizeTweensSetTheFinalSizeEvenWhenStretched) {
    Engine engine;
    SceneObject* o = engine.CreateObject("r");
    auto* r = o->AddComponent<UiRect>();
    // Margins of 10 on each side leave 280 by 80 of the 300 by 100 parent.
    r->Stretch(10, 10, 10, 10);
    r->Apply({0, 0, 300, 100});
    EXPECT_EQ(r->Size(), (Vec2{280, 80}));
    // The target is the final size, not the size delta. With stretched anchors a size of 120 by 40
    // needs a delta of 120 - 300 = -180 and 40 - 100 = -60.
    Tween::Size(o, {120, 40}, 0.5f).SetEase(Ease::Linear);
    // Forty ticks are about 0.67 s, enough for the 0.5 s tween to end.
    for (int i = 0; i < 40; ++i)
        engine.Tick(1.0f / 60);
    r->Apply({0, 0, 300, 100});
    EXPECT_NEAR(r->Size().x, 120, 1e-3f);
    EXPECT_NEAR(r->Size().y, 40, 1e-3f);
}

TEST(Canvas, ExpandKeepsTheReferenceInsideEveryScreen) {
    struct Case {
        Vec2 screen;
        float scale;
        Vec2 size;
    };
    // The scale is the smaller of width / 1080 and height / 1920. For the tablet these are 1.42
    // and 1.067, so the height decides and the width becomes 1536 / 1.067 = 1440.
    const Case cases[] = {
        {{540, 960}, 0.5f, {1080, 1920}},             // 9:16
        {{1080, 2340}, 1.0f, {1080, 2340}},           // 9:19.5: taller canvas, same width
        {{1536, 2048}, 2048 / 1920.0f, {1440, 1920}}, // 3:4 tablet: wider canvas, same height
    };
    for (const Case& c : cases) {
        Engine engine;
        Canvas* canvas = UiBuild::NewCanvas(engine, "c");
        canvas->UpdateScale(c.screen);
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-5f);
        EXPECT_NEAR(canvas->Size().x, c.size.x, 0.01f);
        EXPECT_NEAR(canvas->Size().y, c.size.y, 0.01f);
        // The canvas's corners land on the screen's.
        const Affine2D m = canvas->CanvasToScreen();
        // Canvas space has its origin in the middle, so half the size is the top-right corner,
        // which must land on the screen's full width and height.
        const Vec2 tr = m.Apply(canvas->Size() * 0.5f);
        EXPECT_NEAR(tr.x, c.screen.x, 0.01f);
        EXPECT_NEAR(tr.y, c.screen.y, 0.01f);
    }
    EXPECT_NEAR(Canvas::ScaleFor({540, 960}, {1080, 1920}, Canvas::ScaleMode::MatchWidthOrHeight, 0.5f), 0.5f,
                1e-6f);
    // The width ratio is 1 and the height ratio 0.5. An even match blends them geometrically,
    // giving the square root of 0.5, about 0.707, where a plain average would give 0.75.
    EXPECT_NEAR(Canvas::ScaleFor({1080, 960}, {1080, 1920}, Canvas::ScaleMode::MatchWidthOrHeight, 0.5f),
                std::sqrt(0.5f), 1e-5f);
}

using UiLayoutTest = UiFixture;

TEST_F(UiLayoutTest, VerticalListStacksFromTheTopAndFitsItsHeight) {
    UiRect* list = UiBuild::NewRect(root, "List", {600, 0});
    list->SetPivot({0.5f, 1});
    auto* v = list->Object().AddComponent<UiVerticalLayout>();
    v->SetPadding({20, 20, 10, 30});
    v->SetSpacing(8);
    v->SetFitMain(true);
    UiRect* rows[3];
    for (int i = 0; i < 3; ++i)
        rows[i] = UiBuild::NewRect(&list->Object(), "Row", {50, 100.0f + 10 * i});
    UiRect* hidden = UiBuild::NewRect(&list->Object(), "Hidden", {50, 999});
    hidden->Object().SetActive(false);
    ui.LayoutNow();

    EXPECT_FLOAT_EQ(list->Height(), 10 + 100 + 110 + 120 + 2 * 8 + 30);
    float top = list->LocalRect().y + list->Height() - 10;
    for (UiRect* r : rows) {
        // Each row fills the width inside the padding and starts where the previous one ended.
        EXPECT_FLOAT_EQ(r->Width(), 560);
        const Vec2 lp = r->Object().LocalPosition().xy();
        const Rect lr = r->LocalRect();
        EXPECT_FLOAT_EQ(lp.y + lr.y + lr.h, top);
        EXPECT_FLOAT_EQ(lp.x + lr.x, list->LocalRect().x + 20);
        top -= lr.h + 8;
    }
}

TEST_F(UiLayoutTest, RowSharesSpareRoomByFlexibleWeightsAndAlignsFixedChildren) {
    UiRect* row = UiBuild::NewRect(root, "Row", {1000, 120});
    auto* h = row->Object().AddComponent<UiHorizontalLayout>();
    h->SetSpacing(20);
    h->SetStretchChildren(false);
    h->SetAlignment(ChildAlignment::MiddleCenter);
    UiRect* icon = UiBuild::NewRect(&row->Object(), "Icon", {100, 60});
    UiRect* a = UiBuild::NewRect(&row->Object(), "A", {0, 80});
    UiRect* b = UiBuild::NewRect(&row->Object(), "B", {0, 80});
    a->Object().AddComponent<UiLayoutElement>()->SetFlexibleWidth(1);
    b->Object().AddComponent<UiLayoutElement>()->SetFlexibleWidth(3);
    ui.LayoutNow();
    // 1000 - 100 - 2 * 20 = 860 spare, shared 1:3.
    EXPECT_FLOAT_EQ(a->Width(), 215);
    EXPECT_FLOAT_EQ(b->Width(), 645);
    EXPECT_FLOAT_EQ(icon->Object().LocalPosition().y, 0) << "centred across the row";
    EXPECT_FLOAT_EQ(b->Object().LocalPosition().x + b->LocalRect().x + b->Width(), 500)
        << "the last child ends at the edge";
}
