/*
 * Turns anchors, pivot, anchored position and size delta into an object's local position and
 * rectangle, and maps that rectangle to the screen. Apply stores the parent rectangle and the
 * reference point that the size and position methods then work from, so their answers are as of
 * the last layout. Outside moves show up as a local position that differs from written_, the last
 * one seen or written here. Changes of anchors, pivot or size go through Set, which marks the
 * layout out of date.
 */
#include "engine/ui/UiRect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSelectable.h"

namespace td {

void UiRect::NoteChange() const {
    if (SceneObject* o = ObjectPtr()) o->NoteLayoutChange();
}

// The pivot's share of the way across the anchor box. In a parent rectangle {-200, -100, 400,
// 200}, both anchors at (0, 1) give (-200, 100) whatever the pivot; anchors (0, 0) to (1, 1) with
// a centred pivot give (0, 0).
Vec2 UiRect::AnchorReference(const Rect& pr) const {
    const Vec2 a0{pr.x + anchorMin_.x * pr.w, pr.y + anchorMin_.y * pr.h};
    const Vec2 a1{pr.x + anchorMax_.x * pr.w, pr.y + anchorMax_.y * pr.h};
    return {a0.x + (a1.x - a0.x) * pivot_.x, a0.y + (a1.y - a0.y) * pivot_.y};
}

// With reference_.x at 100, an object moved by code to x 130 gets an anchored x of 30.
void UiRect::SyncFromObject() const {
    const Vec2 lp = Object().LocalPosition().xy();
    if (lp != written_) {
        anchoredPos_ = lp - reference_;
        written_ = lp;
    }
}

Vec2 UiRect::AnchoredPosition() const {
    SyncFromObject();
    return anchoredPos_;
}

void UiRect::SetAnchoredPosition(Vec2 p) {
    anchoredPos_ = p;
    // Recorded before the object moves, so the class's own write is not taken for a move by other
    // code.
    written_ = reference_ + p;
    const Vec3 lp = Object().LocalPosition();
    Object().SetLocalPosition({written_, lp.z});
}

Vec2 UiRect::OffsetMin() const {
    const Vec2 ap = AnchoredPosition();
    return {ap.x - sizeDelta_.x * pivot_.x, ap.y - sizeDelta_.y * pivot_.y};
}

Vec2 UiRect::OffsetMax() const {
    const Vec2 ap = AnchoredPosition();
    return {ap.x + sizeDelta_.x * (1 - pivot_.x), ap.y + sizeDelta_.y * (1 - pivot_.y)};
}

void UiRect::SetOffsetMin(Vec2 v) {
    // Read before the size changes, since it depends on it; this keeps the opposite edge still.
    // With edges at -50 and 50 and a centred pivot, a new minimum of -20 gives size 70 and
    // position 15, so the maximum stays 50.
    const Vec2 mx = OffsetMax();
    Set(sizeDelta_, mx - v);
    SetAnchoredPosition({v.x + sizeDelta_.x * pivot_.x, v.y + sizeDelta_.y * pivot_.y});
}

void UiRect::SetOffsetMax(Vec2 v) {
    const Vec2 mn = OffsetMin();
    Set(sizeDelta_, v - mn);
    SetAnchoredPosition({mn.x + sizeDelta_.x * pivot_.x, mn.y + sizeDelta_.y * pivot_.y});
}

void UiRect::Stretch(float left, float bottom, float right, float top) {
    Set(anchorMin_, {0, 0});
    Set(anchorMax_, {1, 1});
    Set(sizeDelta_, {-(left + right), -(bottom + top)});
    // With the edges fixed, the pivot sits between them: offsetMin = (left, bottom).
    SetAnchoredPosition({left + sizeDelta_.x * pivot_.x, bottom + sizeDelta_.y * pivot_.y});
}

void UiRect::Place(Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    Set(anchorMin_, anchor);
    Set(anchorMax_, anchor);
    Set(pivot_, pivot);
    Set(sizeDelta_, size);
    SetAnchoredPosition(position);
}

// Before the first layout parentRect_ is empty, so the size is sizeDelta_ alone.
Vec2 UiRect::Size() const {
    const Vec2 span{(anchorMax_.x - anchorMin_.x) * parentRect_.w,
                    (anchorMax_.y - anchorMin_.y) * parentRect_.h};
    return span + sizeDelta_;
}

Rect UiRect::LocalRect() const {
    const Vec2 s = Size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

// The inverse of Size: anchors spanning 200 units and a wanted width of 250 store a delta of 50.
void UiRect::SetSize(Vec2 size) {
    const Vec2 span{(anchorMax_.x - anchorMin_.x) * parentRect_.w,
                    (anchorMax_.y - anchorMin_.y) * parentRect_.h};
    Set(sizeDelta_, size - span);
}

// Every comparison with the last layout must come before the fields are overwritten below.
void UiRect::Apply(const Rect& parentRect) {
    const SceneObject* parent = Object().Parent();
    const Vec2 ref = AnchorReference(parentRect);
    const Vec2 lp = Object().LocalPosition().xy();
    // Moved by code since the last layout, in a frame that stays put: the object stays where it
    // was moved to, so a pass finds nothing to do for a move alone.
    const bool movedInPlace = lp != written_ && applied_ && parent == lastParent_ && ref == reference_;
    if (lp != written_) {
        // Moved by code since the last layout; after a re-parent the new parent's frame applies.
        anchoredPos_ = lp - (applied_ && parent == lastParent_ ? reference_ : ref);
    }
    // A pass that finds the rectangle somewhere new has changed what the next pass reads.
    if (!applied_ || parent != lastParent_ || !(parentRect == parentRect_) || ref != reference_) NoteChange();
    parentRect_ = parentRect;
    reference_ = ref;
    lastParent_ = parent;
    applied_ = true;
    // A moved object keeps lp itself, because ref + (lp - ref) can differ by rounding and would
    // count as another change.
    const Vec2 pos = movedInPlace ? lp : ref + anchoredPos_;
    written_ = pos;
    if (pos != lp) {
        NoteChange();
        const Vec3 cur = Object().LocalPosition();
        Object().SetLocalPosition({pos, cur.z});
    }
}

Affine2D UiRect::LocalToScreen(Canvas*& root) const {
    const SceneObject* o = &Object();
    root = nullptr;
    if (auto* c = o->GetComponent<Canvas>(); c && c->IsRoot()) {
        root = c;
        return c->CanvasToScreen();
    }
    // Each ancestor's matrix goes on the left, so the object's own applies first. The root canvas
    // contributes CanvasToScreen in place of its local matrix.
    Affine2D m = o->LocalMatrix();
    for (const SceneObject* p = o->Parent(); p; p = p->Parent()) {
        if (auto* c = p->GetComponent<Canvas>(); c && c->IsRoot()) {
            root = c;
            return c->CanvasToScreen() * m;
        }
        m = p->LocalMatrix() * m;
    }
    // Without a root canvas this is the product of all local matrices, and root stays null.
    return m;
}

void UiRect::GetScreenCorners(Vec2 out[4]) const {
    const Affine2D m = LocalToScreen();
    const Rect r = LocalRect();
    out[0] = m.Apply({r.x, r.y});
    out[1] = m.Apply({r.x + r.w, r.y});
    out[2] = m.Apply({r.x + r.w, r.y + r.h});
    out[3] = m.Apply({r.x, r.y + r.h});
}

Rect UiRect::ScreenBounds() const {
    return LocalToScreen().Bounds(LocalRect());
}

Canvas* UiRect::RootCanvas() const {
    for (const SceneObject* p = &Object(); p; p = p->Parent())
        if (auto* c = p->GetComponent<Canvas>(); c && c->IsRoot()) return c;
    return nullptr;
}

const UiParts& UiRect::Parts() const {
    const auto& comps = Object().Components();
    auto gone = [](const Component* c) { return c && c->IsDestroyed(); };
    // partsCount_ starts at the largest size_t, so the first call scans. A differing count ends
    // the test before any cached pointer is read.
    if (partsCount_ != comps.size() || gone(parts_.canvas) || gone(parts_.graphic) || gone(parts_.group) ||
        gone(parts_.mask) || gone(parts_.selectable) || gone(parts_.layout)) {
        parts_ = UiParts{};
        for (const auto& c : comps) {
            if (c->IsDestroyed()) continue;
            Component* p = c.get();
            // The first live component of each kind wins, in component order.
            if (!parts_.canvas) parts_.canvas = dynamic_cast<Canvas*>(p);
            if (!parts_.graphic) parts_.graphic = dynamic_cast<UiGraphic*>(p);
            if (!parts_.group) parts_.group = dynamic_cast<UiGroup*>(p);
            if (!parts_.mask) parts_.mask = dynamic_cast<UiMask*>(p);
            if (!parts_.selectable) parts_.selectable = dynamic_cast<UiSelectable*>(p);
            if (!parts_.layout) parts_.layout = dynamic_cast<UiLayoutGroup*>(p);
        }
        partsCount_ = comps.size();
    }
    return parts_;
}

UiRect* UiRect::Of(SceneObject* obj) {
    if (!obj) return nullptr;
    if (auto* r = obj->GetComponent<UiRect>()) return r;
    return obj->AddComponent<UiRect>();
}

} // namespace td
