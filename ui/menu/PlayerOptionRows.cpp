#include "ui/menu/PlayerOptionRows.h"
#include "common/PlayerSettings.h"
#include "engine/content/Language.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiBuild.h"

namespace CorvidGames {

using td::Color;
using td::FontFace;
using td::HAlign;
using td::UiBuild;
using td::VAlign;

namespace {

constexpr Color kInk = Color::Hex(0x2B2D42);
constexpr Color kLine = Color::Hex(0xDADDEA);
constexpr Color kOn = Color::Hex(0x36B1FF);
constexpr Color kOff = Color::Hex(0xB9BDCF);
constexpr float kRow = 120;

td::UiText* RowLabel(td::SceneObject* body, const char* name, const char* id, float y) {
    td::UiText* t = UiBuild::NewText(body, name, id, 44, FontFace::BodyBold, kInk, {480, 90});
    t->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {-150, y}, {480, 90});
    t->SetAlignment(HAlign::Left, VAlign::Middle);
    t->SetWrap(false);
    t->SetRaycastTarget(false);
    return t;
}

PlayerOptionRows::Switch MakeSwitch(td::SceneObject* body, const char* name, float y) {
    PlayerOptionRows::Switch s;
    s.button = UiBuild::NewButton(body, name, "", {180, 96}, kOn);
    s.button->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {290, y}, {180, 96});
    s.track = s.button->Object().GetComponent<td::UiImage>();
    if (s.track) s.track->SetCornerRadius(48);
    td::UiImage* knob = UiBuild::NewImage(&s.button->Object(), "Knob", Color::White(), {78, 78}, 39);
    knob->SetRaycastTarget(false);
    knob->SetShadow(Color{0, 0, 0, 0.25f}, {0, -4}, 8);
    s.knob = knob->GetRect();
    return s;
}

} // namespace

float PlayerOptionRows::Build(td::SceneObject* body, float top) {
    td::UiImage* rule = UiBuild::NewImage(body, "OptionsRule", kLine, {780, 4});
    rule->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, top}, {780, 4});
    rule->SetRaycastTarget(false);
    auto* rows = body->AddComponent<PlayerOptionRows>();

    float y = top - 70;
    RowLabel(body, "LanguageLabel", "settings.language", y);
    rows->languageButton = UiBuild::NewButton(body, "LanguageButton", "", {330, 96}, Color::Hex(0x5B4BD6));
    rows->languageButton->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {215, y}, {330, 96});
    if (auto* img = rows->languageButton->Object().GetComponent<td::UiImage>()) img->SetCornerRadius(48);
    rows->languageName = UiBuild::NewText(&rows->languageButton->Object(), "Name", "", 38, FontFace::Title,
                                          Color::White(), {290, 80});
    rows->languageName->SetWrap(false);
    rows->languageName->SetRaycastTarget(false);
    rows->languageButton->onClick.Add([rows] { rows->NextLanguage(); });

    y -= kRow;
    RowLabel(body, "ReduceFlashingLabel", "settings.reduce_flashing", y);
    rows->reduceFlashing = MakeSwitch(body, "ReduceFlashingSwitch", y);
    rows->reduceFlashing.button->onClick.Add([rows] { rows->ToggleReduceFlashing(); });

    y -= kRow;
    RowLabel(body, "ScreenShakeLabel", "settings.screen_shake", y);
    rows->screenShake = MakeSwitch(body, "ScreenShakeSwitch", y);
    rows->screenShake.button->onClick.Add([rows] { rows->ToggleScreenShake(); });

    rows->Refresh();
    return top - y + kRow / 2;
}

void PlayerOptionRows::OnEnable() {
    Refresh();
}

void PlayerOptionRows::Show(Switch& s, bool on) {
    if (s.track) s.track->SetColor(on ? kOn : kOff);
    if (s.knob) s.knob->SetAnchoredPosition({on ? 44.0f : -44.0f, 0});
}

void PlayerOptionRows::Refresh() {
    if (languageName)
        for (const td::Language::Info& l : td::Language::Available())
            if (l.code == td::Language::Code()) languageName->SetTextId("languages." + l.code);
    Show(reduceFlashing, PlayerSettings::ReduceFlashing());
    Show(screenShake, PlayerSettings::ScreenShake());
}

void PlayerOptionRows::NextLanguage() {
    const auto& all = td::Language::Available();
    if (all.empty()) return;
    std::size_t i = 0;
    while (i < all.size() && all[i].code != td::Language::Code())
        ++i;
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
