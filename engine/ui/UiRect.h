#pragma once
// The anchored rectangle every UI object carries. Its anchors are fractions of
// the parent's rectangle; its pivot is a fraction of its own. The layout pass
// turns anchors, anchored position and size delta into the object's local
// position and a local rectangle around the pivot. Scale and rotation stay the
// scene object's own, so scale tweens and press effects work on UI as on sprites.
//
// The object's local position and the anchored position are two views of one
// value: code (and tweens) may move either, the other follows at the next read.
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tweenable.h"

namespace td {

class Canvas;
class UiGraphic;
class UiGroup;
class UiMask;
class UiSelectable;
class UiLayoutGroup;

// The UI components of one object, looked up once and again only when its components change.
struct UiParts {
    Canvas* canvas = nullptr;
    UiGraphic* graphic = nullptr;
    UiGroup* group = nullptr;
    UiMask* mask = nullptr;
    UiSelectable* selectable = nullptr;
    UiLayoutGroup* layout = nullptr;
};

class UiRect : public Component, public ISizable {
public:
    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    // Every setter that changes a value moves the engine's layout stamp: the next layout pass runs.
    void SetAnchorMin(Vec2 a) { Set(anchorMin_, a); }
    void SetAnchorMax(Vec2 a) { Set(anchorMax_, a); }
    void SetAnchors(Vec2 min, Vec2 max) {
        Set(anchorMin_, min);
        Set(anchorMax_, max);
    }
    Vec2 Pivot() const { return pivot_; }
    void SetPivot(Vec2 p) { Set(pivot_, p); }

    // The pivot's offset from its reference point in the anchor box.
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);
    // The size beyond the anchor box: the whole size for point anchors.
    Vec2 SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 s) { Set(sizeDelta_, s); }
    // Edges relative to the anchor box's corners (bottom-left and top-right).
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);

    // Shorthands for builders: fill the parent with margins, or sit at one anchor point.
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    void Place(Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size);

    // The rectangle in the object's own space (pivot at the origin), as of the last layout.
    Rect LocalRect() const;
    Vec2 Size() const;
    float Width() const { return Size().x; }
    float Height() const { return Size().y; }
    // The parent's rectangle used by the last layout, in the parent's space.
    Rect ParentRect() const { return parentRect_; }
    // True once a layout pass has placed it.
    bool Applied() const { return applied_; }

    // ISizable: sets the size the rectangle will have (tweens of size drive this).
    Vec2 GetSize() const override { return Size(); }
    void SetSize(Vec2 size) override;
    void SetWidth(float w) { SetSize({w, Size().y}); }
    void SetHeight(float h) { SetSize({Size().x, h}); }

    // ---- placement on the screen ----
    // Own space to screen pixels (bottom-left origin), through the owning canvas.
    Affine2D LocalToScreen() const {
        Canvas* root = nullptr;
        return LocalToScreen(root);
    }
    // The same, in one walk up the hierarchy that also finds the root canvas (null without one).
    Affine2D LocalToScreen(Canvas*& root) const;
    Vec2 ScreenToLocal(Vec2 screen) const { return LocalToScreen().Inverse().Apply(screen); }
    bool ContainsScreenPoint(Vec2 screen) const { return LocalRect().Contains(ScreenToLocal(screen)); }
    // Bottom-left, bottom-right, top-right, top-left.
    void GetScreenCorners(Vec2 out[4]) const;
    // The screen-axis-aligned hull of the corners.
    Rect ScreenBounds() const;
    Canvas* RootCanvas() const;

    // Computes the rectangle from the parent's; called by the layout pass.
    void Apply(const Rect& parentRect);

    // The sibling UI components (cached; the layout, drawing and hit tests read them every frame).
    const UiParts& Parts() const;

    // The object's rectangle, added when missing.
    static UiRect* Of(SceneObject* obj);

private:
    void Set(Vec2& field, Vec2 v) {
        if (field == v) return;
        field = v;
        NoteChange();
    }
    void NoteChange() const;
    Vec2 AnchorReference(const Rect& parentRect) const;
    void SyncFromObject() const;

    Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    mutable Vec2 anchoredPos_{};
    Vec2 sizeDelta_{100, 100};

    // What the last layout saw and wrote.
    Rect parentRect_{0, 0, 0, 0};
    mutable Vec2 reference_{};
    mutable Vec2 written_{};
    const SceneObject* lastParent_ = nullptr;
    bool applied_ = false;

    mutable UiParts parts_;
    mutable std::size_t partsCount_ = static_cast<std::size_t>(-1);
};

} // namespace td
