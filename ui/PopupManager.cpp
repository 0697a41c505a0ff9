/*
 * Runs popups on several layers: each manager holds its own activePopups, and a shared list of
 * managers lets the static queries look across them. Show registers a popup and starts Opening,
 * which after any delay parents it, scales it up and raises the backdrop; the popup's OnClose
 * listener takes it off the list and hides the backdrop once the list is empty. Backdrop tweens
 * run on the manager's own object, so a new fade stops the running one first.
 */
#include "ui/PopupManager.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "ui/ButtonPressSoundHandler.h"
#include "ui/menu/MenuButtons.h"
#include <algorithm>

namespace CorvidGames::Popup {

namespace {
std::uint64_t g_nextShowOrder = 0;
PopupManager* g_main = nullptr;
std::vector<PopupManager*>& Layers() {
    static std::vector<PopupManager*> layers;
    return layers;
}

// Open popups of every layer, bottom first: by canvas, then in the order they were shown.
std::vector<PopupBase*> Stack() {
    std::vector<std::pair<std::pair<int, std::uint64_t>, PopupBase*>> open;
    for (PopupManager* pm : Layers())
        for (PopupBase* p : pm->activePopups)
            if (p && !p->IsDestroyed() && !p->IsClosing())
                open.push_back({{pm->DrawOrder(), p->ShowOrder()}, p});
    // Canvas order decides first, show order second: keys {0, 5}, {10, 2} and {0, 7} sort to {0,
    // 5}, {0, 7}, {10, 2}. The counter is shared by the layers, so no two popups tie.
    std::sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PopupBase*> out;
    for (const auto& e : open)
        out.push_back(e.second);
    return out;
}
} // namespace

PopupManager* PopupManager::Instance() {
    if (g_main && !g_main->IsDestroyed()) return g_main;
    g_main = nullptr;
    return MonoSingleton<PopupManager>::Instance();
}

void PopupManager::SetMain(PopupManager* manager) {
    g_main = manager;
}

void PopupManager::Awake() {
    Layers().push_back(this);
}

void PopupManager::OnDestroy() {
    if (g_main == this) g_main = nullptr;
    // Stack and AnyOpen dereference each listed manager, so one must leave the list before it is
    // gone.
    std::erase(Layers(), this);
}

bool PopupManager::AnyOpen() {
    for (const PopupManager* pm : Layers())
        for (const PopupBase* p : pm->activePopups)
            if (p && !p->IsDestroyed() && !p->IsClosing()) return true;
    return false;
}

int PopupManager::DrawOrder() const {
    // Popups hang under `parent` once opened, so its canvas decides the order; the manager's own
    // object stands in when no parent is set.
    const td::SceneObject* o = parent ? parent : &Object();
    const td::Canvas* canvas = o->GetComponentInParent<td::Canvas>();
    return canvas ? canvas->SortOrder() : 0;
}

PopupBase* PopupManager::Topmost() {
    std::vector<PopupBase*> stack = Stack();
    return stack.empty() ? nullptr : stack.back();
}

std::vector<std::string> PopupManager::OpenScreenNames() {
    std::vector<std::string> names;
    for (PopupBase* p : Stack())
        if (std::string n = p->ScreenName(); !n.empty()) names.push_back(std::move(n));
    return names;
}

bool PopupManager::IsOpen(const PopupBase* popup) const {
    return std::find(activePopups.begin(), activePopups.end(), popup) != activePopups.end();
}

void PopupManager::Show(PopupBase* popup, float delay) {
    if (!popup) return;
    // Every popup's buttons click and its lists tick as they scroll.
    ButtonPressSoundHandler::AddToButtons(&popup->Object());
    ScrollHapticController::AddToScrollViews(&popup->Object());
    activePopups.push_back(popup);
    popup->manager_ = this;
    popup->showOrder_ = ++g_nextShowOrder;
    // Runs inside PopupBase::Close, before the popup is destroyed, so the list drops the pointer
    // while it is still valid. Emptiness is tested after the erase: with two popups open, the
    // first close leaves one and the backdrop stays.
    popup->OnClose.Add([this](PopupBase* closing) {
        auto it = std::find(activePopups.begin(), activePopups.end(), closing);
        if (it != activePopups.end()) activePopups.erase(it);
        if (activePopups.empty()) HideBackdrop();
    });
    StartRoutine(Opening(popup, delay));
}

// Switching the image off also readies the next fade-in, since ShowDarkBackground and ShowBlur
// skip an image that is still active.
void PopupManager::HideBackdrop() {
    switch (bgType) {
    case PopupBackgroundType::WithDarkBG:
        if (darkBackground) darkBackground->Object().SetActive(false);
        break;
    case PopupBackgroundType::WithBlur:
        if (blurImage) blurImage->Object().SetActive(false);
        break;
    case PopupBackgroundType::None:
        break;
    }
}

td::Routine PopupManager::Opening(PopupBase* popup, float delay) {
    if (delay > 0) {
        co_await td::Wait(delay);
        // Closed while waiting: nothing to open (the popup may already be gone).
        if (!IsOpen(popup)) co_return;
    }
    td::SceneObject& obj = popup->Object();
    obj.SetActive(true);
    if (parent) obj.SetParent(parent, false);
    obj.SetLocalPosition({0, 0, 0});
    obj.SetLocalScale({0.001f, 0.001f, 0.001f});

    td::Tween::StopAll(&obj);
    // Real time, like the closing: a popup over a paused run still opens.
    td::Tween::Scale(&obj, {1, 1, 1}, 0.25f).SetEase(td::Ease::OutBack).SetIgnoreTimeScale();

    if (bgType == PopupBackgroundType::WithDarkBG) {
        // ShowDarkBackground leaves an active veil alone, even one that is fading out;
        // ReviveBackdrop then turns that fade around. After a fresh fade-in it finds no
        // "BackdropOut" tween and does nothing.
        ShowDarkBackground(0.25f);
        ReviveBackdrop();
    } else if (bgType == PopupBackgroundType::WithBlur)
        ShowBlur(0.25f);
}

void PopupManager::FadeBackdropWith(const PopupBase* closing, float duration) {
    if (bgType != PopupBackgroundType::WithDarkBG || !darkBackground ||
        !darkBackground->Object().ActiveSelf())
        return;
    // Popups already on their way out do not hold the veil. With A and B open, closing A leaves it
    // up; closing B while A still shrinks starts the fade.
    for (const PopupBase* p : activePopups)
        if (p != closing && !p->IsClosing()) return;
    td::UiImage* bg = darkBackground;
    td::Tween::StopAll(&Object());
    td::Tween::Value(&Object(), bg->GetColor().a, 0.0f, duration)
        .SetName("BackdropOut")
        .SetEase(td::Ease::OutQuad)
        .SetIgnoreTimeScale()
        .SetOnUpdate([bg](float v) { bg->SetAlpha(v); });
}

void PopupManager::ReviveBackdrop() {
    if (!darkBackground || !td::Tween::IsTweening(&Object(), "BackdropOut")) return;
    td::Tween::StopByName(&Object(), "BackdropOut");
    td::UiImage* bg = darkBackground;
    // Starts from the alpha the fade had reached: a veil caught at 0.3 climbs from 0.3 to 0.8
    // without a jump.
    td::Tween::Value(&Object(), bg->GetColor().a, 0.8f, 0.25f)
        .SetIgnoreTimeScale()
        .SetOnUpdate([bg](float v) { bg->SetAlpha(v); });
}

void PopupManager::ShowDarkBackground(float duration) {
    // A second popup over the first must not restart the veil from alpha 0, which would make it
    // flicker.
    if (!darkBackground || darkBackground->Object().ActiveSelf()) return;
    td::Tween::StopAll(&Object());
    darkBackground->Object().SetActive(true);
    darkBackground->SetAlpha(0);
    td::UiImage* bg = darkBackground;
    td::Tween::Value(&Object(), 0.0f, 0.8f, duration).SetIgnoreTimeScale().SetOnUpdate([bg](float v) {
        bg->SetAlpha(v);
    });
}

void PopupManager::ShowBlur(float duration) {
    if (!blurImage || blurImage->Object().ActiveSelf()) return;
    td::Tween::StopAll(&Object());
    blurImage->Object().SetActive(true);
    blurImage->SetAlpha(0);
    td::UiImage* img = blurImage;
    // Tweens the whole colour, not just alpha, so the still fades in and settles at 70% grey
    // together.
    td::Tween::Value(&Object(), img->GetColor(), td::Color{0.7f, 0.7f, 0.7f, 1}, duration)
        .SetOnUpdateColor([img](td::Color c) { img->SetColor(c); });
}

} // namespace CorvidGames::Popup
