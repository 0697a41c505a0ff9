// The layout pass runs only after a change to something it reads, visits only what changed, and
// gives what a full pass over the whole tree gives. Each change below moves or resizes some
// rectangle: the frames after it lay the tree out again, and a full pass afterwards finds nothing
// left to do. Changes that the layout does not read cost no pass at all.
#include "UiFixture.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiLayout.h"
#include <functional>
#include <vector>

using namespace td;

namespace {

// A panel filling the canvas, a list sized by its rows at its top (one row hidden, one with a
// layout element, one with a disabled one), a plain holder with a badge in its top-right corner, and a
// free-standing box.
struct Tree {
    UiRect* panel = nullptr;
    UiRect* list = nullptr;
    UiVerticalLayout* group = nullptr;
    UiRect* rows[3] = {};
    UiRect* hidden = nullptr;
    UiLayoutElement* element = nullptr;
    UiLayoutElement* dormant = nullptr; // disabled
    SceneObject* holder = nullptr;
    UiRect* badge = nullptr;
    UiRect* free = nullptr;
};

Tree Build(Engine& engine, SceneObject* root) {
    Tree t;
    t.panel = UiBuild::NewStretched(root, "Panel", 40, 40, 40, 40);
    t.list = UiBuild::NewRect(&t.panel->Object(), "List", {600, 0});
    t.list->Place({0.5f, 1}, {0.5f, 1}, {0, -20}, {600, 0});
    t.group = t.list->Object().AddComponent<UiVerticalLayout>();
    t.group->SetSpacing(10);
    t.group->SetPadding({8, 8, 12, 12});
    t.group->SetFitMain(true);
    for (int i = 0; i < 3; ++i)
        t.rows[i] = UiBuild::NewRect(&t.list->Object(), "Row", {50, 100.0f + 20 * i});
    t.element = t.rows[2]->Object().AddComponent<UiLayoutElement>();
    t.element->SetPreferredHeight(150);
    t.element->SetPreferredWidth(200);
    t.dormant = t.rows[0]->Object().AddComponent<UiLayoutElement>();
    t.dormant->SetPreferredHeight(260);
    t.dormant->SetEnabled(false);
    t.hidden = UiBuild::NewRect(&t.list->Object(), "Hidden", {50, 90});
    t.hidden->Object().SetActive(false);
    t.holder = engine.CreateObject("Holder", &t.panel->Object());
    t.holder->SetLocalPosition({-100, -300, 0});
    t.badge = UiBuild::NewRect(t.holder, "Badge", {80, 80});
    t.badge->Place({1, 1}, {1, 1}, {-10, -10}, {80, 80});
    t.free = UiBuild::NewRect(&t.panel->Object(), "Free", {120, 120});
    t.free->SetAnchoredPosition({0, -600});
    return t;
}

// Where every rectangle sits and how large it is.
void Collect(const SceneObject& o, std::vector<float>& out) {
    if (const UiRect* r = o.GetComponent<UiRect>()) {
        const Vec3 p = o.LocalPosition();
        const Vec2 s = r->Size();
        out.insert(out.end(), {p.x, p.y, s.x, s.y});
    }
    for (const SceneObject* c : o.Children())
        Collect(*c, out);
}

std::vector<float> Snapshot(const SceneObject& root) {
    std::vector<float> out;
    Collect(root, out);
    return out;
}

using UiLayoutChanges = UiFixture;

// What a change may reach beyond the tree.
struct Host {
    Engine& engine;
    UiSystem& ui;
    Canvas* canvas;
};

struct Change {
    const char* what;
    std::function<void(Host&, Tree&)> apply;
    bool putBack = false; // the layout undoes it: the picture ends as it began
};

} // namespace

TEST_F(UiLayoutChanges, EachChangeIsLaidOutAsAFullPassWould) {
    const Change changes[] = {
        {"a row's size",
         [](Host&, Tree& t) {
             t.rows[1]->SetSizeDelta({50, 300});
         }},
        {"a row hidden", [](Host&, Tree& t) { t.rows[0]->Object().SetActive(false); }},
        {"a hidden row shown", [](Host&, Tree& t) { t.hidden->Object().SetActive(true); }},
        {"a row added",
         [](Host&, Tree& t) {
             UiBuild::NewRect(&t.list->Object(), "New", {50, 70});
         }},
        {"a row destroyed at once",
         [](Host& f, Tree& t) { f.engine.DestroyImmediate(&t.rows[0]->Object()); }},
        {"a row destroyed at the frame's end",
         [](Host& f, Tree& t) { f.engine.Destroy(&t.rows[1]->Object()); }},
        {"a row moved out of the list",
         [](Host&, Tree& t) { t.rows[0]->Object().SetParent(&t.panel->Object()); }},
        {"a box moved into the list", [](Host&, Tree& t) { t.free->Object().SetParent(&t.list->Object()); }},
        {"the rows re-ordered", [](Host&, Tree& t) { t.rows[2]->Object().SetSiblingIndex(0); }},
        {"the list's pivot",
         [](Host&, Tree& t) {
             t.list->SetPivot({0.5f, 0});
         }},
        {"the list's anchors",
         [](Host&, Tree& t) {
             t.list->SetAnchors({0.2f, 1}, {0.2f, 1});
         }},
        {"the group's spacing", [](Host&, Tree& t) { t.group->SetSpacing(40); }},
        {"the group's padding",
         [](Host&, Tree& t) {
             t.group->SetPadding({0, 0, 50, 0});
         }},
        {"the group's alignment",
         [](Host&, Tree& t) {
             t.group->SetStretchChildren(false);
             t.group->SetAlignment(ChildAlignment::UpperRight);
         }},
        {"a layout element's height", [](Host&, Tree& t) { t.element->SetPreferredHeight(40); }},
        {"a layout element enabled", [](Host&, Tree& t) { t.dormant->SetEnabled(true); }},
        {"a row left out of the layout", [](Host&, Tree& t) { t.element->SetIgnoreLayout(true); }},
        {"a layout element added",
         [](Host&, Tree& t) {
             t.rows[1]->Object().AddComponent<UiLayoutElement>()->SetPreferredHeight(260);
         }},
        {"a row's rectangle removed", [](Host& f, Tree& t) { f.engine.DestroyImmediate(t.rows[1]); }},
        {"the screen's size",
         [](Host& f, Tree&) {
             f.ui.SetScreenSize({600, 960});
         }},
        {"the canvas's reference size",
         [](Host& f, Tree&) {
             f.canvas->SetReferenceResolution({1200, 1920});
         }},
        {"the plain holder moved",
         [](Host&, Tree& t) {
             t.holder->SetLocalPosition({50, -200, 0});
         }},
        {"a size tween",
         [](Host&, Tree& t) {
             Tween::Size(&t.rows[0]->Object(), {50, 220}, 0.02f);
         }},
        {"a row moved by code",
         [](Host&, Tree& t) {
             t.rows[1]->Object().SetLocalPosition({7, 7, 0});
         },
         true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Host f{engine, ui, canvas};
        Tree t = Build(engine, root);
        Frame(3);
        const unsigned settled = ui.LayoutPasses();
        Frame(3);
        ASSERT_EQ(ui.LayoutPasses(), settled) << "an unchanged tree is not laid out again";
        const std::vector<float> before = Snapshot(*root);

        c.apply(f, t);
        Frame(4);
        EXPECT_GT(ui.LayoutPasses(), settled);
        const std::vector<float> after = Snapshot(*root);
        if (c.putBack)
            EXPECT_EQ(after, before);
        else
            EXPECT_NE(after, before);
        // A full pass over the whole tree finds everything where the passes left it.
        UiLayout::Rebuild(*root);
        EXPECT_EQ(Snapshot(*root), after);
        const unsigned done = ui.LayoutPasses();
        Frame(3);
        EXPECT_EQ(ui.LayoutPasses(), done) << "the passes settle";

        engine.DestroyImmediate(&t.panel->Object());
        ui.SetScreenSize({540, 960});
        canvas->SetReferenceResolution({1080, 1920});
        Frame(2);
    }
}

TEST_F(UiLayoutChanges, WhatTheLayoutDoesNotReadCostsNoPass) {
    const Change changes[] = {
        {"a free box moved by code",
         [](Host&, Tree& t) {
             t.free->Object().SetLocalPosition({33.3f, -71.7f, 0});
         }},
        {"a row scaled and turned",
         [](Host&, Tree& t) {
             t.rows[0]->Object().SetLocalScale({1.2f, 1.2f, 1});
             t.rows[0]->Object().SetLocalRotation(10);
         }},
        {"setters given the values they hold",
         [](Host& f, Tree& t) {
             t.rows[1]->SetSizeDelta(t.rows[1]->SizeDelta());
             t.list->SetPivot(t.list->Pivot());
             t.group->SetSpacing(t.group->Spacing());
             t.element->SetPreferredHeight(t.element->PreferredHeight());
             f.canvas->SetReferenceResolution(f.canvas->ReferenceResolution());
             t.rows[0]->Object().SetActive(true);
         }},
        {"objects outside the interface",
         [](Host& f, Tree&) {
             SceneObject* world = f.engine.CreateObject("World");
             SceneObject* wheel = f.engine.CreateObject("Wheel", world);
             wheel->SetLocalPosition({3, 4, 0});
             world->SetActive(false);
             f.engine.DestroyImmediate(world);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Host f{engine, ui, canvas};
        Tree t = Build(engine, root);
        Frame(3);
        const unsigned settled = ui.LayoutPasses();
        c.apply(f, t);
        const std::vector<float> changed = Snapshot(*root);
        Frame(3);
        EXPECT_EQ(ui.LayoutPasses(), settled);
        // Laying the whole tree out would have changed nothing either.
        UiLayout::Rebuild(*root);
        EXPECT_EQ(Snapshot(*root), changed);
        engine.DestroyImmediate(&t.panel->Object());
        Frame(2);
    }
}
