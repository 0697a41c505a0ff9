#pragma once
// The base of every modal window. Closing notifies the listeners once, hands
// pooled children back to the pool (so rows and pieces are reused, not
// destroyed with the window) and destroys the popup.
#include "engine/core/Event.h"
#include "framework/VexBehaviour.h"
#include <cstdint>
#include <string>

namespace td {
class UiButton;
}

namespace CorvidGames::Popup {

class PopupManager;

class PopupBase : public VexBehaviour {
public:
    // Raised once, with the closing popup, when it closes.
    td::Event<PopupBase*> OnClose;

    // Closes now (delay not above 0) or after `delay` seconds of game time.
    virtual void Close(float delay);

    // Shrinks the popup away (easeInBack, real time, no more input) and then closes it;
    // the dark backdrop fades out with the last open popup instead of vanishing.
    void CloseAnimated(float duration = 0.18f);

    bool IsClosed() const { return closed_; }
    bool IsClosing() const { return closing_ || closed_; }

    // The button the back key (Escape, the phone's back button) presses, through its own
    // handler, so backing out does what that button does. Unset: the popup shrinks away.
    td::UiButton* backButton = nullptr;
    // Backs out of the popup; a popup that must not simply vanish (a reward waiting to be
    // taken) answers its own way.
    virtual void Back();
    // The name --open knows this popup by ("market:roads"); empty for one it does not open.
    virtual std::string ScreenName() const { return {}; }

    // Set by the manager that shows the popup.
    PopupManager* Manager() const { return manager_; }
    std::uint64_t ShowOrder() const { return showOrder_; }

private:
    friend class PopupManager;
    td::Routine CloseAfter(float delay);
    PopupManager* manager_ = nullptr;
    std::uint64_t showOrder_ = 0;
    bool closed_ = false;
    bool closing_ = false;
};

} // namespace CorvidGames::Popup
