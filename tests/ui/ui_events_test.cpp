// Pointer routing: the top-most graphic, groups that fade, block or disable,
// masks, canvas order, clicks that slide off, and focus.
#include "UiFixture.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiInputField.h"

using namespace td;

namespace {
// The click handler keeps a reference to `clicks`, so the counter must stay alive for as long as
// the button can still be clicked.
UiButton* CountingButton(SceneObject* parent, const char* name, Vec2 size, int& clicks) {
    UiButton* b = UiBuild::NewButton(parent, name, "", size, Color::White());
    b->onClick.Add([&clicks] { ++clicks; });
    return b;
}
} // namespace

using UiEvents = UiFixture;

TEST_F(UiEvents, TheTopMostGraphicGetsThePress) {
    int under = 0, over = 0;
    // Both buttons are centred on the root: this one reaches 200 units from the middle and the
    // next only 100. A tap at (0, 0) therefore lies in both, and one at (150, 150) only in this
    // one.
    CountingButton(root, "Under", {400, 400}, under);
    UiButton* top = CountingButton(root, "Over", {200, 200}, over);
    Tap({0, 0});
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    Tap({150, 150}); // outside the upper button, inside the lower one
    EXPECT_EQ(under, 1);
    // A later sibling is drawn on top; moving the upper one first puts it below.
    top->Object().SetSiblingIndex(0);
    Tap({0, 0});
    EXPECT_EQ(under, 2);
    EXPECT_EQ(over, 1);
    EXPECT_TRUE(input.IsOverUi(Screen({0, 0})));
    // 450 lies beyond the larger button's half-width of 200, so nothing on the canvas counts as UI
    // there.
    EXPECT_FALSE(input.IsOverUi(Screen({450, 0})));
}

TEST_F(UiEvents, CanvasesStackBySortOrder) {
    int low = 0, high = 0;
    // The sort order decides between canvases, so the same tap changes hands when this canvas goes
    // from -5, below the root's canvas, to 5, above it.
    Canvas* second = UiBuild::NewCanvas(engine, "Second", -5);
    CountingButton(&second->Object(), "Low", {300, 300}, low);
    CountingButton(root, "High", {300, 300}, high);
    Tap({0, 0});
    EXPECT_EQ(high, 1);
    second->SetSortOrder(5);
    Tap({0, 0});
    EXPECT_EQ(low, 1);
}

TEST_F(UiEvents, GroupsCascadeAlphaBlockingAndInteractability) {
    int clicks = 0, behind = 0;
    CountingButton(root, "Behind", {600, 600}, behind);
    UiRect* outer = UiBuild::NewRect(root, "Outer", {600, 600});
    auto* g1 = outer->Object().AddComponent<UiGroup>();
    UiRect* inner = UiBuild::NewRect(&outer->Object(), "Inner", {600, 600});
    auto* g2 = inner->Object().AddComponent<UiGroup>();
    UiButton* b = CountingButton(&inner->Object(), "Button", {200, 200}, clicks);

    // Alphas multiply down the chain of groups: 0.5 * 0.4 = 0.2 for the button.
    g1->SetAlpha(0.5f);
    g2->SetAlpha(0.4f);
    EXPECT_FLOAT_EQ(UiGroup::Resolve(b->Object()).alpha, 0.2f);
    Tap({0, 0});
    EXPECT_EQ(clicks, 1) << "a faded group still takes input";

    // The outer group's flag reaches the button through the inner group. Blocking is a separate
    // flag and is still on, which is why "Behind" gets nothing either.
    g1->SetInteractable(false);
    EXPECT_FALSE(b->IsInteractable());
    Tap({0, 0});
    EXPECT_EQ(clicks, 1) << "not interactable: the press is swallowed";
    EXPECT_EQ(behind, 0) << "…and does not fall through";

    g1->SetInteractable(true);
    g2->SetBlocksRaycasts(false);
    Tap({0, 0});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(behind, 1) << "a group that does not block lets the press through to what lies below";

    // A group that ignores its parents starts afresh.
    g1->SetBlocksRaycasts(false);
    // Under the outer group's flag the press would now fall through to "Behind". Ignoring the
    // parents leaves just the inner group's own values: it blocks again, and its alpha is 0.4 and
    // no longer 0.2.
    g2->SetBlocksRaycasts(true);
    g2->SetIgnoreParentGroups(true);
    Tap({0, 0});
    EXPECT_EQ(clicks, 2);
    EXPECT_FLOAT_EQ(UiGroup::Resolve(b->Object()).alpha, 0.4f);
    // A group is also what an alpha tween drives.
    Tween::Alpha(&inner->Object(), 1, 0.1f);
    Frame(10);
    EXPECT_FLOAT_EQ(g2->Alpha(), 1);
}

TEST_F(UiEvents, MasksClipHitsAndZeroScaleHidesTargets) {
    int clicks = 0;
    UiImage* view = UiBuild::NewImage(root, "View", Color::White(), {300, 300});
    view->Object().AddComponent<UiMask>();
    // The mask clips its children's hits even though its own image is no raycast target.
    view->SetRaycastTarget(false);
    UiButton* b = CountingButton(&view->Object(), "Child", {200, 200}, clicks);
    b->GetRect()->SetAnchoredPosition({200, 0}); // half inside the mask: x 100..300 of which 100..150 shows
    Tap({120, 0});
    EXPECT_EQ(clicks, 1);
    Tap({250, 0});
    EXPECT_EQ(clicks, 1) << "the part outside the mask is not there";
    EXPECT_EQ(ui.Raycast(Screen({250, 0})), nullptr);
    // A popup at the start of its pop-in (scale 0) takes no presses.
    view->Object().SetLocalScale({0, 0, 1});
    // This point was a hit before; the parent's zero scale alone takes the child away.
    Tap({120, 0});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiEvents, APressThatSlidesOffIsNoClickAndInactiveButtonsAreSkipped) {
    int clicks = 0, downs = 0;
    UiButton* b = CountingButton(root, "Button", {200, 200}, clicks);
    b->onPointerDown.Add([&downs] { ++downs; });
    ui.LayoutNow();
    // Each touch step gets a frame of its own, so the button's state can be read between press,
    // move and release.
    input.InjectTouchBegin(0, Screen({0, 0}));
    Frame();
    EXPECT_TRUE(b->IsPressed());
    EXPECT_EQ(downs, 1);
    // The button ends at x = 100, so 300 is well outside it when the finger lifts.
    input.InjectTouchMove(0, Screen({300, 0}));
    Frame();
    EXPECT_FALSE(b->IsPressed()) << "the pressed look follows the finger off the button";
    input.InjectTouchEnd(0, Screen({300, 0}));
    Frame();
    EXPECT_EQ(clicks, 0);

    b->SetInteractable(false);
    Tap({0, 0});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(downs, 1);
    b->SetInteractable(true);
    // An inactive button is not there at all, so the point no longer counts as UI.
    b->Object().SetActive(false);
    Tap({0, 0});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(input.IsOverUi(Screen({0, 0})));
}

TEST_F(UiEvents, AButtonDestroyedByItsOwnClickLeavesNoDanglingPress) {
    int clicks = 0;
    UiButton* b = CountingButton(root, "Button", {200, 200}, clicks);
    SceneObject* obj = &b->Object();
    // This asks for the button's destruction while its own click is still being delivered, so the
    // event code must cope with a target that goes away.
    b->onClick.Add([this, obj] { engine.Destroy(obj); });
    Tap({0, 0});
    EXPECT_EQ(clicks, 1);
    Frame();
    // A second press on the same place finds nothing and nothing crashes.
    Tap({0, 0});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiEvents, PressingAnotherControlMovesTheFocus) {
    UiImage* fieldBg = UiBuild::NewImage(root, "Field", Color::White(), {400, 100});
    // The field covers y 250 to 350 and the button -100 to 100, so each tap below can reach one of
    // them at most.
    fieldBg->GetRect()->SetAnchoredPosition({0, 300});
    auto* field = fieldBg->Object().AddComponent<UiInputField>();
    int clicks = 0;
    UiButton* b = CountingButton(root, "Button", {200, 200}, clicks);
    Tap({0, 300});
    EXPECT_EQ(ui.Selected(), field);
    EXPECT_TRUE(field->IsFocused());
    EXPECT_TRUE(textInputOn);
    Tap({0, 0});
    EXPECT_EQ(ui.Selected(), b);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_FALSE(textInputOn);
    // A press on empty space clears the selection; it does not stay on the button.
    Tap({450, -800}); // nothing there
    EXPECT_EQ(ui.Selected(), nullptr);
}

// A button at rest keeps its look exactly, and any change of what it should look like (a press,
// a new colour) still fades in from there.
TEST_F(UiEvents, AButtonAtRestHoldsItsLookExactlyAndStillFadesToAnyNewOne) {
    int clicks = 0;
    UiButton* b = CountingButton(root, "Button", {200, 200}, clicks);
    UiGraphic* g = b->TargetGraphic();
    ASSERT_NE(g, nullptr);
    auto exactly = [](Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; };
    ui.LayoutNow();
    input.InjectTouchBegin(0, Screen({0, 0}));
    Frame(30);
    EXPECT_FALSE(exactly(g->Tint(), b->GetLook().normal)) << "held: the pressed look";
    EXPECT_EQ(b->VisualScale(), b->GetLook().pressedScale);
    input.InjectTouchEnd(0, Screen({0, 0}));
    Frame(60);
    EXPECT_EQ(clicks, 1);
    const Color rest = g->Tint();
    EXPECT_EQ(b->VisualScale(), 1.0f);
    Frame(30);
    EXPECT_TRUE(exactly(g->Tint(), rest)) << "at rest, nothing drifts";
    const Color red{1, 0, 0, 1};
    b->GetLook().normal = b->GetLook().selected = red; // the click left it selected
    Frame(1);
    EXPECT_LT(g->Tint().g, rest.g) << "a new colour starts to fade in at once";
    EXPECT_GT(g->Tint().g, 0.0f) << "and fades rather than jumps";
    Frame(120);
    EXPECT_NEAR(g->Tint().g, 0.0f, 1e-4f);
    b->SetInteractable(false);
    Frame(1);
    EXPECT_GT(g->Tint().g, 0.0f) << "disabled: towards the disabled look";
}
