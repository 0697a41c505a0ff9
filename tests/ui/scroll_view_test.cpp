// Scroll position math, dragging with the elastic ends, inertia and the value event.
#include "UiFixture.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiLayout.h"

using namespace td;

TEST(ScrollMath, NormalizedPositionAndContentEdgeAreInverse) {
    struct Case {
        bool vertical;
        float contentMin, normalized;
    };
    // View 0..400, content 1000 long: 600 hidden.
    const Case cases[] = {
        {true, -600, 1},                       // top edges aligned: vertical reads 1
        {true, 0, 0},                          // bottom edges aligned
        {true, -300, 0.5f},     {false, 0, 0}, // left edges aligned: horizontal reads 0
        {false, -600, 1},       {false, -150, 0.25f},
        {true, 100, -1.0f / 6}, // pulled past the bottom end reads below 0
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ScrollView::NormalizedFromBounds(0, 400, c.contentMin, 1000, c.vertical), c.normalized,
                    1e-5f);
        EXPECT_NEAR(ScrollView::ContentMinFor(c.normalized, 0, 400, 1000, c.vertical), c.contentMin, 1e-3f);
    }
    // Content shorter than the view rests at the top (vertical) or the left (horizontal).
    EXPECT_EQ(ScrollView::NormalizedFromBounds(0, 400, 200, 200, true), 1);
    EXPECT_EQ(ScrollView::ContentMinFor(0.3f, 0, 400, 200, true), 200);
    EXPECT_EQ(ScrollView::ContentMinFor(0.3f, 0, 400, 200, false), 0);
}

TEST(ScrollMath, ElasticClampMeasuresTheWayBackAndDampsThePull) {
    EXPECT_EQ(ScrollView::OutOfBounds(0, 400, -300, 1000, true), 0);
    EXPECT_EQ(ScrollView::OutOfBounds(0, 400, 50, 1000, true), -50);   // too high: back down
    EXPECT_EQ(ScrollView::OutOfBounds(0, 400, -700, 1000, true), 100); // too low: back up
    EXPECT_EQ(ScrollView::OutOfBounds(0, 400, -20, 100, true), 320);   // short content goes back to the top
    // The pull grows ever slower and never reaches the view's size.
    const float a = ScrollView::RubberDelta(100, 400), b = ScrollView::RubberDelta(200, 400);
    EXPECT_GT(a, 0);
    EXPECT_LT(a, 100);
    EXPECT_LT(b - a, a);
    EXPECT_LT(ScrollView::RubberDelta(1e6f, 400), 400);
    EXPECT_EQ(ScrollView::RubberDelta(-100, 400), -a);
}

class ScrollViewTest : public UiFixture {
protected:
    ScrollView* scroll = nullptr;
    UiRect* content = nullptr;
    int changes = 0;
    Vec2 lastValue{};

    // A 600 x 800 list of 20 rows of 100 with spacing 20: content 2380 high, 1580 hidden.
    void SetUp() override {
        UiImage* frame = UiBuild::NewImage(root, "List", Color::White(), {600, 800});
        scroll = frame->Object().AddComponent<ScrollView>();
        frame->Object().AddComponent<UiMask>();
        content = UiBuild::NewRect(&frame->Object(), "Content", {0, 0});
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        auto* v = content->Object().AddComponent<UiVerticalLayout>();
        v->SetSpacing(20);
        v->SetFitMain(true);
        for (int i = 0; i < 20; ++i)
            UiBuild::NewImage(&content->Object(), "Row", Color::Black(), {0, 100});
        scroll->SetContent(content);
        scroll->onValueChanged.Add([this](Vec2 v) {
            ++changes;
            lastValue = v;
        });
        ui.LayoutNow();
    }
};

TEST_F(ScrollViewTest, SettingThePositionMovesTheContentAndReadsBack) {
    EXPECT_FLOAT_EQ(content->Height(), 20 * 100 + 19 * 20);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1, 1e-5f);
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.25f, 1e-5f);
    EXPECT_NEAR(content->AnchoredPosition().y, 0.75f * 1580, 1e-2f);
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(lastValue.y, 0.25f, 1e-5f);
    // Rows added later: the content grows and the same offset reads as a new position.
    for (int i = 0; i < 20; ++i)
        UiBuild::NewImage(&content->Object(), "Row", Color::Black(), {0, 100});
    scroll->RebuildLayout();
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1 - 0.75f * 1580 / (4780 - 800), 1e-4f);
}

TEST_F(ScrollViewTest, DragScrollsAndReleasePastTheEndSpringsBack) {
    Frame();
    // Up by 300 canvas units: the list follows the finger.
    Drag({0, -200}, {0, 100}, 6);
    EXPECT_NEAR(content->AnchoredPosition().y, 300, 70) << "the glide after release has barely started";
    // Let inertia die out.
    Frame(240);
    EXPECT_GT(content->AnchoredPosition().y, 300);
    EXPECT_LE(content->AnchoredPosition().y, 1580 + 0.01f);
    EXPECT_EQ(scroll->Velocity(), (Vec2{}));

    // Pull down past the top: the content follows less than the finger, then returns exactly to the top.
    scroll->SetVerticalNormalizedPosition(1);
    input.InjectTouchBegin(0, Screen({0, 0}));
    Frame();
    for (int i = 1; i <= 6; ++i) {
        input.InjectTouchMove(0, Screen({0, -50.0f * i}));
        Frame();
    }
    const float pulled = content->AnchoredPosition().y;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -300) << "the elastic end gives less than the finger moved";
    EXPECT_GT(scroll->VerticalNormalizedPosition(), 1) << "read past the top end while pulled";
    input.InjectTouchEnd(0, Screen({0, -300}));
    Frame(90);
    EXPECT_NEAR(content->AnchoredPosition().y, 0, 1e-3f);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1, 1e-5f);
    EXPECT_GT(changes, 0);
}

TEST_F(ScrollViewTest, ClampedListsNeverLeaveTheirRangeAndTheWheelScrolls) {
    scroll->movement = ScrollView::Movement::Clamped;
    Frame();
    Drag({0, 0}, {0, -300}, 4); // pulling down at the top does nothing
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 0);
    EXPECT_TRUE(ui.InjectScroll(Screen({0, 0}), -3)); // three notches towards the player: down the list
    EXPECT_NEAR(content->AnchoredPosition().y, 3 * scroll->scrollSensitivity, 1e-3f);
    EXPECT_TRUE(ui.InjectScroll(Screen({0, 0}), 100));
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 0);
    EXPECT_FALSE(ui.InjectScroll(Screen({500, 900}), 1)) << "no list under the pointer";
}

TEST_F(ScrollViewTest, DraggingOverAButtonScrollsInsteadOfClicking) {
    SceneObject* firstRow = content->Object().Child(0);
    auto* button = firstRow->AddComponent<UiButton>();
    int clicks = 0;
    button->onClick.Add([&clicks] { ++clicks; });
    const Vec2 onRow{0, 400 - 50}; // the first row's middle, at the list's top
    Tap(onRow);
    EXPECT_EQ(clicks, 1);
    Drag(onRow, onRow + Vec2{0, 200}, 5);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_GT(content->AnchoredPosition().y, 100);
}
