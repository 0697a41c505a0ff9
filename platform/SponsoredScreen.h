#pragma once
// The simulated network's full-screen video: a "sponsored" card over the whole
// game with a countdown; the close button appears when the countdown ends.
// Closing before the end (Escape or the back button) earns no reward. A tap on
// the card counts as a click on the ad.
#include "engine/core/Component.h"
#include "platform/SimulatedAdNetwork.h"

namespace td {
class Canvas;
class UiButton;
class UiText;
} // namespace td

namespace AdNetwork {

class SponsoredScreen : public td::Component {
public:
    // Builds the screen (hidden) in the current engine, kept for the life of the app.
    static SponsoredScreen* Create(td::Engine& engine);

    void Show(double seconds, IAdPresenter::Listener& listener);
    bool Showing() const { return listener_ != nullptr; }
    double Remaining() const { return remaining_; }
    // The player closes it (the close button, Escape or back).
    void Close();
    void Click();

    void Update() override;

    td::UiText* countdown = nullptr;
    td::UiButton* closeButton = nullptr;

private:
    void Finish(bool completed);
    IAdPresenter::Listener* listener_ = nullptr;
    double remaining_ = 0;
    int shownSecond_ = -1;
};

// The presenter the network calls: finds or builds the screen in the current engine.
class SponsoredScreenPresenter : public IAdPresenter {
public:
    void Present(double seconds, Listener& listener) override;
};

} // namespace AdNetwork
