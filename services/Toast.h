#pragma once
// Short messages for the player, shown as an in-game toast: a rounded panel
// near the bottom of the screen that fades in, stays about two seconds and
// fades out. Messages that come while one is showing wait their turn. Input is
// never blocked. Main thread only.
#include <deque>
#include <sstream>
#include <string>
#include <string_view>

namespace td {
class Engine;
class SceneObject;
} // namespace td

class ToastView;

class Toast {
public:
    static Toast& Instance();

    void ShowToast(std::string_view str);
    void ShowToast(const char* str) { ShowToast(std::string_view(str ? str : "")); }
    void ShowToast(const std::string& str) { ShowToast(std::string_view(str)); }
    // Anything else shows its text form.
    template <class T> void ShowToast(const T& str) {
        std::ostringstream text;
        text << str;
        ShowToast(std::string_view(text.str()));
    }

    // The message on screen (empty when none) and the ones waiting behind it.
    const std::string& Showing() const { return showing_; }
    const std::deque<std::string>& Waiting() const { return waiting_; }
    // Every message shown since the last Reset (tests and the run report).
    int ShownCount() const { return shown_; }
    void Reset();

    static constexpr float kFadeSeconds = 0.25f;
    static constexpr float kHoldSeconds = 1.5f;

private:
    friend class ToastView;
    // Called by the view when the current message has gone.
    void Next();
    void EnsureView();

    std::string showing_;
    std::deque<std::string> waiting_;
    int shown_ = 0;
    ToastView* view_ = nullptr;
    td::Engine* viewEngine_ = nullptr;
};
