/*
 * Builds the toast panel and animates it through one message at a time. Begin resets the timer and
 * turns the panel on; Update fades it in, holds it, fades it out, turns it off and then asks Toast
 * for the next message, which may lead straight back into Begin. OnDestroy cuts Toast's link to
 * the view, so a destroyed view is not used again.
 */
#include "services/ToastView.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiGroup.h"
#include "services/Toast.h"
#include <algorithm>

using td::Color;
using td::UiBuild;
using td::Vec2;

ToastView* ToastView::Create(td::Engine& e) {
    td::Canvas* canvas = UiBuild::NewCanvas(e, "Toast", 1000);
    td::SceneObject* root = &canvas->Object();
    e.DontDestroyOnLoad(root);
    auto* view = root->AddComponent<ToastView>();
    td::UiImage* bg = UiBuild::NewImage(root, "Panel", Color{0.06f, 0.06f, 0.12f, 0.88f}, {}, 44);
    bg->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {0, 250}, {880, 128});
    // The panel, its group and the text all refuse raycasts, so touches reach what lies below.
    bg->SetRaycastTarget(false);
    bg->SetShadow(Color{0, 0, 0, 0.35f}, {0, -8}, 18);
    view->panel = bg->GetRect();
    view->group = bg->Object().AddComponent<td::UiGroup>();
    view->group->SetBlocksRaycasts(false);
    view->group->SetInteractable(false);
    view->group->SetAlpha(0);
    td::UiText* text = UiBuild::NewText(&bg->Object(), "Message", "", 44, td::FontFace::BodyBold);
    text->GetRect()->Stretch(36, 8, 36, 8);
    text->SetAlignment(td::HAlign::Center, td::VAlign::Middle);
    text->SetWrap(true);
    text->SetRaycastTarget(false);
    view->label = text;
    // The view sits on the canvas root, so switching off the panel does not switch off the view.
    bg->Object().SetActive(false);
    return view;
}

void ToastView::Begin(std::string_view text) {
    label->SetText(text);
    t_ = 0;
    busy_ = true;
    group->SetAlpha(0);
    group->Object().SetActive(true);
}

void ToastView::Update() {
    if (!busy_) return;
    // Real time: a paused or slowed game still lets the message go.
    t_ += td::Time::unscaledDeltaTime();
    const float fade = Toast::kFadeSeconds, hold = Toast::kHoldSeconds;
    // With a fade of 0.25 and a hold of 1.5 the alpha is 0.5 at 0.125 s, 1 from 0.25 to 1.75 s,
    // 0.5 again at 1.875 s and 0 at 2 s.
    float a = 1;
    if (t_ < fade)
        a = t_ / fade;
    else if (t_ > fade + hold)
        a = 1 - (t_ - fade - hold) / fade;
    group->SetAlpha(std::clamp(a, 0.0f, 1.0f));
    // A small rise while it fades in.
    panel->SetAnchoredPosition({0, 250 - 24 * (1 - std::min(1.0f, t_ / fade))});
    if (t_ >= 2 * fade + hold) {
        // The flag and the panel go off before Next, because Next may call Begin, which turns both
        // on again for the following message.
        busy_ = false;
        group->Object().SetActive(false);
        Toast::Instance().Next();
    }
}

void ToastView::OnDestroy() {
    Toast& toast = Toast::Instance();
    // A view that has already been replaced must not clear the link to its successor.
    if (toast.view_ == this) {
        toast.view_ = nullptr;
        toast.viewEngine_ = nullptr;
    }
}
