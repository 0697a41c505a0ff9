#include "engine/ui/UiLayout.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiRect.h"

namespace td {

namespace {

UiLayoutGroup* ActiveGroup(const SceneObject& o) {
    auto* g = o.GetComponent<UiLayoutGroup>();
    return g && g->Enabled() ? g : nullptr;
}

// Fraction along an axis (0 start, 0.5 centre, 1 end) of an alignment; y is measured from the top.
Vec2 AlignFraction(ChildAlignment a) {
    // Relies on the enum listing rows of three from the top: MiddleRight is 5, so 5 % 3 = 2 gives
    // x = 1 and 5 / 3 = 1 gives y = 0.5.
    const int i = static_cast<int>(a);
    return {(i % 3) * 0.5f, (i / 3) * 0.5f};
}

} // namespace

void UiLayoutSettings::NoteChange(SceneObject& o) {
    o.NoteLayoutChange();
}

bool UiLayoutGroup::TakesPart(const SceneObject& child) {
    if (!child.ActiveSelf() || !child.GetComponent<UiRect>()) return false;
    const auto* le = child.GetComponent<UiLayoutElement>();
    return !(le && le->Enabled() && le->IgnoreLayout());
}

Vec2 UiLayoutGroup::PreferredSizeOf(const SceneObject& child) {
    const UiRect* r = child.GetComponent<UiRect>();
    Vec2 s;
    if (r) {
        // A child still stretched by its own anchors (before its first arrangement) offers its current size.
        const Vec2 sd = r->SizeDelta(), cur = r->Size();
        s.x = std::max(0.0f, r->AnchorMin().x != r->AnchorMax().x ? cur.x : sd.x);
        s.y = std::max(0.0f, r->AnchorMin().y != r->AnchorMax().y ? cur.y : sd.y);
    }
    if (const UiLayoutGroup* g = ActiveGroup(child)) {
        const Vec2 c = g->ContentSize();
        if (g->Vertical() ? g->FitCross() : g->FitMain()) s.x = c.x;
        if (g->Vertical() ? g->FitMain() : g->FitCross()) s.y = c.y;
    }
    if (const auto* le = child.GetComponent<UiLayoutElement>(); le && le->Enabled()) {
        if (le->PreferredWidth() >= 0) s.x = le->PreferredWidth();
        if (le->PreferredHeight() >= 0) s.y = le->PreferredHeight();
    }
    return s;
}

Vec2 UiLayoutGroup::ContentSize() const {
    const bool v = Vertical();
    float main = 0, cross = 0;
    int n = 0;
    for (const SceneObject* c : Object().Children()) {
        if (!TakesPart(*c)) continue;
        const Vec2 s = PreferredSizeOf(*c);
        main += v ? s.y : s.x;
        cross = std::max(cross, v ? s.x : s.y);
        ++n;
    }
    if (n > 1) main += spacing_ * (n - 1);
    const float padMain = v ? padding_.top + padding_.bottom : padding_.left + padding_.right;
    const float padCross = v ? padding_.left + padding_.right : padding_.top + padding_.bottom;
    return v ? Vec2{cross + padCross, main + padMain} : Vec2{main + padMain, cross + padCross};
}

void UiLayoutGroup::Arrange(const Rect& rect) const {
    const bool v = Vertical();
    const Vec2 align = AlignFraction(childAlignment_);
    // Inner box, measured from the top-left corner with y growing downwards.
    const float innerW = rect.w - padding_.left - padding_.right;
    const float innerH = rect.h - padding_.top - padding_.bottom;
    const float innerMain = v ? innerH : innerW;
    const float innerCross = v ? innerW : innerH;

    float used = 0, flexTotal = 0;
    int n = 0;
    for (const SceneObject* c : Object().Children()) {
        if (!TakesPart(*c)) continue;
        const Vec2 s = PreferredSizeOf(*c);
        used += v ? s.y : s.x;
        if (const auto* le = c->GetComponent<UiLayoutElement>(); le && le->Enabled())
            flexTotal += v ? le->FlexibleHeight() : le->FlexibleWidth();
        ++n;
    }
    if (n == 0) return;
    used += spacing_ * (n - 1);
    const float spare = std::max(0.0f, innerMain - used);
    // Without flexible children, spare room is shared out by the alignment.
    float cursor = flexTotal > 0 ? 0 : spare * (v ? align.y : align.x);

    for (SceneObject* c : Object().Children()) {
        if (!TakesPart(*c)) continue;
        UiRect* cr = c->GetComponent<UiRect>();
        Vec2 s = PreferredSizeOf(*c);
        float mainSize = v ? s.y : s.x;
        if (flexTotal > 0)
            if (const auto* le = c->GetComponent<UiLayoutElement>(); le && le->Enabled())
                mainSize += spare * (v ? le->FlexibleHeight() : le->FlexibleWidth()) / flexTotal;
        float crossSize = stretchChildren_ ? innerCross : (v ? s.x : s.y);
        const float crossPos = (innerCross - crossSize) * (v ? align.x : align.y);

        const float left = padding_.left + (v ? crossPos : cursor);
        const float top = padding_.top + (v ? cursor : crossPos);
        const float w = v ? crossSize : mainSize;
        const float h = v ? mainSize : crossSize;
        // Point anchors at the group's top-left corner.
        cr->SetAnchors({0, 1}, {0, 1});
        cr->SetSizeDelta({w, h});
        const Vec2 pv = cr->Pivot();
        cr->SetAnchoredPosition({left + w * pv.x, -top - h * (1 - pv.y)});
        cursor += mainSize + spacing_;
    }
    (void)rect;
}

namespace {

// Whether a pass that skips what is up to date must still visit a child: it changed, or the
// rectangle it sits in is not the one it was last laid out in.
bool NeedsVisit(const SceneObject& child, const Rect& rect) {
    if (child.LayoutOutOfDate()) return true;
    const UiRect* r = child.GetComponent<UiRect>();
    return !r || !r->Applied() || !(r->ParentRect() == rect);
}

// placed: a layout group of the parent decides the object's position. all: visit every object,
// up to date or not.
void Visit(SceneObject& obj, const Rect& parentRect, bool placed, bool all) {
    // What the pass reads of each object it visits is watched from now on.
    if (!obj.ActiveSelf()) {
        obj.LaidOut(SceneObject::kWatchStructure);
        return;
    }
    UiRect* r = obj.GetComponent<UiRect>();
    // A rectangle moved by code stays where it was put (see UiRect::Apply) unless a group places
    // it; a plain object's position shifts the rectangle it passes on.
    obj.LaidOut(SceneObject::kWatchStructure | (!r || placed ? SceneObject::kWatchPosition : 0));
    Rect own;
    UiLayoutGroup* g = nullptr;
    if (r) {
        r->Apply(parentRect);
        g = r->Parts().layout;
        if (g && !g->Enabled()) g = nullptr;
        if (g && (g->FitMain() || g->FitCross())) {
            const Vec2 content = g->ContentSize();
            Vec2 size = r->Size();
            const bool v = g->Vertical();
            if (v ? g->FitCross() : g->FitMain()) size.x = content.x;
            if (v ? g->FitMain() : g->FitCross()) size.y = content.y;
            r->SetSize(size);
            r->Apply(parentRect);
        }
        own = r->LocalRect();
        if (g) g->Arrange(own);
    } else {
        // A plain object passes its parent's rectangle on, seen from where it sits.
        const Vec2 lp = obj.LocalPosition().xy();
        own = {parentRect.x - lp.x, parentRect.y - lp.y, parentRect.w, parentRect.h};
    }
    for (SceneObject* c : obj.Children())
        if (all || NeedsVisit(*c, own)) Visit(*c, own, g && UiLayoutGroup::TakesPart(*c), all);
}

bool PlacedByParent(const SceneObject& obj) {
    const SceneObject* p = obj.Parent();
    return p && ActiveGroup(*p) && UiLayoutGroup::TakesPart(obj);
}

} // namespace

void UiLayout::Run(SceneObject& obj, const Rect& parentRect) {
    Visit(obj, parentRect, PlacedByParent(obj), true);
}

void UiLayout::Rebuild(SceneObject& obj) {
    const UiRect* r = obj.GetComponent<UiRect>();
    Run(obj, r ? r->ParentRect() : Rect{});
}

void UiLayout::Refresh(SceneObject& obj) {
    if (!obj.LayoutOutOfDate()) return;
    const UiRect* r = obj.GetComponent<UiRect>();
    Visit(obj, r ? r->ParentRect() : Rect{}, PlacedByParent(obj), false);
}

} // namespace td
