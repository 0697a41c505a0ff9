/*
 * Pauses a run behind an overlay and decides what the back key does. OpenInRun stores the time
 * scale, stops time, notes the pause on the tape and pauses the music; Close or OnDestroy undoes
 * this, with s_open marking the overlay that still owes the undo. RunPauseButton checks the run
 * state each frame to show or hide its button, and BackKeyHandler passes the key to the topmost
 * popup or else tries to open the overlay.
 */
#include "ui/PopupPause.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UiBuild.h"
#include "game/GameManager.h"
#include "game/RunTape.h"
#include "platform/SponsoredScreen.h"
#include "progress/CarUserDataManager.h"
#include "ui/MusicPlayer.h"
#include "ui/PopupManager.h"
#include "ui/SoundManager.h"
#include "ui/economy/EconomyLook.h"

using namespace td;
using namespace CorvidGames::EconomyLook;
using CorvidGames::Popup::PopupBase;
using CorvidGames::Popup::PopupManager;

namespace {
bool RunGoing() {
    GameManager* gm = GameManager::Instance();
    return gm && gm->IsStarted() && !gm->IsFinished();
}
} // namespace

PopupPause* PopupPause::Build(SceneObject* parent) {
    UiRect* root = UiBuild::NewRect(parent, "PopupPause", {760, 900});
    SceneObject* o = &root->Object();
    auto* popup = o->AddComponent<PopupPause>();
    Panel(o, "Panel");
    UiImage* header = Header(o, kViolet, 220);
    UiText* title = UiBuild::NewText(&header->Object(), "Title", "pause.title", 88, FontFace::Heavy);
    title->GetRect()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {700, 120});
    struct Row {
        const char* name;
        const char* label;
        Color fill;
        float y;
    };
    // The order matters, as the buttons are picked out by index below. Centres lie 180 apart and
    // buttons are 130 high, which leaves gaps of 50.
    const Row rows[3] = {{"Resume", "pause.resume", kGreen, 90},
                         {"Sound", "pause.sound_on", kViolet, -90},
                         {"Quit", "pause.quit", Color::Hex(0xE5484D), -270}};
    UiButton* buttons[3] = {};
    for (int i = 0; i < 3; ++i) {
        buttons[i] =
            UiBuild::NewButton(o, rows[i].name, rows[i].label, {520, 130}, rows[i].fill, Color::White(), 54);
        buttons[i]->GetRect()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, rows[i].y}, {520, 130});
    }
    popup->resumeButton = buttons[0];
    popup->soundButton = buttons[1];
    popup->quitButton = buttons[2];
    popup->soundLabel = UiBuild::LabelOf(buttons[1]);
    popup->resumeButton->onClick.Add([popup] { popup->Resume(); });
    popup->soundButton->onClick.Add([popup] { popup->ToggleSound(); });
    popup->quitButton->onClick.Add([popup] { popup->Quit(); });
    popup->ShowSoundState();
    o->SetActive(false);
    return popup;
}

bool PopupPause::OpenInRun() {
    // A second overlay would store the stopped scale of 0 as the one to restore, and the run would
    // stay frozen.
    if (s_open || !RunGoing()) return false;
    PopupManager* pm = PopupManager::Instance();
    if (!pm || !pm->parent) return false;
    PopupPause* p = Build(pm->parent);
    s_open = p;
    p->timeScaleBefore_ = Time::timeScale();
    Time::SetTimeScale(0);
    RunTape::Shared().NotePause(true);
    MusicPlayer::SetPaused(true);
    SoundManager::StopTireScreech(0.1f);
    p->ShowSoundState();
    // No delay here: Opening waits in game time, which has just been stopped, so the wait would
    // not end.
    pm->Show(p, 0);
    return true;
}

namespace {
// Off when the player switched it off, or when the run started silent (--mute).
bool SoundIsOff() {
    CarUserDataManager* user = CarUserDataManager::Instance();
    return (user ? user->IsSoundDisabled() : AudioListener::Volume() == 0.0f) || AudioListener::Silenced();
}
} // namespace

void PopupPause::ShowSoundState() {
    if (soundLabel) soundLabel->SetTextId(SoundIsOff() ? "pause.sound_off" : "pause.sound_on");
}

void PopupPause::ToggleSound() {
    CarUserDataManager* user = CarUserDataManager::Instance();
    // `off` is the state to switch to. SoundIsOff stays true as long as the listener is silenced,
    // so switching on has to end that silence as well as raise the volume.
    const bool off = !SoundIsOff();
    if (!off) AudioListener::EndSilence();
    if (user) user->SetIsSoundDisabled(off);
    AudioListener::SetVolume(off ? 0.0f : 1.0f);
    SoundManager::PlaySound(AudioTypes::Switch);
    ShowSoundState();
}

void PopupPause::Back() {
    Resume();
}

void PopupPause::Resume() {
    // Time stays stopped during the shrink; the tween runs in real time and its end calls the
    // Close override, which starts the run again.
    if (!IsClosing()) CloseAnimated();
}

void PopupPause::Quit() {
    if (IsClosing()) return;
    // Closing first puts back the time scale, tape and music before the restart begins.
    Close(0);
    // Leaving the run goes back to the menu over a fresh track.
    if (GameManager* gm = GameManager::Instance()) gm->RestartGame();
}

void PopupPause::Close(float delay) {
    // Clearing s_open makes the undo happen once: a later OnDestroy finds it null. It comes before
    // the base call because a delayed close waits in game time, which must be running by then.
    if (s_open == this) {
        s_open = nullptr;
        Time::SetTimeScale(timeScaleBefore_);
        RunTape::Shared().NotePause(false);
        MusicPlayer::SetPaused(false);
    }
    PopupBase::Close(delay);
}

// Covers an overlay destroyed without Close, which would otherwise leave time stopped.
void PopupPause::OnDestroy() {
    if (s_open == this) {
        s_open = nullptr;
        Time::SetTimeScale(timeScaleBefore_);
        RunTape::Shared().NotePause(false);
        MusicPlayer::SetPaused(false);
    }
}

void RunPauseButton::Start() {
    if (!button) return;
    button->onClick.Add([] { PopupPause::OpenInRun(); });
    button->Object().SetLocalScale({0, 0, 1});
    button->SetInteractable(false);
}

void RunPauseButton::Update() {
    if (!button) return;
    GameManager* gm = GameManager::Instance();
    // AnyOpen ignores popups that are closing, so the Current test is what keeps the button hidden
    // until the overlay has finished shrinking.
    const bool show =
        RunGoing() && !PopupPause::Current() && !(gm && gm->IsResuming()) && !PopupManager::AnyOpen();
    // Acts on changes only; otherwise the tween would be restarted each frame and not get
    // anywhere.
    if (show == shown_) return;
    shown_ = show;
    button->SetInteractable(show);
    td::SceneObject* o = &button->Object();
    Tween::StopAll(o);
    Tween::Scale(o, show ? Vec3{1, 1, 1} : Vec3{0, 0, 1}, kFadeTime)
        .SetEase(show ? Ease::OutBack : Ease::InBack)
        .SetIgnoreTimeScale();
}

void BackKeyHandler::Update() {
    auto* input = Engine::Current().GetSystem<InputSystem>();
    if (!input || !(input->GetKeyDown(Key::Escape) || input->GetKeyDown(Key::Back))) return;
    if (auto* ad = Engine::Current().FindObjectOfType<AdNetwork::SponsoredScreen>(); ad && ad->Showing())
        return;
    // Whichever layer shows it (shop, forms, leaderboard or the game's own), the popup on top goes.
    if (PopupBase* top = PopupManager::Topmost()) {
        top->Back();
        // The key is spent even if the popup's Back chose to stay, so the pause overlay does not
        // open over it.
        return;
    }
    PopupPause::OpenInRun();
}
