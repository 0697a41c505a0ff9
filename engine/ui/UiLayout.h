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
    bool operator==(const UiPadding&) const = default;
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

// Layout settings are set through setters: a change marks the object's tree out of date, so the
// next layout pass takes it.
class UiLayoutSettings : public Component {
protected:
    template <class T> void Set(T& field, T v) {
        if (field == v) return;
        field = v;
        if (SceneObject* o = ObjectPtr()) NoteChange(*o);
    }

private:
    static void NoteChange(SceneObject& o);
};

// Overrides what a layout group takes from a child.
class UiLayoutElement : public UiLayoutSettings {
public:
    float PreferredWidth() const { return preferredWidth_; }   // < 0: the child's own width
    float PreferredHeight() const { return preferredHeight_; } // < 0: the child's own height
    float FlexibleWidth() const { return flexibleWidth_; }     // share of the spare room along a row
    float FlexibleHeight() const { return flexibleHeight_; }   // share of the spare room along a column
    bool IgnoreLayout() const { return ignoreLayout_; }        // placed by its own anchors instead
    void SetPreferredWidth(float w) { Set(preferredWidth_, w); }
    void SetPreferredHeight(float h) { Set(preferredHeight_, h); }
    void SetFlexibleWidth(float f) { Set(flexibleWidth_, f); }
    void SetFlexibleHeight(float f) { Set(flexibleHeight_, f); }
    void SetIgnoreLayout(bool on) { Set(ignoreLayout_, on); }

private:
    float preferredWidth_ = -1;
    float preferredHeight_ = -1;
    float flexibleWidth_ = 0;
    float flexibleHeight_ = 0;
    bool ignoreLayout_ = false;
};

class UiLayoutGroup : public UiLayoutSettings {
public:
    UiPadding Padding() const { return padding_; }
    void SetPadding(UiPadding p) { Set(padding_, p); }
    float Spacing() const { return spacing_; }
    void SetSpacing(float s) { Set(spacing_, s); }
    ChildAlignment Alignment() const { return childAlignment_; }
    void SetAlignment(ChildAlignment a) { Set(childAlignment_, a); }
    // Children fill the group across the layout direction (minus padding).
    bool StretchChildren() const { return stretchChildren_; }
    void SetStretchChildren(bool on) { Set(stretchChildren_, on); }
    // The group's own size follows its content along / across the layout direction.
    bool FitMain() const { return fitMain_; }
    void SetFitMain(bool on) { Set(fitMain_, on); }
    bool FitCross() const { return fitCross_; }
    void SetFitCross(bool on) { Set(fitCross_, on); }

    virtual bool Vertical() const = 0;

    // Padding plus the children's sizes and spacing (width, height) in canvas units.
    Vec2 ContentSize() const;
    // Places the children inside `rect` (the group's own local rectangle).
    void Arrange(const Rect& rect) const;

    // The size a layout gives a child along each axis when it does not stretch it.
    static Vec2 PreferredSizeOf(const SceneObject& child);
    static bool TakesPart(const SceneObject& child);

private:
    UiPadding padding_;
    float spacing_ = 0;
    ChildAlignment childAlignment_ = ChildAlignment::UpperLeft;
    bool stretchChildren_ = true;
    bool fitMain_ = false;
    bool fitCross_ = false;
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
