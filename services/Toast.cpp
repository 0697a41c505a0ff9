/*
 * One message shows at a time and the rest queue behind it: a non-empty showing_ means the view is
 * busy, so ShowToast starts the view only when it is empty. Next, called once a message has gone,
 * promotes the oldest waiting one.
 */
#include "services/Toast.h"
#include "engine/content/Language.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "services/ToastView.h"

Toast& Toast::Instance() {
    static Toast instance;
    return instance;
}

void Toast::EnsureView() {
    if (!td::Engine::HasCurrent()) return;
    td::Engine& e = td::Engine::Current();
    // The engine is compared before the view is touched, so a pointer kept from another engine is
    // replaced without being dereferenced.
    if (view_ && viewEngine_ == &e && !view_->IsDestroyed()) return;
    view_ = ToastView::Create(e);
    viewEngine_ = &e;
}

void Toast::ShowToast(std::string_view message) {
    // A message is the id of a text of the language tables, or one of their English texts.
    std::string shown;
    if (td::Language::Has(message))
        shown = td::Language::Text(message);
    else
        td::Language::FromEnglish(shown, "toast.", message);
    const std::string_view str = shown;
    td::Log::Info("Toast: " + std::string(str));
    ++shown_;
    if (!showing_.empty()) {
        waiting_.emplace_back(str);
        return;
    }
    showing_.assign(str);
    EnsureView();
    if (view_) view_->Begin(showing_);
}

void Toast::Next() {
    showing_.clear();
    if (waiting_.empty()) return;
    showing_ = std::move(waiting_.front());
    waiting_.pop_front();
    EnsureView();
    if (view_) view_->Begin(showing_);
}

void Toast::Reset() {
    showing_.clear();
    waiting_.clear();
    shown_ = 0;
    view_ = nullptr;
    viewEngine_ = nullptr;
}
