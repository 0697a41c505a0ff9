#pragma once
// What the UI system tells components about pointers, drags, the mouse wheel
// and focus. A component takes part by deriving from the interfaces it needs;
// the system finds handlers by walking up from the graphic under the pointer.
#include "engine/core/Math.h"

namespace td {

class UiSystem;

struct PointerEvent {
    int fingerId = -1;
    Vec2 position;         // screen pixels, bottom-left origin
    Vec2 delta;            // screen pixels moved since the previous event of this pointer
    Vec2 pressPosition;    // where the pointer went down
    float scrollDelta = 0; // mouse wheel notches, positive away from the player
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& e) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEvent& e) = 0;
};

// Raised when a press is released over the object it began on without having become a drag.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& e) = 0;
};

// The press left its target (the finger slid off or a drag took over).
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEvent& e) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    // A pointer went down somewhere inside; a drag may follow.
    virtual void OnInitializePotentialDrag(const PointerEvent& /*e*/) {}
    virtual void OnBeginDrag(const PointerEvent& e) = 0;
    virtual void OnDrag(const PointerEvent& e) = 0;
    virtual void OnEndDrag(const PointerEvent& e) = 0;
};

class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(const PointerEvent& e) = 0;
};

class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
    virtual void OnDeselect() = 0;
};

} // namespace td
