/*
 * Lays out the language row and two comfort switches inside a form's body and keeps them in step
 * with the stored settings. Building attaches one component to the body, fills its widget
 * pointers, hooks up the taps and ends with a refresh. A tap writes the new value to
 * PlayerSettings and then refreshes. The component holds no copy of the switch values: the refresh
 * reads them back and paints from them, so the picture follows the store.
 */
#include "ui/menu/PlayerOptionRows.h"
#include "common/PlayerSettings.h"
#include "engine/content/Language.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiBuild.h"
#include <string>

namespace CorvidGames {

using td::Color;
using td::FontFace;
using td::HAlign;
using td::UiBuild;
using td::VAlign;

namespace {

constexpr float kRow = 150;

// Anchored to the middle of the body's top edge, so a more negative y lies lower. The text ignores
// taps because its box can overlap a button: a label spans x -410 to 150, while the language
// button starts at 40.
td::UiText* Line(td::SceneObject* body, const std::string& name, const char* id, float size, FontFace face,
                 Color c, td::Vec2 at, td::Vec2 box) {
    td::UiText* t = UiBuild::NewText(body, name, id, size, face, c, box);
    t->GetRect()->Place({0.5f, 1}, {0.5f, 1}, at, box);
    t->SetAlignment(HAlign::Left, VAlign::Middle);
    t->SetRaycastTarget(false);
    return t;
}

} // namespace

// Leaves the row without a tap handler and with its knob unplaced; the caller adds the handler and
// sets the on or off picture. The track is the button's own image, and radius 52, half its height
// of 104, rounds the ends fully.
PlayerOptionRows::Switch PlayerOptionRows::BuildSwitch(td::SceneObject* body, const std::string& name,
                                                       const char* label, float y, const Look& look) {
    PlayerOptionRows::Switch s;
    Line(body, name + "Label", label, 54, FontFace::Title, look.ink, {-130, y - 10}, {560, 90});
    s.state =
        Line(body, name + "State", "settings.on", 38, FontFace::Body, look.muted, {-130, y - 80}, {560, 60});
    s.button = UiBuild::NewButton(body, name + "Switch", "", {200, 104}, look.on);
    s.button->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {270, y}, {200, 104});
    s.track = s.button->Object().GetComponent<td::UiImage>();
    if (s.track) s.track->SetCornerRadius(52);
    td::UiImage* knob = UiBuild::NewImage(&s.button->Object(), "Knob", Color::White(), {84, 84}, 42);
    // Lets a tap on the knob reach the button beneath it.
    knob->SetRaycastTarget(false);
    knob->SetShadow(Color{0, 0, 0, 0.25f}, {0, -4}, 8);
    s.knob = knob->GetRect();
    return s;
}

float PlayerOptionRows::Build(td::SceneObject* body, float top, const Look& look) {
    td::UiImage* rule = UiBuild::NewImage(body, "OptionsRule", look.line, {780, 4});
    rule->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, top}, {780, 4});
    rule->SetRaycastTarget(false);
    auto* rows = body->AddComponent<PlayerOptionRows>();
    rows->look_ = look;

    // The language: its name on a button that steps to the next one.
    float y = top - 50;
    Line(body, "LanguageLabel", "settings.language", 54, FontFace::Title, look.ink, {-130, y - 10},
         {560, 90});
    rows->languageButton = UiBuild::NewButton(body, "LanguageButton", "", {330, 104}, look.button);
    rows->languageButton->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {205, y}, {330, 104});
    if (auto* img = rows->languageButton->Object().GetComponent<td::UiImage>()) img->SetCornerRadius(52);
    rows->languageName = UiBuild::NewText(&rows->languageButton->Object(), "Name", "", 40, FontFace::Title,
                                          Color::White(), {290, 80});
    rows->languageName->SetWrap(false);
    rows->languageName->SetRaycastTarget(false);
    // The handler keeps a bare pointer, so the component must live as long as the button can be
    // tapped.
    rows->languageButton->onClick.Add([rows] { rows->NextLanguage(); });

    y -= kRow;
    rows->reduceFlashing = BuildSwitch(body, "ReduceFlashing", "settings.reduce_flashing", y, look);
    rows->reduceFlashing.button->onClick.Add([rows] { rows->ToggleReduceFlashing(); });
    y -= kRow;
    rows->screenShake = BuildSwitch(body, "ScreenShake", "settings.screen_shake", y, look);
    rows->screenShake.button->onClick.Add([rows] { rows->ToggleScreenShake(); });

    rows->Refresh();
    // y is now the last row's top, 350 below `top` (50 + 150 + 150), so the answer is 470 wherever
    // the rows start.
    return top - y + 120;
}

// Each enabling takes a new baseline for LanguageChanged.
void PlayerOptionRows::OnEnable() {
    openedWith_ = td::Language::Code();
    Refresh();
}

// Compares only the end points: stepping through the languages back to the first one counts as no
// change. Before the first enabling the baseline is empty and the answer is false.
bool PlayerOptionRows::LanguageChanged() const {
    return !openedWith_.empty() && openedWith_ != td::Language::Code();
}

// The null checks allow a call before the row's widgets exist. At 48 off centre, the 84-wide knob
// ends at 90, which leaves 10 inside the 200-wide track, the same gap as above and below it.
void PlayerOptionRows::Show(Switch& s, bool on) const {
    if (s.track) s.track->SetColor(on ? look_.on : look_.off);
    if (s.knob) s.knob->SetAnchoredPosition({on ? 48.0f : -48.0f, 0});
    if (s.state) s.state->SetTextId(on ? "settings.on" : "settings.off");
}

void PlayerOptionRows::Refresh() {
    // If no language on offer matches the current code, the name stays as it was.
    if (languageName)
        for (const td::Language::Info& l : td::Language::Available())
            if (l.code == td::Language::Code()) languageName->SetTextId("languages." + l.code);
    Show(reduceFlashing, PlayerSettings::ReduceFlashing());
    Show(screenShake, PlayerSettings::ScreenShake());
}

void PlayerOptionRows::NextLanguage() {
    const auto& all = td::Language::Available();
    // Also keeps the remainder below from dividing by zero.
    if (all.empty()) return;
    std::size_t i = 0;
    while (i < all.size() && all[i].code != td::Language::Code())
        ++i;
    // Wraps at the end: with three languages, index 2 gives (2 + 1) % 3 = 0.
    PlayerSettings::PickLanguage(all[(i + 1) % all.size()].code);
    Refresh();
}

void PlayerOptionRows::ToggleReduceFlashing() {
    PlayerSettings::SetReduceFlashing(!PlayerSettings::ReduceFlashing());
    Refresh();
}

void PlayerOptionRows::ToggleScreenShake() {
    PlayerSettings::SetScreenShake(!PlayerSettings::ScreenShake());
    Refresh();
}

} // namespace CorvidGames
