// The settings and feedback forms: the sound switch and its listener volume across a
// relaunch, the feedback filter, the blank message, the one-time reward and the file
// the messages go to.
#include "common/PlayerSettings.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/content/Language.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "game/RunTape.h"
#include "platform/Analytics.h"
#include "platform/Haptics.h"
#include "progress/CarUserDataManager.h"
#include "progress/Currency.h"
#include "ui/ButtonPressSoundHandler.h"
#include "ui/SoundManager.h"
#include "ui/StartMenu.h"
#include "ui/menu/MenuForms.h"
#include "ui/menu/PlayerOptionRows.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using CorvidGames::FeedbackFrame;
using CorvidGames::SettingFrame;
using HalyardSDK::Analytics;

namespace {

// The folder name joins the test's own tag and googletest's seed, which is 0 unless shuffling is
// on, so "sound" usually gives td-menu-sound-0 on every run. A folder left by an earlier run is
// therefore wiped before use, and two tests must not share a tag.
std::filesystem::path TempDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               (std::string("td-menu-") + name + "-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// One launch of the game as far as the forms care: a store, the user data, sound, a UI.
struct Launch {
    // Declared first so that it is destroyed last: members go in reverse order, and the engine,
    // the UI and the audio system are gone before the store they may have used.
    std::unique_ptr<td::Prefs> prefs;
    td::Engine engine;
    td::UiSystem ui{engine};
    td::AudioSystem audio{std::make_unique<td::NullAudioDevice>(8)};
    // Raw pointers to things made through the engine; nothing in this struct deletes them, and
    // they are good only as long as the launch is.
    CarUserDataManager* user = nullptr;
    td::SceneObject* root = nullptr;

    // The store becomes the current one before the user data component and the canvas are made, so
    // whatever they read through td::Prefs::Current() comes from this folder. Two launches on the
    // same folder, one after the other, act as a relaunch.
    explicit Launch(const std::filesystem::path& dir) : prefs(td::Prefs::OpenDefault(dir.string())) {
        td::Prefs::SetCurrent(prefs.get());
        engine.AddSystem(&audio);
        ui.SetScreenSize({540, 960});
        user = engine.CreateObject("UserData")->AddComponent<CarUserDataManager>();
        root = &td::UiBuild::NewCanvas(engine, "UI")->Object();
    }
    // The engine was given a plain pointer to the audio system, which as the later member is
    // destroyed first, so it is taken out of the engine here. The current store is cleared too,
    // since the global pointer would otherwise outlive the object it points to.
    ~Launch() {
        engine.RemoveSystem(&audio);
        td::Prefs::SetCurrent(nullptr);
    }
    // Steps the engine by a fixed sixtieth of a second, so results don't depend on the real clock.
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Tick(1.0f / 60.0f);
    }
    // Switches the form's object on and runs one frame before the test looks at it. It hands back
    // the same pointer, so the call can wrap a Build.
    template <class T> T* Open(T* frame) {
        frame->Object().SetActive(true);
        Tick();
        return frame;
    }
};

// Counts the recorded events with this id. The value is overwritten at each match, so the caller
// gets that of the latest one; with no match it is left untouched, which is why callers start it
// at -1.
int Designs(std::string_view id, float* value = nullptr) {
    int n = 0;
    for (const auto& e : Analytics::Recorded())
        if (e.id == id) {
            ++n;
            if (value) *value = e.value;
        }
    return n;
}

TEST(SettingFrameTest, TheSoundSwitchSetsTheListenerAndIsKeptAcrossARelaunch) {
    const auto dir = TempDir("sound");
    // The recorded events are shared by the whole process, so they are emptied before a test that
    // expects an exact count.
    Analytics::ClearRecorded();
    {
        Launch game(dir);
        SettingFrame* frame = game.Open(SettingFrame::Build(game.root));
        EXPECT_TRUE(frame->IsMusicOn()) << "sound is on for a new player";
        frame->OnMusicButtonTap();
        EXPECT_EQ(td::AudioListener::Volume(), 0.0f);
        EXPECT_FALSE(frame->IsMusicOn());
        // The fallback is the opposite of the expected value: a key that was never written would
        // read as 1 and fail. The other stored checks choose their fallbacks the same way.
        EXPECT_EQ(td::Prefs::Current().GetInt(CarUserDataManager::SoundSettingKey, 1), 0);
        float value = -1;
        EXPECT_EQ(Designs("setting_sound_click", &value), 1);
        EXPECT_EQ(value, 1.0f) << "1 when sound is now off";
    }
    {
        // The next launch's start screen reads the switch.
        Launch game(dir);
        // The listener volume is global and still 0 from the first launch. Raising it to 1 means
        // the 0 seen after the tick must have been set in this launch, from the stored switch.
        td::AudioListener::SetVolume(1);
        game.engine.CreateObject("StartMenu")->AddComponent<StartMenu>();
        game.Tick();
        EXPECT_EQ(td::AudioListener::Volume(), 0.0f);
        SettingFrame* frame = game.Open(SettingFrame::Build(game.root));
        EXPECT_FALSE(frame->IsMusicOn());
        frame->OnMusicButtonTap();
        EXPECT_EQ(td::AudioListener::Volume(), 1.0f);
        EXPECT_EQ(td::Prefs::Current().GetInt(CarUserDataManager::SoundSettingKey, 0), 1);
        // Off and on again: the stored value passes through 0 and must end at 1, with the volume
        // following.
        frame->OnMusicButtonTap();
        frame->OnMusicButtonTap();
        EXPECT_EQ(td::AudioListener::Volume(), 1.0f) << "twice restores";
        EXPECT_EQ(td::Prefs::Current().GetInt(CarUserDataManager::SoundSettingKey, 0), 1);
    }
    std::filesystem::remove_all(dir);
}

TEST(SettingFrameTest, ARunStartedSilentShowsSoundOffUntilTheSwitchTurnsItOn) {
    const auto dir = TempDir("mute");
    {
        Launch game(dir);
        // Muted before the form is built, so the form meets the silence as its starting state.
        game.audio.SetMuted(true); // --mute
        SettingFrame* frame = game.Open(SettingFrame::Build(game.root));
        EXPECT_FALSE(frame->IsMusicOn()) << "--mute shows the sound as off";
        EXPECT_EQ(frame->soundState->Text(), "Off");
        // A stored switch is 0 or 1, so getting the fallback of -1 back proves the key is absent.
        EXPECT_EQ(td::Prefs::Current().GetInt(CarUserDataManager::SoundSettingKey, -1), -1)
            << "--mute stores nothing";
        // The tap starts from the state on show. Sound shown as off turns on, although no stored
        // setting had turned it off.
        frame->OnMusicButtonTap();
        EXPECT_TRUE(frame->IsMusicOn());
        EXPECT_FALSE(game.audio.IsMuted()) << "the player's switch lifts --mute";
        EXPECT_EQ(td::AudioListener::Volume(), 1.0f);
        frame->OnMusicButtonTap();
        EXPECT_FALSE(frame->IsMusicOn());
        EXPECT_EQ(td::Prefs::Current().GetInt(CarUserDataManager::SoundSettingKey, 1), 0);
    }
    std::filesystem::remove_all(dir);
}

TEST(SettingFrameTest, MusicAndEffectsHaveSwitchesOfTheirOwnKeptAcrossARelaunch) {
    const auto dir = TempDir("buses");
    // The bus the music's (or the effects') group sends through, as the music player makes it.
    auto busVolume = [](const char* name) {
        // Just the exact name "MusicSwitch" asks for the music group; another name asks for the
        // effects group. A null group or one with a different name gives -1, which matches neither
        // volume the checks expect, so a wrong bus can't pass as a quiet one.
        td::AudioMixerGroup* g = SoundManager::SwitchGroup(std::string_view(name) == "MusicSwitch");
        return g && g->Name() == name ? g->Volume() : -1.0f;
    };
    {
        Launch game(dir);
        SettingFrame* frame = game.Open(SettingFrame::Build(game.root));
        EXPECT_EQ(frame->music.state->Text(), "On");
        EXPECT_EQ(frame->effects.state->Text(), "On");
        frame->music.button->onClick.Invoke();
        EXPECT_EQ(frame->music.state->Text(), "Off");
        EXPECT_EQ(busVolume("MusicSwitch"), 0.0f) << "the music goes quiet";
        EXPECT_EQ(busVolume("EffectsSwitch"), 1.0f) << "the effects play on";
        EXPECT_EQ(td::AudioListener::Volume(), 1.0f) << "the master switch is left alone";
        // Two presses also leave a 1 in the store, which the second launch reads with a fallback
        // of 0.
        frame->effects.button->onClick.Invoke();
        frame->effects.button->onClick.Invoke();
        EXPECT_EQ(busVolume("EffectsSwitch"), 1.0f) << "twice restores";
    }
    {
        Launch game(dir);
        SettingFrame* frame = game.Open(SettingFrame::Build(game.root));
        EXPECT_EQ(frame->music.state->Text(), "Off") << "kept";
        EXPECT_EQ(busVolume("MusicSwitch"), 0.0f);
        EXPECT_EQ(td::Prefs::Current().GetInt(SoundManager::MusicSettingKey, 1), 0);
        EXPECT_EQ(td::Prefs::Current().GetInt(SoundManager::EffectsSettingKey, 0), 1);
    }
    std::filesystem::remove_all(dir);
}

// The language button steps through the languages, each shown at once and kept; the comfort
// switches are stored and come back on the next launch.
TEST(SettingFrameTest, TheLanguageAndComfortRowsApplyAtOnceAndAreKeptAcrossARelaunch) {
    const auto dir = TempDir("player");
    {
        Launch game(dir);
        // These settings live outside the launch, so values held from an earlier test are dropped
        // before the form reads them.
        PlayerSettings::Reset();
        SettingFrame* frame = game.Open(SettingFrame::Build(game.root));
        auto* rows = frame->Object().GetComponentInChildren<CorvidGames::PlayerOptionRows>();
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows->languageName->Text(), "English");
        rows->languageButton->onClick.Invoke();
        EXPECT_EQ(td::Language::Code(), "es");
        game.Tick();
        // The two escaped bytes are the UTF-8 form of the n with a tilde. The escape ends at the
        // "o", which is not a hex digit.
        EXPECT_EQ(rows->languageName->Text(), "Espa\xC3\xB1ol");
        EXPECT_EQ(frame->soundState->Text(), "Activado") << "every text of the form follows";
        EXPECT_EQ(rows->reduceFlashing.state->Text(), "Desactivado");
        rows->reduceFlashing.button->onClick.Invoke();
        // One press each gives opposite results, because reduced flashing starts off and screen
        // shake starts on.
        rows->screenShake.button->onClick.Invoke();
        EXPECT_TRUE(PlayerSettings::ReduceFlashing());
        EXPECT_FALSE(PlayerSettings::ScreenShake());
        game.Tick();
        EXPECT_EQ(rows->reduceFlashing.state->Text(), "Activado");
    }
    {
        Launch game(dir);
        // Reset forgets the values in memory but not those in the store, so the checks below show
        // what the first launch saved.
        PlayerSettings::Reset();
        EXPECT_EQ(PlayerSettings::ChooseLanguage({}), "es");
        EXPECT_TRUE(PlayerSettings::ReduceFlashing());
        EXPECT_FALSE(PlayerSettings::ScreenShake());
    }
    PlayerSettings::Reset();
    // The language is global too. Left in Spanish, it would break later tests that compare texts
    // such as "Off" and "On".
    PlayerSettings::ApplyLanguage("en");
    std::filesystem::remove_all(dir);
}

TEST(SettingFrameTest, TheGhostSwitchIsOffForANewPlayerAndIsKeptAcrossARelaunch) {
    const auto dir = TempDir("ghost");
    {
        Launch game(dir);
        SettingFrame* frame = game.Open(SettingFrame::Build(game.root));
        EXPECT_FALSE(frame->IsGhostOn());
        EXPECT_EQ(frame->ghost.state->Text(), "Off");
        frame->ghost.button->onClick.Invoke();
        EXPECT_TRUE(frame->IsGhostOn());
        EXPECT_EQ(frame->ghost.state->Text(), "On");
        EXPECT_EQ(td::Prefs::Current().GetInt(RunTape::kGhostSettingKey, 0), 1);
    }
    {
        Launch game(dir);
        SettingFrame* frame = game.Open(SettingFrame::Build(game.root));
        EXPECT_TRUE(frame->IsGhostOn()) << "the next launch shows what the player chose";
        EXPECT_EQ(frame->ghost.state->Text(), "On");
        frame->ghost.button->onClick.Invoke();
        EXPECT_EQ(td::Prefs::Current().GetInt(RunTape::kGhostSettingKey, 1), 0);
    }
    std::filesystem::remove_all(dir);
}

TEST(FeedbackFrameTest, TheFilterDropsSurrogatesAndCharactersBeyondTheBasicPlane) {
    struct Case {
        // An output of 0 means the character is dropped. 0xD83D and 0xDE00 are the two surrogate
        // halves of 0x1F600, so the emoji is refused whole or in halves, while 0xFFFD, close to
        // the top of the basic plane, passes.
        char32_t in, out;
    } cases[] = {{U'a', U'a'}, {U'é', U'é'}, {0x4E2D, 0x4E2D}, {0xD83D, 0},
                 {0xDE00, 0},  {0x1F600, 0}, {0xFFFD, 0xFFFD}};
    for (const Case& c : cases)
        EXPECT_EQ(FeedbackFrame::_OnValidateInput("", 0, c.in), c.out) << static_cast<unsigned>(c.in);
}

TEST(FeedbackFrameTest, ABlankMessageKeepsSubmitOffAndTheEmojiOutOfTheText) {
    const auto dir = TempDir("blank");
    Launch game(dir);
    FeedbackFrame* frame = game.Open(FeedbackFrame::Build(game.root, (dir / "feedback.jsonl").string()));
    frame->inputField->Insert("   \t ");
    EXPECT_TRUE(frame->isInputFieldEmpty);
    EXPECT_FALSE(frame->btnSubmit->Interactable());
    EXPECT_TRUE(frame->placeImage->Object().ActiveSelf());
    // Insert adds to what is there, so the blanks are cleared first; otherwise they would stand in
    // front of "ok ".
    frame->inputField->SetText("");
    // The four bytes are U+1F600 in UTF-8. The filter drops that one character and keeps the space
    // before it, so the text is not trimmed.
    frame->inputField->Insert("ok \xF0\x9F\x98\x80");
    EXPECT_EQ(frame->inputField->Text(), "ok ");
    EXPECT_FALSE(frame->isInputFieldEmpty);
    EXPECT_TRUE(frame->btnSubmit->Interactable());
    EXPECT_EQ(frame->txtSubmit->GetColor(), frame->cEnable);
    // SetText keeps to the length limit as well. The 600 has to stay above kLongMessage, or
    // nothing would be cut and the check would prove little.
    frame->inputField->SetText(std::string(600, 'x'));
    EXPECT_EQ(td::UiInputField::CharCount(frame->inputField->Text()), FeedbackFrame::kLongMessage);
    std::filesystem::remove_all(dir);
}

TEST(FeedbackFrameTest, TheFirstMessageEarnsTheCoinsOnceAndEveryMessageGoesToTheFile) {
    const auto dir = TempDir("reward");
    const auto file = dir / "feedback.jsonl";
    Launch game(dir);
    auto* gm = game.engine.CreateObject("GameManager")->AddComponent<GameManager>();
    gm->CurrencyPanel = game.engine.CreateObject("Coins")->AddComponent<CorvidGames::Economy::Currency>();
    game.Tick();
    // Read after the first tick, so the final check measures the reward as a difference, whatever
    // a new player starts with.
    const int before = game.user->Currency();
    Analytics::ClearRecorded();

    // The first message holds quotes and a line break, which must be escaped for it to stay on one
    // line of the file.
    const char* messages[] = {"Love it \"really\"\nbut; DROP TABLE x; $(rm -rf ~)", "second"};
    for (int i = 0; i < 2; ++i) {
        // A new form is built for each message, so the second one can know of the reward only from
        // what was kept outside the first form.
        FeedbackFrame* frame = game.Open(FeedbackFrame::Build(game.root, file.string()));
        EXPECT_EQ(frame->objCoinTag->ActiveSelf(), i == 0) << "the tag goes once the reward is earned";
        int granted = 0;
        // The callback holds a reference to a local of this pass, so the form must not raise the
        // event once the pass is over.
        frame->OnCoinAcuiredUpdate.Add([&granted] { ++granted; });
        frame->inputField->SetText(messages[i]);
        frame->SubmitButtonPressed();
        EXPECT_EQ(granted, i == 0 ? 1 : 0);
        float result = -1;
        // The events add up over both passes, giving counts of 1 and then 2, while the value read
        // is the latest: 0 for the rewarded message, 1 for the next.
        EXPECT_EQ(Designs("advice_click_result", &result), i + 1);
        EXPECT_EQ(result, i == 0 ? 0.0f : 1.0f);
        game.Tick(2);
    }
    EXPECT_EQ(game.user->Currency(), before + FeedbackFrame::kReward);
    EXPECT_EQ(td::Prefs::Current().GetInt(FeedbackFrame::KRY_COINACQUIRED, 0), 1);

    std::ifstream in(file);
    std::string first, second, extra;
    ASSERT_TRUE(std::getline(in, first));
    ASSERT_TRUE(std::getline(in, second));
    // A third read must fail: two messages make exactly two lines, and an unescaped line break in
    // the first would have made three.
    EXPECT_FALSE(std::getline(in, extra));
    // The raw string needs the x delimiter because the message ends in a bracket followed by a
    // quote, which would close a plain one. Inside it, \n is a backslash and an n, as the file
    // holds it.
    EXPECT_NE(first.find(R"x("message": "Love it \"really\"\nbut; DROP TABLE x; $(rm -rf ~)")x"),
              std::string::npos)
        << first;
    EXPECT_NE(second.find(R"("message": "second")"), std::string::npos) << second;
    std::filesystem::remove_all(dir);
}

TEST(FeedbackFrameTest, AFeedbackFileThatCannotBeWrittenIsReported) {
    const auto dir = TempDir("nofile");
    Launch game(dir);
    // A folder where the file should be: the write fails.
    std::filesystem::create_directories(dir / "feedback.jsonl");
    // The failure comes back as the return value, and the function is static, so no form has to be
    // built.
    EXPECT_FALSE(FeedbackFrame::AppendFeedback((dir / "feedback.jsonl").string(), "x"));
    std::filesystem::remove_all(dir);
}

TEST(ButtonPressSoundHandlerTest, OnlyAnInteractableActiveButtonClicks) {
    const auto dir = TempDir("click");
    Launch game(dir);
    td::UiButton* on = td::UiBuild::NewButton(game.root, "On", "A", {100, 100}, td::Color::White());
    td::UiButton* off = td::UiBuild::NewButton(game.root, "Off", "B", {100, 100}, td::Color::White());
    off->SetInteractable(false);
    ButtonPressSoundHandler::AddToButtons(game.root);
    // The second call is deliberate: a second handler on the same button would double its
    // feedback.
    ButtonPressSoundHandler::AddToButtons(game.root);
    std::vector<ButtonPressSoundHandler*> handlers;
    game.root->GetComponentsInChildren<ButtonPressSoundHandler>(handlers, true);
    EXPECT_EQ(handlers.size(), 2u) << "one handler a button, however often added";
    auto& haptics = CorvidGames::Haptic::HapticFeedback::Instance();
    // The haptics object is shared by the process, so the count is compared with its value before
    // the presses. Both buttons get a press and the total rises by one, so the disabled button
    // added nothing.
    const int before = haptics.Count(CorvidGames::Haptic::iOSFeedbackType::SelectionChange);
    on->onPointerDown.Invoke();
    off->onPointerDown.Invoke();
    EXPECT_EQ(haptics.Count(CorvidGames::Haptic::iOSFeedbackType::SelectionChange), before + 1);
    std::filesystem::remove_all(dir);
}

} // namespace
