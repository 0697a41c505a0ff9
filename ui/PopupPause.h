#pragma once
// The pause overlay of a run (Escape or the phone's back button): resume, the
// sound switch and quit. The run stands still behind it and the music drops
// low. BackKeyHandler opens it in a run and otherwise backs out of the topmost
// open popup.
#include "framework/VexBehaviour.h"
#include "ui/PopupBase.h"

namespace td {
class SceneObject;
class UiButton;
class UiText;
} // namespace td

class PopupPause : public CorvidGames::Popup::PopupBase {
public:
    td::UiButton* resumeButton = nullptr;
    td::UiButton* soundButton = nullptr;
    td::UiButton* quitButton = nullptr;
    td::UiText* soundLabel = nullptr;

    // Builds the overlay, inactive, under `parent` (the popup layer).
    static PopupPause* Build(td::SceneObject* parent);
    // The open overlay, or null.
    static PopupPause* Current() { return s_open; }
    // Shows it (time stops) when a run is going and it is not open yet; false otherwise.
    static bool OpenInRun();

    void Resume();
    void ToggleSound();
    void Quit();
    void Close(float delay) override;
    void Back() override;
    std::string ScreenName() const override { return "pause"; }

protected:
    void OnDestroy() override;

private:
    void ShowSoundState();
    static inline PopupPause* s_open = nullptr;
    float timeScaleBefore_ = 1;
};

// The on-screen pause button at the top right: shown while a run is going and nothing is
// open over it; a tap opens the pause overlay, as the back key does.
class RunPauseButton : public CorvidGames::VexBehaviour {
public:
    td::UiButton* button = nullptr;
    static constexpr float kFadeTime = 0.2f;
    void Start() override;
    void Update() override;

private:
    bool shown_ = false;
};

// Escape and the back button: close the topmost popup, or pause the run.
class BackKeyHandler : public CorvidGames::VexBehaviour {
public:
    void Update() override;
};
