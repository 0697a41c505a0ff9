/*
 * Builds the settings and feedback forms in code and handles their taps. A static Build lays out a
 * shared card, adds the frame component, wires its buttons and returns it hidden; Start later
 * fills in the saved state. The settings switches write to the preferences, the sound manager or
 * the user data and then redraw themselves. The feedback form follows its input field to enable
 * sending, and on submit stores the message, passes it to the online inbox and pays a reward once.
 * That reward's flag and coins are saved together before any effect is shown.
 */
#include "ui/menu/MenuForms.h"
#include "engine/audio/AudioListener.h"
#include "engine/content/Language.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/prefs/FileTime.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiInputField.h"
#include "game/GameManager.h"
#include "game/RunTape.h"
#include "platform/Analytics.h"
#include "platform/MainThreadDispatcher.h"
#include "platform/OnlineClient.h"
#include "progress/ActionSave.h"
#include "progress/CarUserDataManager.h"
#include "progress/Currency.h"
#include "progress/VexUserDataManager.h"
#include "services/GameLinks.h"
#include "services/Toast.h"
#include "ui/ButtonPressSoundHandler.h"
#include "ui/PopupPanel.h"
#include "ui/SoundManager.h"
#include "ui/menu/PlayerOptionRows.h"
#include <cstdio>
#include <fstream>

namespace CorvidGames {

using HalyardSDK::Analytics;
using td::Color;
using td::FontFace;
using td::HAlign;
using td::UiBuild;
using td::VAlign;

namespace {

constexpr Color kInk = Color::Hex(0xFFFFFF);
constexpr Color kMuted = Color::Hex(0x9AA3C0);
constexpr Color kLine = Color::Hex(0x343A5C);
constexpr Color kOn = Color::Hex(0x36B1FF);
constexpr Color kOff = Color::Hex(0x4B5270);
constexpr Color kWell = Color::Hex(0x141728);
// The form's palette, for its own switches and the player's option rows alike.
constexpr PlayerOptionRows::Look kLook{kInk, kMuted, kLine, kOn, kOff, Color::Hex(0x5B4BD6)};

// What a Build function needs from the finished card: the root carries the frame component, the
// body takes the controls, and the caller connects the close button.
struct Shell {
    td::UiRect* root = nullptr;
    td::SceneObject* body = nullptr;
    td::UiButton* close = nullptr;
};

// A rounded card with a violet header, its title and a close button.
Shell FormShell(td::SceneObject* parent, const char* name, const char* title, td::Vec2 size) {
    Shell s;
    s.root = UiBuild::NewRect(parent, name, size);
    td::SceneObject* o = &s.root->Object();
    s.close = Popup::BuildPopupPanel(o, title).close;
    td::UiRect* body = UiBuild::NewStretched(o, "Body", 0, 0, 0, 180);
    s.body = &body->Object();
    return s;
}

td::UiText* Line(td::SceneObject* parent, const char* name, std::string_view text, float size, FontFace face,
                 Color c, td::Vec2 at, td::Vec2 box, HAlign h = HAlign::Left) {
    td::UiText* t = UiBuild::NewText(parent, name, text, size, face, c, box);
    // Hangs from the middle of the parent's top edge, so y runs downwards as negative numbers: -50
    // is near the top, -930 far below.
    t->GetRect()->Place({0.5f, 1}, {0.5f, 1}, at, box);
    t->SetAlignment(h, VAlign::Middle);
    // Labels take no touches, so they cannot cover a control beneath them.
    t->SetRaycastTarget(false);
    return t;
}

} // namespace

// ---------------------------------------------------------------- settings

SettingFrame::Switch SettingFrame::BuildSwitch(td::SceneObject* b, const char* name, const char* label,
                                               float y) {
    return PlayerOptionRows::BuildSwitch(b, name, label, y, kLook);
}

// Draws a state that has already been decided and stores nothing. Missing parts are skipped.
void SettingFrame::ShowSwitch(const Switch& w, bool on) {
    if (w.track) w.track->SetColor(on ? kOn : kOff);
    if (w.state) w.state->SetTextId(on ? "settings.on" : "settings.off");
    if (!w.knob) return;
    // Quick taps would otherwise leave two slides pulling the knob in opposite directions.
    td::Tween::StopAll(&w.knob->Object());
    // Starts from the knob's present place and ends at 48 or -48. It ignores the time scale, so it
    // also moves while the game's time is stopped. The callback copies the knob pointer because
    // the Switch itself may be a temporary, as in SetIsMusicOn.
    td::Tween::Value(&w.knob->Object(), w.knob->AnchoredPosition().x, on ? 48.0f : -48.0f, 0.15f)
        .SetIgnoreTimeScale()
        .SetOnUpdate([knob = w.knob](float x) {
            knob->SetAnchoredPosition({x, 0});
        });
}

// The caller gets the form inactive and has to show it. The rows are placed by fixed offsets, the
// four switches 150 apart from -50 to -500, so a new row means moving what lies below it.
SettingFrame* SettingFrame::Build(td::SceneObject* parent) {
    Shell s = FormShell(parent, "SettingFrame", "settings.title", {900, 1640});
    auto* frame = s.root->Object().AddComponent<SettingFrame>();
    s.close->onClick.Add([frame] { frame->CloseButtonPressed(); });
    frame->backButton = s.close;
    td::SceneObject* b = s.body;

    // All sound, then the music and the effects on their own.
    const Switch sound = BuildSwitch(b, "Sound", "settings.sound", -50);
    // The parts of this switch are kept in separate members; SetIsMusicOn puts them together again
    // for drawing.
    frame->soundButton = sound.button;
    frame->soundKnob = sound.knob;
    frame->soundTrack = sound.track;
    frame->soundState = sound.state;
    frame->soundButton->onClick.Add([frame] { frame->OnMusicButtonTap(); });
    frame->music = BuildSwitch(b, "Music", "settings.music", -200);
    frame->music.button->onClick.Add([frame] { frame->OnMusicSwitchTap(); });
    frame->effects = BuildSwitch(b, "Effects", "settings.effects", -350);
    frame->effects.button->onClick.Add([frame] { frame->OnEffectsSwitchTap(); });
    // The best run's ghost, driving along in the next runs.
    frame->ghost = BuildSwitch(b, "Ghost", "settings.ghost", -500);
    frame->ghost.button->onClick.Add([frame] { frame->OnGhostSwitchTap(); });

    td::UiImage* rule = UiBuild::NewImage(b, "Rule", kLine, {780, 4});
    rule->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, -650}, {780, 4});
    rule->SetRaycastTarget(false);

    Line(b, "RateLabel", "settings.enjoying", 44, FontFace::BodyBold, kInk, {0, -710}, {780, 70},
         HAlign::Center);
    td::UiButton* rate = UiBuild::NewButton(b, "Rate", "settings.rate", {640, 130}, Color::Hex(0xFFB627),
                                            Color::Hex(0x3A2E00), 48);
    rate->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, -780}, {640, 130});
    if (auto* img = rate->Object().GetComponent<td::UiImage>())
        img->SetShadow(Color{0, 0, 0, 0.2f}, {0, -8}, 12);
    rate->onClick.Add([frame] { frame->OnRateUs(); });
    Line(b, "RateNote", "settings.rate_note", 32, FontFace::Body, kMuted, {0, -930}, {780, 50},
         HAlign::Center);
    // The option rows start below the rate note, which begins at -930 and is 50 high.
    PlayerOptionRows::Build(b, -1010, kLook);

    // Comes after the controls and option rows are built, so their buttons are there to be given
    // the press sound.
    ButtonPressSoundHandler::AddToButtons(&s.root->Object());
    s.root->Object().SetActive(false);
    return frame;
}

void SettingFrame::Start() {
    CarUserDataManager* user = CarUserDataManager::Instance();
    // A run started silent (--mute) shows the sound as off until the player turns it on.
    SetIsMusicOn(!(user && user->IsSoundDisabled()) && !td::AudioListener::Silenced());
    // The music and effects switches show their own settings, even while the switch above has all
    // sound off.
    ShowSwitch(music, SoundManager::IsMusicOn());
    ShowSwitch(effects, SoundManager::AreEffectsOn());
    ShowSwitch(ghost, IsGhostOn());
}

bool SettingFrame::IsGhostOn() const {
    // A player who has never touched the switch has no stored value, which reads as off.
    return td::Prefs::Current().GetInt(RunTape::kGhostSettingKey, 0) == 1;
}

void SettingFrame::OnGhostSwitchTap() {
    // The new state is worked out once, then stored, reported and drawn from the same value.
    const bool on = !IsGhostOn();
    td::Prefs::Current().SetInt(RunTape::kGhostSettingKey, on ? 1 : 0);
    Analytics::DesignEvent("setting_ghost_click", on ? 1.0f : 0.0f);
    ShowSwitch(ghost, on);
}

void SettingFrame::OnMusicSwitchTap() {
    const bool on = !SoundManager::IsMusicOn();
    SoundManager::SetMusicOn(on);
    ShowSwitch(music, on);
}

void SettingFrame::OnEffectsSwitchTap() {
    const bool on = !SoundManager::AreEffectsOn();
    SoundManager::SetEffectsOn(on);
    ShowSwitch(effects, on);
}

void SettingFrame::SetIsMusicOn(bool on) {
    // Despite the name, this is the state of the switch for all sound; the music switch has its
    // own state in SoundManager.
    isMusicOn_ = on;
    ShowSwitch({.button = soundButton, .track = soundTrack, .knob = soundKnob, .state = soundState}, on);
}

void SettingFrame::OnMusicButtonTap() {
    CarUserDataManager* user = CarUserDataManager::Instance();
    // True when sound can be heard now, so this tap turns it off. Saved sound on but a silent
    // start gives false: the tap then ends the silence, saves sound as enabled and sets the volume
    // to 1.
    const bool off = !(user && user->IsSoundDisabled()) && !td::AudioListener::Silenced();
    // Without this the silence would still be in force, and the next tap would read the sound as
    // off again.
    if (!off) td::AudioListener::EndSilence();
    if (user) user->SetIsSoundDisabled(off);
    // The value tells that sound was turned off: 1 for off, 0 for on, the reverse of the ghost
    // switch's event.
    Analytics::DesignEvent("setting_sound_click", off ? 1.0f : 0.0f);
    td::AudioListener::SetVolume(off ? 0.0f : 1.0f);
    SetIsMusicOn(!off);
}

void SettingFrame::OnRateUs() {
    Analytics::DesignEvent("setting_rate_click");
    if (!GameLinks::OpenStorePage()) Toast::Instance().ShowToast("toast.store_failed");
}

void SettingFrame::CloseButtonPressed() {
    // The form closes first; the restart follows only if the language was changed in the option
    // rows.
    Close(0);
    // A new language: the menu and its screens are built again, so every text speaks it.
    if (auto* rows = Object().GetComponentInChildren<PlayerOptionRows>(); rows && rows->LanguageChanged())
        if (GameManager* gm = GameManager::Instance()) gm->RestartGame();
}

// ---------------------------------------------------------------- feedback

bool FeedbackFrame::IsCoinAcquired() {
    return td::Prefs::Current().GetInt(KRY_COINACQUIRED, 0) == 1;
}

void FeedbackFrame::SetIsCoinAcquired(bool value) {
    // Writes only on a change, so repeating the stored value does not touch the preferences.
    if (value != IsCoinAcquired()) td::Prefs::Current().SetInt(KRY_COINACQUIRED, value ? 1 : 0);
}

// Like the settings form, it is returned hidden. The file is where submitted messages are
// appended; with an empty path nothing is written and the player sees the failure toast.
FeedbackFrame* FeedbackFrame::Build(td::SceneObject* parent, std::string file) {
    Shell s = FormShell(parent, "FeedbackFrame", "feedback.title", {940, 1040});
    auto* frame = s.root->Object().AddComponent<FeedbackFrame>();
    frame->feedbackFile = std::move(file);
    frame->formRect_ = s.root;
    s.close->onClick.Add([frame] { frame->CloseButtonPressed(); });
    frame->backButton = s.close;
    td::SceneObject* b = s.body;

    Line(b, "Ask", "feedback.ask", 44, FontFace::BodyBold, kInk, {0, -50}, {820, 70});

    // The message box: the input over a dark rounded well, the placeholder inside it.
    td::UiImage* box = UiBuild::NewImage(b, "MessageBox", kWell, {}, 28);
    box->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, -130}, {820, 310});
    box->SetShadow(Color{0, 0, 0, 0.12f}, {0, -4}, 10);
    auto* input = box->Object().AddComponent<VexInputField>();
    // The field enforces the same limit that Changed_Value compares the text with.
    input->SetCharacterLimit(kLongMessage);
    td::UiText* typed = UiBuild::NewText(&box->Object(), "Text", "", 40, FontFace::Body, kInk);
    typed->GetRect()->Stretch(30, 24, 30, 24);
    typed->SetAlignment(HAlign::Left, VAlign::Top);
    typed->SetRaycastTarget(false);
    td::UiText* hint = UiBuild::NewText(&box->Object(), "Placeholder", "feedback.placeholder", 40,
                                        FontFace::Body, Color::Hex(0x6B7394));
    // The same insets and alignment as the typed text, so the hint stands where the first letter
    // will appear.
    hint->GetRect()->Stretch(30, 24, 30, 24);
    hint->SetAlignment(HAlign::Left, VAlign::Top);
    hint->SetRaycastTarget(false);
    input->SetTextComponent(typed);
    input->SetPlaceholder(hint);
    frame->inputField = input;
    frame->placeImage = hint;

    // The note depends on whether an online client exists when the form is built; it is not chosen
    // again later.
    Line(b, "Where", HalyardSDK::OnlineInbox::Client() ? "feedback.where_online" : "feedback.where", 30,
         FontFace::Body, kMuted, {0, -460}, {820, 100});

    // The reward tag, until the reward has been earned.
    td::UiImage* tag = UiBuild::NewImage(b, "CoinTag", Color::Hex(0x3A3218), {}, 36);
    tag->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, -580}, {560, 84});
    tag->SetRaycastTarget(false);
    td::UiImage* coin = UiBuild::NewImage(&tag->Object(), "Coin", Color::White(), {64, 64});
    coin->SetSprite(td::SpriteFactory::Instance().Get("coin"));
    coin->SetPreserveAspect(true);
    coin->SetRaycastTarget(false);
    coin->GetRect()->Place({0, 0.5f}, {0.5f, 0.5f}, {52, 0}, {64, 64});
    td::UiText* reward = UiBuild::NewText(&tag->Object(), "Reward", "feedback.reward", 34, FontFace::BodyBold,
                                          Color::Hex(0xFFD43B));
    reward->GetRect()->Stretch(96, 0, 18, 0);
    reward->SetAlignment(HAlign::Left, VAlign::Middle);
    reward->SetWrap(false);
    reward->SetMinFontSize(20);
    reward->SetRaycastTarget(false);
    frame->objCoinTag = &tag->Object();

    frame->btnSubmit =
        UiBuild::NewButton(b, "Submit", "feedback.send", {520, 130}, Color::White(), frame->cDisable, 54);
    frame->btnSubmit->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, -690}, {520, 130});
    if (auto* img = frame->btnSubmit->Object().GetComponent<td::UiImage>()) {
        // Starts in the dull colour and not clickable, to match an empty box. Changed_Value
        // enables it once there is something to send.
        img->SetColor(kLine);
        img->SetShadow(Color{0, 0, 0, 0.15f}, {0, -6}, 10);
    }
    frame->txtSubmit = UiBuild::LabelOf(frame->btnSubmit);
    frame->btnSubmit->SetInteractable(false);
    frame->btnSubmit->onClick.Add([frame] { frame->SubmitButtonPressed(); });

    ButtonPressSoundHandler::AddToButtons(&s.root->Object());
    s.root->Object().SetActive(false);
    return frame;
}

// Called for a character about to be added; returning 0 refuses it. 0x00E9 passes unchanged,
// 0x1F600 is dropped.
char32_t FeedbackFrame::_OnValidateInput(std::string_view, int, char32_t addedChar) {
    // Surrogate halves and anything outside the basic plane (emoji) never reach the text.
    if ((addedChar >= 0xD800 && addedChar <= 0xDFFF) || addedChar > 0xFFFF) return 0;
    return addedChar;
}

void FeedbackFrame::Start() {
    // The tag promises the reward, so it goes once the reward has been earned.
    if (IsCoinAcquired() && objCoinTag) objCoinTag->SetActive(false);
    if (!inputField) return;
    inputField->SetValidator(&FeedbackFrame::_OnValidateInput);
    inputField->onValueChanged.Add([this](std::string_view) { Changed_Value(); });
    // Leaving the field lowers the form again, undoing what Update did when the field gained
    // focus.
    inputField->onEndEdit.Add([this](std::string_view) { ResetInputFieldPosition(); });
    if (txtSubmit) txtSubmit->SetColor(cDisable);
}

void FeedbackFrame::Changed_Value() {
    const std::string& text = inputField ? inputField->Text() : std::string();
    // Text made only of blanks counts as empty: two spaces and a newline find nothing, while " a"
    // finds index 1 and can be sent.
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    const bool empty = first == std::string::npos;
    isLongMessage = VexInputField::CharCount(text) > kLongMessage;
    // The hint, the button and its colour change only when the text turns from empty to filled or
    // back, not on every keystroke.
    if (empty == isInputFieldEmpty) return;
    isInputFieldEmpty = empty;
    if (placeImage) placeImage->Object().SetActive(empty);
    if (btnSubmit) btnSubmit->SetInteractable(!empty);
    if (txtSubmit) txtSubmit->SetColor(empty ? cDisable : cEnable);
}

void FeedbackFrame::Update() {
    if (!inputField || !formRect_) return;
    // Acts on the moment focus arrives. Without the flag the form would climb further in every
    // frame the field stays focused.
    if (inputField->IsFocused() && !isInputFieldFocused) {
        isInputFieldFocused = true;
        inputScreenPos_ = inputField->Object().Position().xy();
        targetDifference = 1000;
        const float up = kRaiseFactor * static_cast<float>(targetDifference);
        // Both edges move by the same amount, so the form rises without changing its height.
        formRect_->SetOffsetMin(formRect_->OffsetMin() + td::Vec2{0, up});
        formRect_->SetOffsetMax(formRect_->OffsetMax() + td::Vec2{0, up});
    }
}

void FeedbackFrame::ResetInputFieldPosition() {
    // A difference of 0 means the form is not raised. The distance is worked out from the same
    // factor and difference as in Update, so the form returns exactly to its old place.
    if (formRect_ && targetDifference != 0) {
        const float down = kRaiseFactor * static_cast<float>(targetDifference);
        formRect_->SetOffsetMin(formRect_->OffsetMin() - td::Vec2{0, down});
        formRect_->SetOffsetMax(formRect_->OffsetMax() - td::Vec2{0, down});
    }
    isInputFieldFocused = false;
    // Reset so that a second call does not push the form below its resting place.
    targetDifference = 0;
}

// Makes one JSON object without raw line breaks, so a message of several lines still takes one
// line in the file. A message of a, newline, b is stored as a\nb with the backslash written out.
std::string FeedbackFrame::FeedbackLine(std::string_view message, long long unixMillis) {
    std::string out = "{\"time_ms\": " + std::to_string(unixMillis) + ", \"message\": \"";
    // Unsigned matters: where char is signed, the bytes of UTF-8 letters would be negative, fall
    // below 0x20 and be escaped as control characters. This way they are copied unchanged.
    for (unsigned char c : message) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += "\"}";
    return out;
}

bool FeedbackFrame::AppendFeedback(const std::string& path, std::string_view message) {
    if (path.empty()) return false;
    // Moves the file time to the Unix epoch, then divides by the ticks in one millisecond.
    const long long ms = static_cast<long long>((td::FileTimeNow() - td::kFileTimeUnixEpoch) /
                                                (td::kFileTimeTicksPerSecond / 1000));
    // Append mode keeps earlier messages; binary keeps the newline a single byte on every
    // platform.
    std::ofstream f(path, std::ios::app | std::ios::binary);
    if (f) f << FeedbackLine(message, ms) << '\n';
    // Buffered output can fail as late as the flush, so the stream is tested after it. A file that
    // did not open fails the same test, and both cases are logged and answered with false.
    f.flush();
    if (!f) {
        td::Log::Error("Feedback: could not write to " + path);
        return false;
    }
    return true;
}

void FeedbackFrame::SubmitButtonPressed() {
    // The button is disabled for an empty box, but this handler checks for itself as well.
    if (isInputFieldEmpty || !inputField) return;
    // Read before the transaction below sets the flag, so the event and the reward both use the
    // state at the time of the tap.
    const bool earned = IsCoinAcquired();
    Analytics::DesignEvent("advice_click_action", 1);
    Analytics::DesignEvent("advice_click_result", earned ? 1.0f : 0.0f);
    // The message stays on the device; the analytics hear that one was written, never its words.
    if (!AppendFeedback(feedbackFile, inputField->Text()))
        Toast::Instance().ShowToast("toast.message_failed");
    // With a game server, the message also goes to its feedback inbox (through the outbox).
    HalyardSDK::OnlineInbox::Feedback(inputField->Text());
    GameManager* gm = GameManager::Instance();
    // The reward needs the coin counter of the scene; without one it stays to be earned.
    if (!earned && gm && gm->CurrencyPanel) {
        // The flag and the coins are one transaction: given means paid, through any kill.
        Economy::Currency* counter = gm->CurrencyPanel;
        // The change to the flag and the balance sits in one action, and its result decides
        // whether anything is shown. If saving fails, no coins fly, no sound plays and no listener
        // is told.
        const bool saved = SaveAction([&] {
            SetIsCoinAcquired(true);
            if (auto* store = VexUserDataManager::Instance())
                store->SetCurrency(VexUserDataManager::BalanceAfterAdding(store->Currency(), kReward));
        });
        if (saved) {
            // The balance already holds the reward at this point, so the counter gets it as a
            // stored amount and must not add it a second time.
            counter->FlyStoredReward(&Object(), kReward, false);
            // The sound is queued for the main thread instead of being played inside this handler.
            MainThreadDispatcher::Shared().QueueOnMainThread(
                [](void*) { SoundManager::PlaySound(AudioTypes::CoinReward); });
            // Raised only when the reward was paid by this submit, not for later messages.
            OnCoinAcuiredUpdate.Invoke();
        }
    }
    // The form closes after any submit, with or without a reward.
    Close(0);
}

void FeedbackFrame::CloseButtonPressed() {
    // The same event as on submit, with 0 for leaving and 1 for sending.
    Analytics::DesignEvent("advice_click_action", 0);
    Close(0);
}

} // namespace CorvidGames
