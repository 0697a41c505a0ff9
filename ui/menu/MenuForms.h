#pragma once
// The two forms the menu opens: settings (the sound switch and the store page)
// and feedback (a message kept in the data folder, with a one-time coin reward).
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/ui/UiInputField.h"
#include "ui/PopupBase.h"
#include "ui/menu/PlayerOptionRows.h"
#include <string>
#include <string_view>

namespace td {
class SceneObject;
class UiButton;
class UiImage;
class UiInputField;
class UiRect;
class UiText;
} // namespace td

namespace CorvidGames::Economy {
class Currency;
}

namespace CorvidGames {

// The input of the feedback form. The engine's input already hides its placeholder while
// selected and shows it again when deselected.
using VexInputField = td::UiInputField;

class SettingFrame : public Popup::PopupBase {
public:
    std::string ScreenName() const override { return "settings"; }
    static SettingFrame* Build(td::SceneObject* parent);

    td::UiButton* soundButton = nullptr;
    td::UiRect* soundKnob = nullptr;
    td::UiImage* soundTrack = nullptr;
    td::UiText* soundState = nullptr;
    // The music's and the effects' own switches, under the master sound switch.
    using Switch = PlayerOptionRows::Switch;
    Switch music, effects;
    // "GHOST": whether the best run's ghost drives along (stored; the next run takes it up).
    Switch ghost;

    // The master switch (all sound).
    void OnMusicButtonTap();
    void OnMusicSwitchTap();
    void OnEffectsSwitchTap();
    void OnGhostSwitchTap();
    bool IsGhostOn() const;
    void OnRateUs();
    void CloseButtonPressed();
    // The switch's picture: knob right and lit when on.
    void SetIsMusicOn(bool on);
    bool IsMusicOn() const { return isMusicOn_; }

    void Start() override;

private:
    static Switch BuildSwitch(td::SceneObject* body, const char* name, const char* label, float y);
    static void ShowSwitch(const Switch& s, bool on);
    bool isMusicOn_ = true;
};

class FeedbackFrame : public Popup::PopupBase {
public:
    std::string ScreenName() const override { return "feedback"; }
    static constexpr const char* KRY_COINACQUIRED = "coin_acquired";
    static constexpr const char* kFileName = "feedback.jsonl";
    static constexpr int kReward = 100;
    static constexpr int kLongMessage = 400; // recognised; the input stops there
    static constexpr float kRaiseFactor = 0.15f;

    // `feedbackFile`: where submitted messages are appended, one JSON object a line.
    static FeedbackFrame* Build(td::SceneObject* parent, std::string feedbackFile);

    VexInputField* inputField = nullptr;
    td::UiText* placeImage = nullptr;
    td::SceneObject* objCoinTag = nullptr;
    td::UiButton* btnSubmit = nullptr;
    td::UiText* txtSubmit = nullptr;
    td::Color cDisable{110 / 255.0f, 110 / 255.0f, 110 / 255.0f, 1};
    td::Color cEnable{54 / 255.0f, 177 / 255.0f, 1, 1};
    bool isInputFieldEmpty = true;
    bool isInputFieldFocused = false;
    bool isLongMessage = false;
    int targetDifference = 0;
    td::Event<> OnCoinAcuiredUpdate;
    std::string feedbackFile;

    static bool IsCoinAcquired();
    static void SetIsCoinAcquired(bool value);

    void SubmitButtonPressed();
    void CloseButtonPressed();
    void ResetInputFieldPosition();
    static char32_t _OnValidateInput(std::string_view text, int charIndex, char32_t addedChar);
    void Changed_Value();

    // One line of the feedback file for a message (JSON, every control character escaped).
    static std::string FeedbackLine(std::string_view message, long long unixMillis);
    // Appends the line; false (logged) when the file cannot be written.
    static bool AppendFeedback(const std::string& path, std::string_view message);

    void Start() override;
    void Update() override;

private:
    td::UiRect* formRect_ = nullptr;
    td::Vec2 inputScreenPos_{};
};

} // namespace CorvidGames
