#pragma once
// The base of every modal window. Closing notifies the listeners once, hands
// pooled children back to the pool (so rows and pieces are reused, not
// destroyed with the window) and destroys the popup.
#include "engine/core/Event.h"
#include "framework/VexBehaviour.h"

namespace CorvidGames::Popup {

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

private:
    td::Routine CloseAfter(float delay);
    bool closed_ = false;
    bool closing_ = false;
};

} // namespace CorvidGames::Popup
