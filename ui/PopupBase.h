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

    bool IsClosed() const { return closed_; }

private:
    td::Routine CloseAfter(float delay);
    bool closed_ = false;
};

} // namespace CorvidGames::Popup
