#pragma once
// Rows and columns: a layout group places its active children one after the
// other with spacing and padding, aligns them, may stretch them across and may
// size itself to its content (a scroll list's content grows with its rows).
// Children keep their own size along the layout unless a layout element gives
// a preferred size or a flexible share of the room left over.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include <cstdint>

namespace td {

class SceneObject;
class UiRect;

struct UiPadding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

enum class ChildAlignment : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Overrides what a layout group takes from a child.
class UiLayoutElement : public Component {
public:
    float preferredWidth = -1;  // < 0: the child's own width
    float preferredHeight = -1; // < 0: the child's own height
    float flexibleWidth = 0;    // share of the spare room along a row
    float flexibleHeight = 0;   // share of the spare room along a column
    bool ignoreLayout = false;  // placed by its own anchors instead
};

class UiLayoutGroup : public Component {
public:
    UiPadding padding;
    float spacing = 0;
    ChildAlignment childAlignment = ChildAlignment::UpperLeft;
    // Children fill the group across the layout direction (minus padding).
    bool stretchChildren = true;
    // The group's own size follows its content along / across the layout direction.
    bool fitMain = false;
    bool fitCross = false;

    virtual bool Vertical() const = 0;

    // Padding plus the children's sizes and spacing (width, height) in canvas units.
    Vec2 ContentSize() const;
    // Places the children inside `rect` (the group's own local rectangle).
    void Arrange(const Rect& rect) const;

    // The size a layout gives a child along each axis when it does not stretch it.
    static Vec2 PreferredSizeOf(const SceneObject& child);
    static bool TakesPart(const SceneObject& child);
};

class UiVerticalLayout : public UiLayoutGroup {
public:
    bool Vertical() const override { return true; }
};

class UiHorizontalLayout : public UiLayoutGroup {
public:
    bool Vertical() const override { return false; }
};

// The layout pass over a UI tree: rectangles from anchors, layout groups, content fitting.
class UiLayout {
public:
    // Lays out obj's subtree inside the parent rectangle given (in the parent's space).
    static void Run(SceneObject& obj, const Rect& parentRect);
    // Lays out obj's subtree again inside the parent rectangle it had last time.
    static void Rebuild(SceneObject& obj);
    // The same, visiting only what changed since it was last laid out (SceneObject::LayoutOutOfDate)
    // and what sits in a rectangle that changed; the result is that of Rebuild.
    static void Refresh(SceneObject& obj);
};

} // namespace td
