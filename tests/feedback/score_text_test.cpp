/*
 * Covers the plain score text and the run score that drives it. In the second test the display
 * takes its score and best label by pointer, then follows the game manager through start, scoring
 * and finish, fading the number in and out.
 */
#include "FeedbackFixture.h"
#include "feedback/RunScoreDisplay.h"
#include "feedback/ScoreText.h"
#include "progress/CarUserDataManager.h"

using namespace feedback_test;

namespace {

TEST_F(FeedbackTest, ScoreTextShowsZeroMetresUntilGivenAText) {
    auto* score = MakeText("score")->Object().AddComponent<ScoreText>();
    engine.Tick(1.0f / 60);
    EXPECT_EQ(score->Text(), "0.0 m");
    score->SetText("42");
    EXPECT_EQ(score->Text(), "42");
}

TEST_F(FeedbackTest, RunScoreFollowsTheRunAndMarksABeatenBest) {
    // The best of 3 is stored before the data manager exists, so it is there when the manager
    // first reads it. The later score of 4 beats it.
    prefs->SetFloat(CarUserDataManager::HighScoreKey, 3);
    engine.CreateObject("user")->AddComponent<CarUserDataManager>();
    td::TextRenderer* number = MakeText("score");
    auto* score = number->Object().AddComponent<ScoreText>();
    td::TextRenderer* best = MakeText("best");
    auto* display = engine.CreateObject("display")->AddComponent<RunScoreDisplay>();
    display->score = score;
    display->bestText = best;
    // The display's pointers are set before this first frame.
    engine.Tick(1.0f / 60);
    EXPECT_EQ(score->Text(), "0");
    EXPECT_EQ(number->GetColor().a, 0) << "hidden until the run starts";

    gm->StartGame();
    gm->SetScore(4);
    Run(RunScoreDisplay::kFadeTime + 0.05f);
    EXPECT_EQ(score->Text(), "4");
    EXPECT_EQ(number->GetColor().a, 1);
    EXPECT_EQ(best->Text(), "NEW BEST!");

    gm->SetFinished(true);
    Run(RunScoreDisplay::kFadeTime + 0.05f);
    EXPECT_EQ(number->GetColor().a, 0) << "the end screen takes over";
}

} // namespace
