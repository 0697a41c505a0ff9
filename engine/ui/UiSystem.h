#pragma once
// The UI facility: lays out the canvases after the frame's updates (only what
// changed since the last pass: see SceneObject::NoteLayoutChange), draws the
// canvases over the game picture, and turns touches into pointer events for
// the top-most graphic under each finger (press, release, click, drag, wheel),
// keeps the focused control and feeds typed text to the focused text input.
//
// Wiring in the app:
//   td::UiSystem ui(engine);                 // registers itself with the engine
//   ui.SetInput(&input);                     // installs "is this over the UI" into the input system
//   ui.AttachTo(render);                     // draws as a screen overlay of the render system
//   while (events.Poll(ev))                 // platform events from the SDL or headless driver
//       if (!ui.HandleEvent(ev)) input.HandleEvent(ev);   // typing, keys while typing, wheel
// Register the UI system after the input system: its BeforeFrame reads the
// touches the input system has just refreshed.
#include "engine/core/Engine.h"
#include "engine/core/PlatformEvent.h"
#include "engine/core/SmallFunction.h"
#include "engine/ui/UiEvents.h"
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace td {

class Canvas;
class Component;
class InputSystem;
class RenderDevice;
class RenderSystem;
class UiGraphic;
class UiSelectable;
class UiInputField;
struct UiDrawContext;

class UiSystem : public EngineSystem {
public:
    static constexpr int kMaxPointers = 12;

    explicit UiSystem(Engine& engine);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // Touches come from here; the UI hit test is installed into it.
    void SetInput(InputSystem* input);
    InputSystem* Input() const { return input_; }
    // Draws the canvases as an overlay of the render system (after the post effects).
    // The render system must outlive the attachment: Detach first if it goes earlier.
    void AttachTo(RenderSystem& render, int overlayOrder = 100);
    void Detach();

    // The screen in pixels; zero (the default) follows td::Screen.
    void SetScreenSize(Vec2 size) { screenOverride_ = size; }
    Vec2 ScreenSize() const;

    // A press that moves this far (screen pixels) becomes a drag; 0: 0.7 % of the screen height, at least 6.
    float dragThreshold = 0;

    // ---- frame ----
    void BeforeFrame() override;
    void AfterLateUpdate() override;
    void OnObjectDestroyed(SceneObject& obj) override;
    // Lays out every canvas now, unless nothing it reads has changed since the last pass (the
    // screen size, the engine's layout stamp) and that pass changed nothing.
    void LayoutNow();
    // How many layout passes have run.
    unsigned LayoutPasses() const { return layoutPasses_; }
    // Draws every canvas; the device may be in any space.
    void Draw(RenderDevice& device);

    // ---- queries ----
    // The top-most graphic that catches pointers at a screen point, or null.
    UiGraphic* Raycast(Vec2 screen) const;
    bool IsOverUi(Vec2 screen) const { return Raycast(screen) != nullptr; }

    // ---- focus ----
    UiSelectable* Selected() const { return selected_; }
    void SetSelected(UiSelectable* s);
    // The focused text input, if any.
    UiInputField* FocusedInput() const;

    // ---- text input, keys and the wheel ----
    // True when the event was for the UI: typing into a focused input (text,
    // editing and key events while it has focus) or a wheel turned over a scrolling list.
    bool HandleEvent(const PlatformEvent& ev);
    void InjectText(std::string_view utf8);
    // A wheel turn at a screen point; true when a list took it.
    bool InjectScroll(Vec2 screen, float notches);
    // Starts or stops the platform's text input (the input field calls this).
    void SetTextInputActive(bool on);
    bool TextInputActive() const { return textInput_; }
    // Replaces the platform's text input switch (tests, headless runs).
    void SetTextInputHook(SmallFunction<void(bool)> hook) { textHook_ = std::move(hook); }

    // ---- controller focus ----
    // The control a game controller's D-pad or stick has moved to, drawn with a frame; null
    // while the player uses touches (a touch or the mouse hides it until the D-pad moves again).
    // The focus stays among the controls the player can reach: those of the top-most screen
    // that are not covered. South presses it (through the input system, as a touch on it).
    UiSelectable* PadFocus() const { return padActive_ ? padFocus_ : nullptr; }
    // One step towards a direction (screen axes, y up); the first step lands on the screen's
    // largest control.
    void MovePadFocus(Vec2 direction);
    // The focused control's rectangle in screen pixels.
    Rect PadFocusRect() const;

    // ---- text fit ----
    // Fits every text on screen (headless runs included, which draw nothing) and keeps each one
    // that does not fit as "screen/label: text": the screen is the canvas's top object holding
    // it, the label the text's parent and own name. Each problem is kept once.
    void CheckTextFit();
    const std::vector<std::string>& TextFitProblems() const { return fitProblems_; }
    // With pseudo texts on (Language::SetPseudo), the texts on screen that hold plain letters,
    // so did not come from the tables; same form.
    const std::vector<std::string>& UntranslatedTexts() const { return untranslated_; }

    // How many canvases the last Draw covered.
    int LastDrawnCanvases() const { return drawnCanvases_; }

private:
    struct Pointer {
        int fingerId = -1;
        bool dragging = false;
        Vec2 pressPos, lastPos;
        Component* downComp = nullptr;
        IPointerDownHandler* down = nullptr;
        IPointerUpHandler* up = nullptr;
        Component* upComp = nullptr;
        IPointerClickHandler* click = nullptr;
        Component* clickComp = nullptr;
        IDragHandler* drag = nullptr;
        Component* dragComp = nullptr;
        UiSelectable* held = nullptr;
    };
    void CollectCanvases() const;
    Pointer* FindPointer(int fingerId);
    void Press(int fingerId, Vec2 pos);
    void Move(Pointer& p, Vec2 pos);
    void Release(Pointer& p, Vec2 pos, bool canceled);
    PointerEvent MakeEvent(const Pointer& p, Vec2 pos) const;
    float DragThresholdPx() const;
    UiGraphic* HitNode(SceneObject& obj, const Affine2D& parent, bool root, Vec2 screen, bool blocks) const;
    void DrawNode(SceneObject& obj, const Affine2D& parent, bool root, float alpha, UiDrawContext& ctx);
    void FitNode(SceneObject& obj, const SceneObject* screen, float alpha, float scale);
    void CollectReachable(SceneObject& obj, float alpha, bool blocks);
    bool Reachable(UiSelectable* s) const;
    bool EnsurePadFocus();
    Rect ScreenRectOf(const UiSelectable& s) const;
    void DrawPadFocus(RenderDevice& device);

    Engine& engine_;
    InputSystem* input_ = nullptr;
    RenderSystem* render_ = nullptr;
    int overlayId_ = -1;
    Vec2 screenOverride_{};
    mutable std::vector<Canvas*> canvases_;
    std::array<Pointer, kMaxPointers> pointers_{};
    UiSelectable* selected_ = nullptr;
    bool textInput_ = false;
    SmallFunction<void(bool)> textHook_;
    int drawnCanvases_ = 0;
    UiSelectable* padFocus_ = nullptr;
    bool padActive_ = false;
    mutable std::vector<UiSelectable*> reachable_;
    std::vector<std::string> fitProblems_;
    std::vector<std::string> untranslated_;
    std::string fitScratch_;
    unsigned layoutStamp_ = 0;
    unsigned layoutPasses_ = 0;
    bool layoutSettled_ = false;
    Vec2 layoutScreen_{};
    float textScale_ = 0;
};

} // namespace td
