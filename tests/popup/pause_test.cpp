/*
 * Runs the pause popup with input, audio and preferences in place, so a test can press Escape or
 * flip the sound switch and see the effect on the game. The fixture makes the game manager, the
 * user data and the back key handler once, and the tests then read the outcome from the current
 * pause popup, the time scale, the music player and the stored sound setting. Some of this state
 * is process-wide, so the destructor puts it back for the next test.
 */
#include "PopupFixture.h"
#include "common/GameSettings.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameManager.h"
#include "progress/CarUserDataManager.h"
#include "ui/MusicPlayer.h"
#include "ui/PopupPause.h"

namespace {

class PauseTest : public PopupFixture {
protected:
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    td::InputSystem input;
    td::AudioSystem audio{std::make_unique<td::NullAudioDevice>(8)};
    GameSettings settings;
    GameManager* gm = nullptr;
    CarUserDataManager* user = nullptr;

    PauseTest() {
        // Made current before CarUserDataManager is created, so that component starts over this
        // test's in-memory store.
        td::Prefs::SetCurrent(prefs.get());
        engine.AddSystem(&input);
        engine.AddSystem(&audio);
        gm = engine.CreateObject("GameManager")->AddComponent<GameManager>();
        gm->Settings = &settings;
        user = engine.CreateObject("user")->AddComponent<CarUserDataManager>();
        engine.CreateObject("BackKey")->AddComponent<BackKeyHandler>();
        engine.Tick(1.0f / 60);
    }
    ~PauseTest() override {
        // audio belongs to this derived class and dies before the base class's engine, which must
        // let go of it first.
        engine.RemoveSystem(&audio);
        // A test may end with the pause popup still open, and a scale left at 0 would freeze the
        // next test.
        td::Time::SetTimeScale(1);
        td::Prefs::SetCurrent(nullptr);
    }
    void Escape() {
        input.InjectKey(td::Key::Escape, true);
        // The key is held down for one whole tick before its release. The 0.4 s that follow are 24
        // ticks, enough for the popup to finish opening or closing.
        engine.Tick(1.0f / 60);
        input.InjectKey(td::Key::Escape, false);
        Seconds(0.4f);
    }
};

TEST_F(PauseTest, EscapeInARunPausesAndEscapeAgainResumes) {
    Escape();
    EXPECT_EQ(PopupPause::Current(), nullptr) << "no pause before the run starts";
    gm->StartGame();
    Escape();
    ASSERT_NE(PopupPause::Current(), nullptr);
    EXPECT_TRUE(pm->IsOpen(PopupPause::Current()));
    EXPECT_EQ(td::Time::timeScale(), 0.0f) << "the run stands still";
    EXPECT_TRUE(MusicPlayer::IsPaused());
    EXPECT_FLOAT_EQ(PopupPause::Current()->Object().LocalScale().x, 1.0f) << "opened in real time";
    Escape();
    EXPECT_EQ(PopupPause::Current(), nullptr);
    EXPECT_TRUE(pm->activePopups.empty());
    EXPECT_EQ(td::Time::timeScale(), 1.0f);
    EXPECT_FALSE(MusicPlayer::IsPaused());
}

TEST_F(PauseTest, ARunStartedSilentShowsSoundOffAndTheSwitchTurnsItOn) {
    // Mutes the audio system directly and leaves the user's setting alone, so the label has to
    // follow the real mute state.
    audio.SetMuted(true); // --mute
    gm->StartGame();
    ASSERT_TRUE(PopupPause::OpenInRun());
    PopupPause* pause = PopupPause::Current();
    ASSERT_NE(pause->soundLabel, nullptr);
    EXPECT_EQ(pause->soundLabel->Text(), "SOUND: OFF");
    pause->ToggleSound();
    EXPECT_EQ(pause->soundLabel->Text(), "SOUND: ON");
    EXPECT_FALSE(audio.IsMuted());
    EXPECT_FALSE(user->IsSoundDisabled());
}

TEST_F(PauseTest, SoundSwitchIsStoredAndEscapeBacksOutOfOtherPopupsFirst) {
    gm->StartGame();
    ASSERT_TRUE(PopupPause::OpenInRun());
    PopupPause* pause = PopupPause::Current();
    pause->ToggleSound();
    EXPECT_TRUE(user->IsSoundDisabled());
    // The fallback of 1 makes a key that was never written fail the check.
    EXPECT_EQ(prefs->GetInt(CarUserDataManager::SoundSettingKey, 1), 0);
    pause->ToggleSound();
    EXPECT_FALSE(user->IsSoundDisabled());

    CorvidGames::Popup::PopupBase* other = NewPopup("Other");
    pm->Show(other, 0);
    Escape();
    EXPECT_FALSE(pm->IsOpen(other)) << "the topmost popup closes first";
    EXPECT_EQ(PopupPause::Current(), pause);
    Escape();
    EXPECT_EQ(PopupPause::Current(), nullptr);
}

} // namespace
