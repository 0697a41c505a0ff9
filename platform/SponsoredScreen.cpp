/*
 * Shows the simulated ad as a full-screen card with a countdown and reports the result to a
 * listener. Present finds or builds the screen and calls Show, which stores the listener and
 * starts the count; Update then runs it down, and the close button or a key ends the show through
 * Close and Finish. A set listener_ means that a show is running, and Update, Close and Click do
 * nothing without one.
 */
#include "platform/SponsoredScreen.h"
#include "engine/content/Language.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiGroup.h"
#include <cmath>
#include <string>

using td::Color;
using td::UiBuild;

namespace AdNetwork {

// Builds the screen once and returns it hidden; Present reuses it for later shows. The countdown
// and closeButton fields must be set here, because Show and Update use them without a check.
SponsoredScreen* SponsoredScreen::Create(td::Engine& e) {
    td::Canvas* canvas = UiBuild::NewCanvas(e, "SponsoredScreen", 2000);
    td::SceneObject* root = &canvas->Object();
    e.DontDestroyOnLoad(root);
    auto* screen = root->AddComponent<SponsoredScreen>();

    // Everything sits on one full-screen backdrop that takes every touch, so the game beneath gets none.
    td::UiImage* backdrop = UiBuild::NewImage(root, "Backdrop", Color::Hex(0x0B0B1A));
    backdrop->GetRect()->Stretch();
    backdrop->SetGradient(Color::Hex(0x1A1036));
    td::SceneObject* b = &backdrop->Object();

    td::UiText* tag = UiBuild::NewText(b, "Sponsored", "sponsored.tag", 40, td::FontFace::Title,
                                       Color{1, 1, 1, 0.7f}, {600, 70});
    tag->GetRect()->Place({0, 1}, {0, 1}, {60, -70}, {600, 70});
    tag->SetAlignment(td::HAlign::Left, td::VAlign::Middle);
    // The label takes no touches itself. The headline and body do the same, so that a tap on their
    // words reaches the card's button.
    tag->SetRaycastTarget(false);

    // The "video": a bright card with a headline, tappable like an ad.
    td::UiImage* cardImage = UiBuild::NewImage(b, "Card", Color::Hex(0xFF7A45), {900, 1100}, 56);
    cardImage->GetRect()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {900, 1100});
    cardImage->SetGradient(Color::Hex(0xD6336C));
    cardImage->SetShadow(Color{0, 0, 0, 0.45f}, {0, -14}, 30);
    auto* card = cardImage->Object().AddComponent<td::UiButton>();
    card->SetTargetGraphic(cardImage);
    td::UiText* headline = UiBuild::NewText(&card->Object(), "Headline", "sponsored.headline", 118,
                                            td::FontFace::Heavy, Color::White(), {800, 520});
    headline->GetRect()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 140}, {800, 520});
    headline->SetLineSpacing(0.9f);
    headline->SetRaycastTarget(false);
    headline->SetShadow(Color{0, 0, 0, 0.3f}, {0, -8}, 4);
    td::UiText* body = UiBuild::NewText(&card->Object(), "Body", "sponsored.body", 44, td::FontFace::Body,
                                        Color{1, 1, 1, 0.92f}, {760, 200});
    body->GetRect()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, -260}, {760, 200});
    body->SetWrap(true);
    body->SetRaycastTarget(false);
    card->onClick.Add([screen] { screen->Click(); });

    // Starts empty; the first Update of a show writes the text.
    td::UiText* count =
        UiBuild::NewText(b, "Countdown", "", 44, td::FontFace::BodyBold, Color::White(), {900, 80});
    count->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {0, 150}, {900, 80});
    count->SetRaycastTarget(false);
    screen->countdown = count;

    td::UiButton* close = UiBuild::NewButton(b, "Close", "sponsored.close", {300, 120}, Color{1, 1, 1, 0.95f},
                                             Color::Hex(0x1A1036), 48);
    close->GetRect()->Place({1, 1}, {1, 1}, {-50, -40}, {300, 120});
    close->onClick.Add([screen] { screen->Close(); });
    screen->closeButton = close;

    root->SetActive(false);
    return screen;
}

void SponsoredScreen::Show(double seconds, IAdPresenter::Listener& listener) {
    listener_ = &listener;
    remaining_ = seconds;
    // No real second is ever -1, so the first Update always sees a change and writes the text,
    // even when the last show ended on the same number.
    shownSecond_ = -1;
    closeButton->Object().SetActive(false);
    Object().SetActive(true);
    // Run at once so that the old text is not seen for a frame. It already takes one frame's time
    // off the count.
    Update();
}

void SponsoredScreen::Update() {
    if (!listener_) return;
    // Unscaled time keeps the count going while the game's time is slowed or paused. Stopping at 0
    // lets the tests for the end rely on an exact zero.
    remaining_ = std::max(0.0, remaining_ - static_cast<double>(td::Time::unscaledDeltaTime()));
    // Rounded up, so 5.2 seconds left shows 6 and 0.1 shows 1; 0 appears only when the time has
    // fully run out.
    const int second = static_cast<int>(std::ceil(remaining_));
    if (second != shownSecond_) {
        shownSecond_ = second;
        // Phones have no Esc key: the close button appears once the reward is earned.
        countdown->SetText(second > 0 ? td::Language::Format("sponsored.reward_in", {{"n", second}})
                                      : td::Language::Text("sponsored.reward_earned"));
        closeButton->Object().SetActive(second == 0);
    }
    // The keys work throughout the show, unlike the button, so leaving this way before the end
    // forfeits the reward. This stays last because Close may clear listener_ and hide the screen.
    if (td::Engine::HasCurrent())
        if (auto* input = td::Engine::Current().GetSystem<td::InputSystem>())
            if (input->GetKeyDown(td::Key::Escape) || input->GetKeyDown(td::Key::Back)) Close();
}

// The show counts as completed once the time is used up, the same point at which Update reveals
// the button.
void SponsoredScreen::Close() {
    if (listener_) Finish(remaining_ <= 0);
}

// A click is reported but neither ends the show nor stops the count, and several clicks give
// several reports.
void SponsoredScreen::Click() {
    if (listener_) listener_->OnAdClicked();
}

// Needs a listener, which Close checks. The field is cleared and the screen hidden before the
// call, so a listener that starts another show from inside it does not have that show wiped out.
void SponsoredScreen::Finish(bool completed) {
    IAdPresenter::Listener* l = listener_;
    listener_ = nullptr;
    Object().SetActive(false);
    l->OnAdFinished(completed);
}

void SponsoredScreenPresenter::Present(double seconds, Listener& listener) {
    if (!td::Engine::HasCurrent()) {
        // With no engine there is nothing to draw on; the show still ends, as not completed, so
        // the listener is not left waiting.
        listener.OnAdFinished(false);
        return;
    }
    td::Engine& e = td::Engine::Current();
    // The screen is inactive between shows, so the search has to include inactive objects;
    // otherwise each show would build another one.
    SponsoredScreen* screen = e.FindObjectOfType<SponsoredScreen>(true);
    if (!screen) screen = SponsoredScreen::Create(e);
    screen->Show(seconds, listener);
}

} // namespace AdNetwork
