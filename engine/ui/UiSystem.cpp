/*
 * Runs the UI of one engine: it lays out the canvases, draws them, finds what lies under a point
 * and turns touches, pad buttons and typing into calls on handlers. CollectCanvases refills one
 * shared, sorted list that layout and drawing walk forwards and hit tests walk backwards, so the
 * canvas drawn last is hit first. BeforeFrame feeds touches to Press, Move and Release, which keep
 * one Pointer slot per finger. Controller focus uses the same hit test to leave out covered
 * controls. Handlers can destroy objects, so OnObjectDestroyed clears the pointers kept between
 * calls.
 */
#include "engine/ui/UiSystem.h"
#include "engine/content/Language.h"
#include "engine/input/Input.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiInputField.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSelectable.h"
#include "engine/ui/UiText.h"
#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace td {

namespace {

const Affine2D& NodeMatrix(const SceneObject& o) {
    return o.LocalMatrix();
}

// The first live, enabled component of type T on obj or an ancestor.
template <class T> T* FindUp(SceneObject* obj, Component** owner) {
    // Disabled components are passed over and the search goes on upwards. The owner is handed out
    // as a Component because a handler interface alone cannot tell whether it is destroyed or
    // enabled; it is left untouched when nothing is found.
    for (SceneObject* o = obj; o; o = o->Parent())
        for (auto& c : o->Components()) {
            if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) {
                if (owner) *owner = c.get();
                return t;
            }
        }
    return nullptr;
}

// Handlers are found at the press but called later, so their state is tested again before a call.
// A selectable must also be interactable.
bool Usable(Component* c) {
    if (!c || c->IsDestroyed() || !c->IsActiveAndEnabled()) return false;
    if (auto* s = dynamic_cast<UiSelectable*>(c)) return s->IsInteractable();
    return true;
}

// Without SDL's video subsystem there is no text input to switch, so the call does nothing.
void DefaultTextHook(bool on) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

} // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine), textHook_(&DefaultTextHook) {
    canvases_.reserve(16);
    engine_.AddSystem(this);
}

UiSystem::~UiSystem() {
    // The overlay and the hit test both hold callbacks that capture this, so they are taken back
    // before the object goes.
    Detach();
    if (input_) input_->SetUiHitTest(nullptr);
    if (Engine* e = AttachedEngine()) e->RemoveSystem(this);
}

void UiSystem::SetInput(InputSystem* input) {
    // The previous input system must let go of its callback first; null just disconnects.
    if (input_) input_->SetUiHitTest(nullptr);
    input_ = input;
    if (input_) input_->SetUiHitTest([this](Vec2 p) { return IsOverUi(p); });
}

void UiSystem::AttachTo(RenderSystem& render, int overlayOrder) {
    // Keeps at most one overlay registered, even when attached twice.
    Detach();
    render_ = &render;
    overlayId_ = render.AddOverlay([this](RenderDevice& d) { Draw(d); }, overlayOrder);
}

void UiSystem::Detach() {
    if (render_ && overlayId_ >= 0) render_->RemoveOverlay(overlayId_);
    render_ = nullptr;
    overlayId_ = -1;
}

Vec2 UiSystem::ScreenSize() const {
    // The override counts only when both sides are positive.
    if (screenOverride_.x > 0 && screenOverride_.y > 0) return screenOverride_;
    return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

// Raycast calls this too, so a loop that runs hit tests must not walk canvases_ directly: the list
// is cleared and filled again under it.
void UiSystem::CollectCanvases() const {
    canvases_.clear();
    for (Canvas* c : Canvas::Enabled()) {
        if (&c->Object().GetEngine() != &engine_ || c->IsDestroyed()) continue;
        if (!c->Object().ActiveInHierarchy() || !c->IsRoot()) continue;
        canvases_.push_back(c);
    }
    // Lowest order first, with the sequence number settling ties so that equal orders do not swap
    // places between calls.
    std::sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
        if (a->SortOrder() != b->SortOrder()) return a->SortOrder() < b->SortOrder();
        return a->Sequence() < b->Sequence();
    });
}

// ---- layout ----

void UiSystem::LayoutNow() {
    const Vec2 screen = ScreenSize();
    if (layoutSettled_ && engine_.LayoutStamp() == layoutStamp_ && screen == layoutScreen_) {
        // Nothing the pass reads has changed since one that changed nothing: it would again.
        if (textScale_ > 0) UiText::SetDefaultScale(textScale_);
        return;
    }
    const unsigned before = engine_.LayoutStamp();
    CollectCanvases();
    textScale_ = 0;
    for (Canvas* c : canvases_) {
        // The scale is brought up to date before the subtree is laid out, and text on this canvas
        // takes it as its default. After the loop textScale_ holds the last canvas's factor, which
        // the early return above sets again.
        c->UpdateScale(screen);
        textScale_ = c->ScaleFactor();
        UiText::SetDefaultScale(textScale_);
        UiLayout::Refresh(c->Object());
    }
    ++layoutPasses_;
    // A pass that moved or resized something may settle further at the next one (a list sized
    // by its rows, rows stretched before their first arrangement): the passes go on until one
    // changes nothing.
    layoutSettled_ = engine_.LayoutStamp() == before;
    layoutStamp_ = engine_.LayoutStamp();
    layoutScreen_ = screen;
}

void UiSystem::AfterLateUpdate() {
    // One call makes one pass at most, so a tree that needs several settles over successive calls.
    LayoutNow();
}

// ---- text fit ----

void UiSystem::FitNode(SceneObject& o, const SceneObject* screen, float alpha, float scale) {
    // Walks down from a child of a root canvas, gathering group alpha on the way, and records
    // texts that do not fit or were left untranslated.
    if (!o.ActiveSelf()) return;
    UiRect* rect = o.GetComponent<UiRect>();
    UiParts none;
    const UiParts& parts = rect ? rect->Parts() : none;
    if (const UiGroup* g = parts.group; g && g->Enabled())
        alpha = g->IgnoreParentGroups() ? g->Alpha() : alpha * g->Alpha();
    // Ends the whole branch, so a group further down that ignores its parents is not reached
    // either.
    if (alpha <= 0.001f) return;
    // The first object of the walk names the screen for everything below it.
    if (!screen) screen = &o;
    if (auto* t = dynamic_cast<UiText*>(parts.graphic);
        t && t->IsActiveAndEnabled() && !t->Text().empty() && t->DrawColor(alpha).a > 0.002f) {
        // Must come before DoesNotFit is asked, so that the answer is for this canvas's scale.
        t->FitAt(scale);
        const bool plain = Language::Pseudo() && Language::HasPlainLetters(t->Text());
        if (t->DoesNotFit() || plain) {
            // A container of screens ("Popups") names the screen below it too.
            fitScratch_.assign(screen->Name());
            fitScratch_ += '/';
            if (!screen->GetComponent<UiGraphic>()) {
                // Climbs to the ancestor directly below the screen object. A text Title in
                // Popups/Shop/Header gives "Popups/Shop/Header/Title: " and its text; directly in
                // Shop the name is skipped here, because the parent's name is added below.
                for (const SceneObject* a = o.Parent(); a && a->Parent(); a = a->Parent())
                    if (a->Parent() == screen) {
                        if (a != o.Parent()) {
                            fitScratch_ += a->Name();
                            fitScratch_ += '/';
                        }
                        break;
                    }
            }
            if (o.Parent() && o.Parent() != screen) {
                fitScratch_ += o.Parent()->Name();
                fitScratch_ += '/';
            }
            fitScratch_ += o.Name();
            fitScratch_ += ": ";
            fitScratch_ += t->Text();
            std::vector<std::string>& list = plain ? untranslated_ : fitProblems_;
            // The lists are not cleared here, so a text found again by a later check is still
            // listed once.
            if (std::find(list.begin(), list.end(), fitScratch_) == list.end()) list.push_back(fitScratch_);
            // A text that is both untranslated and too long goes into both lists.
            if (plain && t->DoesNotFit() &&
                std::find(fitProblems_.begin(), fitProblems_.end(), fitScratch_) == fitProblems_.end())
                fitProblems_.push_back(fitScratch_);
        }
    }
    for (std::size_t i = 0; i < o.ChildCount(); ++i)
        FitNode(*o.Child(i), screen, alpha, scale);
}

void UiSystem::CheckTextFit() {
    CollectCanvases();
    for (Canvas* c : canvases_) {
        SceneObject& root = c->Object();
        if (!root.ActiveSelf()) continue;
        // Starts at the children, each with a null screen, so each one becomes a screen of its
        // own.
        for (std::size_t i = 0; i < root.ChildCount(); ++i)
            FitNode(*root.Child(i), nullptr, 1, c->ScaleFactor());
    }
}

// ---- drawing ----

void UiSystem::DrawNode(SceneObject& o, const Affine2D& parent, bool root, float alpha, UiDrawContext& ctx) {
    if (!o.ActiveSelf()) return;
    UiRect* rect = o.GetComponent<UiRect>();
    UiParts none;
    const UiParts& parts = rect ? rect->Parts() : none;
    // Only the object the walk starts from is drawn as a canvas; one nested deeper goes through
    // its parent's matrix like any other object.
    const Canvas* canvas = root ? (rect ? parts.canvas : o.GetComponent<Canvas>()) : nullptr;
    Affine2D m = canvas ? canvas->CanvasToScreen() : parent * NodeMatrix(o);
    if (const UiGroup* g = parts.group; g && g->Enabled())
        alpha = g->IgnoreParentGroups() ? g->Alpha() : alpha * g->Alpha();
    if (alpha <= 0.001f) return;
    if (ctx.clipped && rect && !canvas) {
        // Rows scrolled out of a list's window are not submitted at all (the margin keeps their shadows).
        const Rect b = m.Bounds(rect->LocalRect());
        const float x0 = b.x, x1 = b.x + b.w, y0 = b.y, y1 = b.y + b.h;
        // With a clip from y 100 to 500, a row whose top is at 40 is skipped, since 88 is below
        // 100, while one with its top at 60 reaches 108 and is drawn. A skipped object takes its
        // children with it, even those that reach outside its rectangle.
        constexpr float kMargin = 48;
        const Rect& k = ctx.clip;
        if (x1 + kMargin < k.x || x0 - kMargin > k.x + k.w || y1 + kMargin < k.y || y0 - kMargin > k.y + k.h)
            return;
    }
    if (const UiSelectable* s = parts.selectable;
        s && (s->VisualScale() != 1 || s->VisualOffset() != Vec2{})) {
        const Rect r = rect->LocalRect();
        const Vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
        const float k = s->VisualScale();
        // Scales about the rectangle's centre, wherever the pivot is: at 0.94 a span of 0 to 100
        // becomes 3 to 97. Children inherit it through m, but HitNode does not apply it, so a
        // pressed control keeps its full touch area.
        m = m * Affine2D::TRS(c + s->VisualOffset(), 0, {k, k}) * Affine2D::TRS(-c, 0, {1, 1});
    }
    if (UiGraphic* g = parts.graphic; g && g->IsActiveAndEnabled()) {
        ctx.toScreen = m;
        ctx.alpha = alpha;
        ctx.device.SetTransform(ctx.screenToTarget * m);
        // The shadow goes first so that it lies under the graphic; the children are drawn later,
        // on top of both.
        g->DrawShadow(ctx);
        g->Draw(ctx);
    }
    if (o.ChildCount() == 0) return;
    const bool masked = parts.mask && parts.mask->Enabled();
    UiDrawContext::ClipState prev{};
    if (masked) {
        // Set again because an object with a mask may have no active graphic to have set it above.
        ctx.toScreen = m;
        prev = ctx.PushClip(rect->LocalRect());
    }
    for (std::size_t i = 0; i < o.ChildCount(); ++i)
        DrawNode(*o.Child(i), m, false, alpha, ctx);
    // Gives back the enclosing clip, so siblings drawn next are not cut by this mask.
    if (masked) ctx.PopClip(prev);
}

// ---- controller focus ----

Rect UiSystem::ScreenRectOf(const UiSelectable& s) const {
    const UiRect* rect = s.GetRect();
    if (!rect) return {};
    // The chain of local matrices up to the root canvas.
    const SceneObject* chain[64];
    int n = 0;
    const Canvas* canvas = nullptr;
    // Stops after 64 levels; a control deeper than that finds no canvas and gets an empty
    // rectangle, which Reachable refuses.
    for (const SceneObject* o = &s.Object(); o && n < 64; o = o->Parent()) {
        if (const Canvas* c = o->GetComponent<Canvas>(); c && c->IsRoot()) {
            canvas = c;
            break;
        }
        chain[n++] = o;
    }
    if (!canvas) return {};
    Affine2D m = canvas->CanvasToScreen();
    // The chain was filled from the control upwards, so it is read backwards to multiply from the
    // canvas down.
    for (int i = n; i-- > 0;)
        m = m * NodeMatrix(*chain[i]);
    return m.Bounds(rect->LocalRect());
}

// Accepts null, so the stored focus can be passed in as it is. A hit on a child, such as a
// button's label, counts as a hit on the control.
bool UiSystem::Reachable(UiSelectable* s) const {
    if (!s || s->IsDestroyed() || !s->IsActiveAndEnabled() || !s->IsInteractable()) return false;
    const Rect r = ScreenRectOf(*s);
    if (r.w <= 0 || r.h <= 0) return false;
    // Not hidden under another screen: what a touch at its centre would hit is part of it.
    const UiGraphic* hit = Raycast({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
    return hit && (&hit->Object() == &s->Object() || hit->Object().IsChildOf(&s->Object()));
}

void UiSystem::CollectReachable(SceneObject& o, float alpha, bool blocks) {
    if (!o.ActiveSelf()) return;
    const UiRect* rect = o.GetComponent<UiRect>();
    UiParts none;
    const UiParts& parts = rect ? rect->Parts() : none;
    if (const UiGroup* g = parts.group; g && g->Enabled()) {
        alpha = g->IgnoreParentGroups() ? g->Alpha() : alpha * g->Alpha();
        blocks = g->IgnoreParentGroups() ? g->BlocksRaycasts() : blocks && g->BlocksRaycasts();
    }
    // A stricter limit than the one for drawing: a screen still fading in at alpha 0.04 is drawn
    // but cannot take the focus.
    if (alpha <= 0.05f || !blocks) return;
    if (parts.selectable && Reachable(parts.selectable)) reachable_.push_back(parts.selectable);
    for (std::size_t i = 0; i < o.ChildCount(); ++i)
        CollectReachable(*o.Child(i), alpha, blocks);
}

bool UiSystem::EnsurePadFocus() {
    // A focus that can still be used is kept, so callers that want a fresh choice clear padFocus_
    // first.
    if (Reachable(padFocus_)) return true;
    padFocus_ = nullptr;
    // The top-most screen with a control to use; on it, the largest control (the main action).
    // A copy: the hit tests below collect the canvases again.
    CollectCanvases();
    std::array<Canvas*, 32> order{};
    const std::size_t n = std::min(order.size(), canvases_.size());
    std::copy_n(canvases_.begin(), n, order.begin());
    // From the top canvas down, stopping at the first one that yields a control.
    for (std::size_t i = n; i-- > 0 && !padFocus_;) {
        reachable_.clear();
        CollectReachable(order[i]->Object(), 1, true);
        float best = 0;
        for (UiSelectable* s : reachable_) {
            const Rect r = ScreenRectOf(*s);
            // Area decides: 320 by 100 beats 200 by 150. Of equal areas the first in tree order
            // stays.
            if (r.w * r.h > best) best = r.w * r.h, padFocus_ = s;
        }
    }
    return padFocus_ != nullptr;
}

void UiSystem::MovePadFocus(Vec2 d) {
    // The first step shows the focus, on the top-most screen's main control.
    if (!padActive_ || !Reachable(padFocus_)) {
        padFocus_ = nullptr;
        padActive_ = EnsurePadFocus();
        return;
    }
    const Rect from = ScreenRectOf(*padFocus_);
    const Vec2 c{from.x + from.w * 0.5f, from.y + from.h * 0.5f};
    // The candidates of the focused control's screen.
    const Canvas* canvas = nullptr;
    for (const SceneObject* o = &padFocus_->Object(); o && !canvas; o = o->Parent())
        if (const Canvas* k = o->GetComponent<Canvas>(); k && k->IsRoot()) canvas = k;
    if (!canvas) return;
    reachable_.clear();
    CollectReachable(const_cast<Canvas*>(canvas)->Object(), 1, true);
    UiSelectable* best = nullptr;
    float bestScore = 0;
    for (UiSelectable* s : reachable_) {
        if (s == padFocus_) continue;
        const Rect r = ScreenRectOf(*s);
        const Vec2 v = Vec2{r.x + r.w * 0.5f, r.y + r.h * 0.5f} - c;
        // The direction is a unit step along one axis, so along is the distance ahead and across
        // the distance to the side. Anything level with the focus or behind it is left out.
        const float along = v.x * d.x + v.y * d.y;
        if (along <= 1) continue;
        const float across = std::fabs(v.x * d.y - v.y * d.x);
        // Sideways distance costs double. Going right, a control 200 ahead scores 200, while one
        // 100 ahead and 80 to the side scores 260 and loses.
        const float score = along + 2 * across;
        if (!best || score < bestScore) best = s, bestScore = score;
    }
    // With nothing in that direction the focus stays where it is.
    if (best) padFocus_ = best;
}

Rect UiSystem::PadFocusRect() const {
    // OnObjectDestroyed can clear padFocus_ while padActive_ is still set, so both are tested.
    return padActive_ && padFocus_ ? ScreenRectOf(*padFocus_) : Rect{};
}

void UiSystem::DrawPadFocus(RenderDevice& device) {
    if (!padActive_) return;
    // Its screen closed or another one covers it: hidden until the D-pad moves again.
    if (!Reachable(padFocus_)) {
        padActive_ = false;
        padFocus_ = nullptr;
        return;
    }
    const Rect r = ScreenRectOf(*padFocus_);
    const float k = std::max(1.0f, ScreenSize().y / 960.0f);
    const float gap = 6 * k, w = 4 * k;
    const Rect o{r.x - gap - w, r.y - gap - w, r.w + 2 * (gap + w), r.h + 2 * (gap + w)};
    constexpr Color kFrame = Color::Hex(0xFFD43B);
    device.FillRect({o.x, o.y, o.w, w}, kFrame);
    device.FillRect({o.x, o.y + o.h - w, o.w, w}, kFrame);
    // The side bars are shortened by the line width at both ends, so the corners are not painted
    // twice.
    device.FillRect({o.x, o.y + w, w, o.h - 2 * w}, kFrame);
    device.FillRect({o.x + o.w - w, o.y + w, w, o.h - 2 * w}, kFrame);
}

void UiSystem::Draw(RenderDevice& device) {
    CollectCanvases();
    drawnCanvases_ = 0;
    const Affine2D keep = device.Transform();
    device.UseScreenSpace();
    UiDrawContext ctx{device, {}, device.Transform(), 1, 1};
    for (Canvas* c : canvases_) {
        ctx.canvasScale = c->ScaleFactor();
        // The context is shared by the canvases, so each one starts without a clip.
        ctx.clipped = false;
        DrawNode(c->Object(), {}, true, 1, ctx);
        ++drawnCanvases_;
    }
    device.ClearClip();
    // The walk leaves the last graphic's transform set; the focus frame is given in screen pixels.
    device.SetTransform(ctx.screenToTarget);
    DrawPadFocus(device);
    device.SetTransform(keep);
}

// ---- hit testing ----

UiGraphic* UiSystem::HitNode(SceneObject& o, const Affine2D& parent, bool root, Vec2 screen,
                             bool blocks) const {
    // Follows the same matrices as DrawNode but in the opposite order: children from last to
    // first, then the object itself, because what is drawn later lies on top. Group alpha plays no
    // part here, only the blocking flags.
    if (!o.ActiveSelf()) return nullptr;
    const UiRect* rect = o.GetComponent<UiRect>();
    UiParts none;
    const UiParts& parts = rect ? rect->Parts() : none;
    const Canvas* canvas = root ? (rect ? parts.canvas : o.GetComponent<Canvas>()) : nullptr;
    const Affine2D m = canvas ? canvas->CanvasToScreen() : parent * NodeMatrix(o);
    if (const UiGroup* g = parts.group; g && g->Enabled())
        blocks = g->IgnoreParentGroups() ? g->BlocksRaycasts() : blocks && g->BlocksRaycasts();
    UiGraphic* g = parts.graphic;
    const bool wantsOwn = blocks && g && g->RaycastTarget() && g->IsActiveAndEnabled();
    const bool masked = parts.mask && parts.mask->Enabled() && o.ChildCount() > 0;
    // An object scaled to zero has no inverse matrix, so it cannot be hit.
    const bool invertible = std::fabs(m.Det()) > 1e-12f;
    Vec2 local{};
    if ((wantsOwn || masked) && invertible) local = m.Inverse().Apply(screen);
    // A point outside an active mask misses all the children, though the object's own graphic may
    // still take it.
    if (o.ChildCount() > 0 && (!masked || (invertible && rect->LocalRect().Contains(local))))
        for (std::size_t i = o.ChildCount(); i-- > 0;)
            if (UiGraphic* hit = HitNode(*o.Child(i), m, false, screen, blocks)) return hit;
    if (wantsOwn && invertible && g->HitTest(local)) return g;
    return nullptr;
}

UiGraphic* UiSystem::Raycast(Vec2 screen) const {
    CollectCanvases();
    for (std::size_t i = canvases_.size(); i-- > 0;)
        if (UiGraphic* hit = HitNode(canvases_[i]->Object(), {}, true, screen, true)) return hit;
    return nullptr;
}

// ---- pointers ----

float UiSystem::DragThresholdPx() const {
    if (dragThreshold > 0) return dragThreshold;
    // A screen 1080 high gives 7.56 pixels; one 800 high would give 5.6 and gets the minimum of 6.
    return std::max(6.0f, ScreenSize().y * 0.007f);
}

UiSystem::Pointer* UiSystem::FindPointer(int fingerId) {
    // Free slots have the id -1, so searching for -1 finds room for a new finger.
    for (auto& p : pointers_)
        if (p.fingerId == fingerId) return &p;
    return nullptr;
}

PointerEvent UiSystem::MakeEvent(const Pointer& p, Vec2 pos) const {
    PointerEvent e;
    e.fingerId = p.fingerId;
    e.position = pos;
    // Measured from lastPos, so the event has to be built before lastPos moves on.
    e.delta = pos - p.lastPos;
    e.pressPosition = p.pressPos;
    return e;
}

void UiSystem::Press(int fingerId, Vec2 pos) {
    Pointer* p = FindPointer(fingerId);
    if (!p) p = FindPointer(-1);
    // With every slot taken, the extra finger is ignored.
    if (!p) return;
    *p = Pointer{};
    p->fingerId = fingerId;
    p->pressPos = p->lastPos = pos;
    UiGraphic* hit = Raycast(pos);
    if (!hit) {
        SetSelected(nullptr);
        return;
    }
    SceneObject* obj = &hit->Object();
    // Each handler is searched for separately and may sit on a different ancestor: for a label in
    // a button in a scrolling list, the click can go to the button and the drag to the list.
    p->down = FindUp<IPointerDownHandler>(obj, &p->downComp);
    p->up = FindUp<IPointerUpHandler>(obj, &p->upComp);
    p->click = FindUp<IPointerClickHandler>(obj, &p->clickComp);
    p->drag = FindUp<IDragHandler>(obj, &p->dragComp);
    UiSelectable* sel = FindUp<UiSelectable>(obj, nullptr);
    SetSelected(sel && sel->IsInteractable() ? sel : nullptr);
    const PointerEvent e = MakeEvent(*p, pos);
    if (p->drag) p->drag->OnInitializePotentialDrag(e);
    if (p->down && Usable(p->downComp)) {
        p->down->OnPointerDown(e);
        // Reads downComp again after the handler has run. If OnObjectDestroyed cleared it
        // meanwhile, the cast gives null and nothing is held.
        p->held = dynamic_cast<UiSelectable*>(p->downComp);
    }
}

void UiSystem::Move(Pointer& p, Vec2 pos) {
    if (pos == p.lastPos) return;
    const PointerEvent e = MakeEvent(p, pos);
    if (!p.dragging && p.drag && Usable(p.dragComp) && Vec2::Distance(pos, p.pressPos) >= DragThresholdPx()) {
        p.dragging = true;
        // The press turns into a drag: whatever was pressed lets go and will not be clicked.
        if (p.up && p.upComp != p.dragComp && Usable(p.upComp)) p.up->OnPointerUp(e);
        if (p.held) p.held->SetHeld(false);
        // Cleared even when the dragged component also handles the release; it then gets OnEndDrag
        // as its only ending.
        p.up = nullptr;
        p.upComp = nullptr;
        p.click = nullptr;
        p.clickComp = nullptr;
        p.held = nullptr;
        p.drag->OnBeginDrag(e);
    }
    if (p.dragging) {
        // Also runs in the call that begins the drag, so OnBeginDrag is followed at once by an
        // OnDrag with the same event.
        if (Usable(p.dragComp)) p.drag->OnDrag(e);
    } else if (p.held && p.clickComp) {
        // The pressed look follows the finger on and off the control.
        UiGraphic* hit = Raycast(pos);
        const bool over = hit && (&hit->Object() == &p.clickComp->Object() ||
                                  hit->Object().IsChildOf(&p.clickComp->Object()));
        p.held->SetHeld(over);
    }
    p.lastPos = pos;
}

void UiSystem::Release(Pointer& p, Vec2 pos, bool canceled) {
    const PointerEvent e = MakeEvent(p, pos);
    // Asks only that the component is not destroyed, so one disabled in the middle of a drag still
    // gets the end of it.
    if (p.dragging && p.drag && p.dragComp && !p.dragComp->IsDestroyed()) p.drag->OnEndDrag(e);
    if (p.up && Usable(p.upComp)) p.up->OnPointerUp(e);
    if (p.held) p.held->SetHeld(false);
    // A click needs the release to lead to the same handler as the press. A canceled touch still
    // sends the end of a drag and the release, but no click.
    if (!canceled && !p.dragging && p.click && Usable(p.clickComp)) {
        UiGraphic* hit = Raycast(pos);
        Component* again = nullptr;
        if (hit && FindUp<IPointerClickHandler>(&hit->Object(), &again) && again == p.clickComp)
            p.click->OnPointerClick(e);
    }
    // Frees the slot for the next finger.
    p = Pointer{};
}

void UiSystem::BeforeFrame() {
    if (!input_) return;
    for (int i = 0; i < input_->TouchCount(); ++i) {
        const Touch t = input_->GetTouch(i);
        // Null for a finger whose press found no slot; its later phases are then skipped.
        Pointer* p = FindPointer(t.fingerId);
        switch (t.phase) {
        case TouchPhase::Began:
            Press(t.fingerId, t.position);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            if (p) Move(*p, t.position);
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (p) Release(*p, t.position, t.phase == TouchPhase::Canceled);
            break;
        }
    }
    // Pointers whose touch has gone without an end (input reset) are dropped.
    for (auto& p : pointers_)
        if (p.fingerId >= 0 && !input_->FindTouch(p.fingerId)) Release(p, p.lastPos, true);
}

void UiSystem::OnObjectDestroyed(SceneObject& obj) {
    auto on = [&obj](const Component* c) { return c && &c->Object() == &obj; };
    for (auto& p : pointers_) {
        if (p.fingerId < 0) continue;
        if (on(p.downComp)) p.down = nullptr, p.downComp = nullptr;
        if (on(p.upComp)) p.up = nullptr, p.upComp = nullptr;
        if (on(p.clickComp)) p.click = nullptr, p.clickComp = nullptr;
        // The drag flag goes too, so Move does not call the cleared handler.
        if (on(p.dragComp)) p.drag = nullptr, p.dragComp = nullptr, p.dragging = false;
        if (on(p.held)) p.held = nullptr;
    }
    if (on(padFocus_)) padFocus_ = nullptr;
    if (on(selected_)) {
        selected_ = nullptr;
        // The object is going away and OnDeselect is not called on it, so text input is switched
        // off here.
        SetTextInputActive(false);
    }
}

// ---- focus and typing ----

void UiSystem::SetSelected(UiSelectable* s) {
    if (s == selected_) return;
    UiSelectable* old = selected_;
    // Stored before either callback, so code they run already sees the new selection.
    selected_ = s;
    if (old && !old->IsDestroyed()) old->OnDeselect();
    // OnDeselect may have selected something else; the control is told only if it is still the
    // current one.
    if (s && selected_ == s) s->OnSelect();
}

UiInputField* UiSystem::FocusedInput() const {
    auto* f = dynamic_cast<UiInputField*>(selected_);
    return f && f->IsFocused() ? f : nullptr;
}

void UiSystem::SetTextInputActive(bool on) {
    // The hook runs on changes only, so repeated requests do not start or stop text input again.
    if (on == textInput_) return;
    textInput_ = on;
    if (textHook_) textHook_(on);
}

void UiSystem::InjectText(std::string_view utf8) {
    if (UiInputField* f = FocusedInput()) f->Insert(utf8);
}

bool UiSystem::InjectScroll(Vec2 screen, float notches) {
    UiGraphic* hit = Raycast(screen);
    if (!hit) return false;
    Component* owner = nullptr;
    // The nearest scroll handler at or above the hit graphic takes the wheel; without one the
    // caller learns that the scroll was not used.
    IScrollHandler* h = FindUp<IScrollHandler>(&hit->Object(), &owner);
    if (!h) return false;
    PointerEvent e;
    e.position = e.pressPosition = screen;
    e.scrollDelta = notches;
    h->OnScroll(e);
    return true;
}

bool UiSystem::HandleEvent(const PlatformEvent& ev) {
    using T = PlatformEventType;
    // Null unless a text field has the focus; the typing and key cases below leave their events
    // alone then.
    UiInputField* f = FocusedInput();
    switch (ev.type) {
    case T::PadDown:
        switch (ev.pad) {
        case PadButton::Up:
            // The D-pad counts as used even when no control could take the focus.
            MovePadFocus({0, 1});
            return true;
        case PadButton::Down:
            MovePadFocus({0, -1});
            return true;
        case PadButton::Left:
            MovePadFocus({-1, 0});
            return true;
        case PadButton::Right:
            MovePadFocus({1, 0});
            return true;
        case PadButton::South: {
            // With a control in focus, south presses it. Over a screen without one it shows
            // the focus first; elsewhere it is the game's (the rope).
            if (!input_) return false;
            if (padActive_ && Reachable(padFocus_)) {
                const Rect r = ScreenRectOf(*padFocus_);
                // The press goes in as a touch at the control's centre, the very point that
                // Reachable has just tested.
                input_->InjectPadTouch({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
                return true;
            }
            padActive_ = false;
            // The middle of the screen stands for "a screen is open": with no UI there the button
            // is left to the game.
            if (!IsOverUi(ScreenSize() * 0.5f)) return false;
            padFocus_ = nullptr;
            padActive_ = EnsurePadFocus();
            return padActive_;
        }
        default:
            return false;
        }
    case T::MouseDown:
    case T::FingerDown:
        // Touch or mouse hides the focus frame without using up the event. The next D-pad step
        // then chooses a control anew.
        padActive_ = false;
        return false;
    case T::TextInput:
        if (!f) return false;
        f->Insert(ev.text);
        return true;
    case T::TextEditing:
        return f != nullptr;
    case T::KeyDown:
        if (!f) return false;
        switch (ev.editKey) {
        case EditKey::Backspace:
            f->Backspace();
            break;
        case EditKey::Delete:
            f->DeleteForward();
            break;
        case EditKey::Left:
            f->MoveCaret(-1);
            break;
        case EditKey::Right:
            f->MoveCaret(1);
            break;
        case EditKey::Home:
            f->CaretToStart();
            break;
        case EditKey::End:
            f->CaretToEnd();
            break;
        case EditKey::Submit:
            f->Submit();
            break;
        case EditKey::None:
            break;
        }
        // While a field has the focus every key press is taken, including those with no editing
        // meaning, so typing does not also drive the game.
        return true;
    case T::KeyUp:
        return f != nullptr;
    case T::Scroll:
        if (!input_) return false;
        return ev.scroll != 0 && InjectScroll(input_->MousePosition(), ev.scroll);
    default:
        return false;
    }
}

} // namespace td
