#pragma once
// A control the player can use: interactable or not (its own flag and every
// enclosing group's), focus (selected) state, and the pressed and disabled
// looks: a colour tint on its target graphic and a scale applied when drawn,
// both eased on real time so they work while the game is paused. The looks
// never write the graphic's colour or the object's scale, so colour and scale
// tweens on the same objects keep working.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/UiEvents.h"

namespace td {

class UiGraphic;
class UiRect;

class UiSelectable : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public ISelectHandler {
public:
    struct Look {
        Color normal = Color::White();
        Color pressed{0.82f, 0.82f, 0.86f, 1};
        Color selected = Color::White();
        Color disabled{0.62f, 0.62f, 0.66f, 0.7f};
        float pressedScale = 0.94f;
        // Drawn this far (canvas units) off its place while held: a button pressed onto its lip.
        Vec2 pressedOffset{0, 0};
        float fadeTime = 0.08f;
    };

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    // Own flag and the enclosing groups' settings, and active in the scene.
    bool IsInteractable() const;

    UiGraphic* TargetGraphic() const;
    UiRect* GetRect() const;
    void SetTargetGraphic(UiGraphic* g) { target_ = g; }
    Look& GetLook() { return look_; }
    void SetLook(const Look& l) { look_ = l; }

    bool IsPressed() const { return held_; }
    bool IsSelected() const { return selected_; }
    // The scale the press look draws the object at (1 at rest).
    float VisualScale() const { return visualScale_; }
    Vec2 VisualOffset() const { return visualOffset_; }

    // Called by the UI system while a press is over or off this control.
    void SetHeld(bool on) { held_ = on; }

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnSelect() override { selected_ = true; }
    void OnDeselect() override { selected_ = false; }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // Snaps the looks to their current targets.
    void ApplyLookNow();

protected:
    // Text inputs keep focus until pressed elsewhere; buttons do not show focus.
    bool interactable_ = true;
    bool held_ = false;
    bool selected_ = false;
    Look look_;
    mutable UiGraphic* target_ = nullptr;
    float visualScale_ = 1;
    Vec2 visualOffset_{};
    Color tint_ = Color::White();
};

// A button: raises onClick when a press is released over it without having
// turned into a drag, and onPointerDown as the press begins.
class UiButton : public UiSelectable, public IPointerClickHandler {
public:
    Event<> onClick;
    Event<> onPointerDown;

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;
};

} // namespace td
