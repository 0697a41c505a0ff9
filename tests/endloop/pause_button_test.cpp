// The on-screen pause button: up only while a run is going with nothing over it; a tap pauses.
#include "EndLoopFixture.h"
#include "scenes/HudParts.h"
#include "ui/PopupManager.h"
#include "ui/PopupPause.h"

namespace {
using PauseButtonTest = EndLoopFixture;
}

// The overlay and the time scale are checked straight after the click, with no Run between, so the
// pause must take effect inside the click itself. The button's own state is read after half a
// second.
TEST_F(PauseButtonTest, ShowsDuringARunAndPausesItWithATap) {
    Build();
    hud::BuildPauseButton(*engine);
    auto* button = engine->FindObject("PauseButton")->GetComponentInChildren<td::UiButton>();
    ASSERT_NE(button, nullptr);
    Run(0.5f);
    EXPECT_FALSE(button->IsInteractable()) << "not on the start screen";
    gm->StartGame();
    Run(0.5f);
    EXPECT_TRUE(button->IsInteractable());
    EXPECT_NEAR(button->Object().LocalScale().x, 1, 1e-3f);

    button->onClick.Invoke();
    ASSERT_NE(PopupPause::Current(), nullptr) << "the pause overlay is up";
    EXPECT_EQ(td::Time::timeScale(), 0.0f) << "and the run stands still";
    // The time scale is 0 here, so the button has to hide without relying on scaled time, which no
    // longer advances.
    Run(0.5f);
    EXPECT_FALSE(button->IsInteractable()) << "hidden behind the overlay";
    PopupPause::Current()->Resume();
    Run(0.5f);
    EXPECT_EQ(PopupPause::Current(), nullptr);
    EXPECT_TRUE(button->IsInteractable());

    Crash(3);
    Run(0.5f);
    EXPECT_FALSE(button->IsInteractable()) << "gone with the run";
}
