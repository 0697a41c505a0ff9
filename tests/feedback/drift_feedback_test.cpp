/*
 * Checks what the player sees and hears when a drift is judged: the word, the streak counter,
 * their colours and the sounds. The game manager is the only input in the fixture tests; it passes
 * each success or failure to the word and counter wired up here, and time then runs until the pop,
 * fade, drop or shake can be measured. Two plain tests check the streak-to-word and
 * streak-to-colour rules without an engine. Many checks sit directly after a judgement, before any
 * tick, because they look at starting values.
 */
#include "FeedbackFixture.h"
#include "engine/core/Tween.h"
#include "feedback/EncourageColorHelper.h"
#include "feedback/EncourageCounter.h"
#include "feedback/PerfectText.h"
#include <algorithm>
#include <cmath>

using namespace feedback_test;

namespace {

struct DriftFeedbackTest : FeedbackTest {
    PerfectText* word = nullptr;
    EncourageCounter* counter = nullptr;
    td::TextRenderer* counterText = nullptr;

    void SetUp() override {
        FeedbackTest::SetUp();
        word = MakeText("word")->Object().AddComponent<PerfectText>();
        counterText = MakeText("counter");
        // The height of 2 is set before the counter component is added, so it is the resting
        // height that the drop tests measure against.
        counterText->Object().SetLocalPosition({0, 2, 0});
        counter = counterText->Object().AddComponent<EncourageCounter>();
        gm->perfectText = word;
        gm->encourageCounter = counter;
        engine.Tick(1.0f / 60);
    }
    // Perfect drifts 1.5 s apart, so each one's sounds (at most 1 s) have ended before the next.
    void Perfects(int n) {
        for (int i = 0; i < n; ++i) {
            // Waiting comes before each success, so this returns in the same frame as the last
            // judgement. Callers rely on that to see the starting scale and height, and only the
            // last judgement's sounds.
            Run(1.5f);
            gm->PerfectSuccess();
        }
    }
};

struct StreakCase {
    int perfects;
    // When true, the streak is lost right after the last success, and the word and colour are
    // those of a loss.
    bool thenFail;
    const char* word;
    int colour; // position in the index colours
    // Includes the size tags that draw the x smaller than the number. After a loss the counter
    // still holds the old streak, so 6 successes and a fail expect x6.
    const char* counter;
    const char* extraSound; // besides the number hit
};

// GoogleTest finds this overload by argument type and uses it to name the case in failure
// messages.
void PrintTo(const StreakCase& c, std::ostream* os) {
    *os << c.word << " after " << c.perfects << " perfect drifts";
}

class StreakTable : public DriftFeedbackTest, public ::testing::WithParamInterface<StreakCase> {};

TEST_P(StreakTable, WordColourCounterAndSounds) {
    const StreakCase& c = GetParam();
    Perfects(c.perfects);
    // Taken before the fail and before time moves on, so the list holds just what the last success
    // started.
    const std::vector<std::string> sounds = Playing();
    if (c.thenFail) gm->PerfectFail();
    const td::Color colour = kIndexColors[static_cast<std::size_t>(c.colour)];

    td::TextRenderer* w = word->Text();
    EXPECT_EQ(w->Text(), c.word);
    EXPECT_EQ(w->GetColor(), colour.WithAlpha(1));
    EXPECT_EQ(word->Object().LocalScale(), (td::Vec3{0, 0, 0})) << "every judgement starts from nothing";
    Run(0.3f);
    EXPECT_NEAR(word->Object().LocalScale().x, word->ScaleSize, 1e-4f);
    EXPECT_GT(w->GetColor().a, 0.9f);
    // Now 0.75 s after the judgement. A linear fade begun at the pop's end would be more than half
    // done, while one that eases in is still above 0.5. The next 0.35 s takes the total to 1.1 s,
    // past the end of the fade.
    Run(0.45f);
    EXPECT_GT(w->GetColor().a, 0.5f) << "the fade eases in";
    Run(0.35f);
    EXPECT_NEAR(w->GetColor().a, 0, 1e-4f) << "faded out 0.75 s after the pop";

    EXPECT_EQ(counterText->Text(), c.counter);
    if (c.thenFail) {
        EXPECT_NEAR(counterText->GetColor().a, 0, 1e-4f) << "a lost streak fades the counter";
        return;
    }
    EXPECT_EQ(counterText->GetColor(), colour.WithAlpha(1));
    EXPECT_NEAR(counter->Object().LocalScale().x, counter->ScaleSize, 1e-4f);
    EXPECT_FLOAT_EQ(counter->Object().LocalPosition().y, 2) << "dropped back to its resting height";
    std::vector<std::string> expected{"NumberHit"};
    if (*c.extraSound) expected.push_back(c.extraSound);
    // Both lists are sorted because players are listed in pool order. Comparing whole lists also
    // catches a sound that should not have started.
    std::vector<std::string> sorted = sounds;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
}

// One case for each of the five colour positions. The extra sound is expected with the second and
// the seventh success, but not with the first or the tenth.
INSTANTIATE_TEST_SUITE_P(
    Streaks, StreakTable,
    ::testing::Values(StreakCase{6, true, "MISS", EncourageColorHelper::kLost, "<size=80%>x<size=100%>6", ""},
                      StreakCase{1, false, "AMAZING!", EncourageColorHelper::kNormal,
                                 "<size=80%>x<size=100%>1", ""},
                      StreakCase{2, false, "AWESOME!", EncourageColorHelper::kStreakLow,
                                 "<size=80%>x<size=100%>2", "Accelerator1"},
                      StreakCase{7, false, "PERFECT!", EncourageColorHelper::kStreakMid,
                                 "<size=80%>x<size=100%>7", "Accelerator2"},
                      StreakCase{10, false, "INCREDIBLE!", EncourageColorHelper::kStreakHigh,
                                 "<size=80%>x<size=100%>10", ""}),
    [](const ::testing::TestParamInfo<StreakCase>& info) {
        // Test names must be unique and may hold only letters, digits and underscores, so the
        // number is used instead of the word. The lost streak becomes Streak0.
        return "Streak" + std::to_string(info.param.thenFail ? 0 : info.param.perfects);
    });

TEST(EncourageTextTest, WordsByStreak) {
    // 4 and 5, then 9 and 10, sit on either side of a change of word. Zero alone means a miss; a
    // negative streak reads like a streak of 1.
    const std::pair<int, const char*> table[] = {{-3, "AMAZING!"},   {0, "MISS"},     {1, "AMAZING!"},
                                                 {4, "AWESOME!"},    {5, "PERFECT!"}, {9, "PERFECT!"},
                                                 {10, "INCREDIBLE!"}};
    for (auto [streak, text] : table)
        EXPECT_EQ(PerfectText::GetEncourageText(streak), text) << streak;
}

TEST(EncourageColorTest, ColourPositionFollowsFeverAndStreak) {
    struct Row {
        // Without fever even a streak of 7 keeps the normal position 3. In fever, 1 is still
        // normal, 2 to 4 give 1, 5 to 9 give 2, and 10 or more give 0.
        bool fever;
        int streak, position;
    } rows[] = {{false, 7, 3}, {true, 1, 3}, {true, 2, 1},  {true, 4, 1},
                {true, 5, 2},  {true, 9, 2}, {true, 10, 0}, {true, 40, 0}};
    for (const Row& r : rows)
        EXPECT_EQ(EncourageColorHelper::IndexColorPosition(r.fever, r.streak), r.position)
            << r.fever << " " << r.streak;
}

TEST_F(DriftFeedbackTest, AFailWithNoStreakShowsNothing) {
    gm->PerfectFail();
    // Both texts were created empty, so any judgement shown here would have replaced them.
    EXPECT_EQ(word->Text()->Text(), "");
    EXPECT_EQ(counterText->Text(), "");
    EXPECT_EQ(gm->PerfectStreak(), 0);
}

TEST_F(DriftFeedbackTest, CounterDropsInAndShakesFromFiveOn) {
    Perfects(4);
    Run(1.0f);
    gm->PerfectSuccess();
    EXPECT_FLOAT_EQ(counter->Object().LocalPosition().y, 2 + counter->DropHeight) << "starts above its place";
    float maxTilt = 0;
    // The largest tilt over half a second is kept, because a single sample could fall where the
    // shake crosses zero.
    for (int i = 0; i < 30; ++i) {
        engine.Tick(1.0f / 60);
        maxTilt = std::max(maxTilt, std::fabs(counterText->Object().LocalRotation()));
    }
    EXPECT_GT(maxTilt, 1.0f) << "the counter shakes once it has landed";
    EXPECT_LE(maxTilt, 15.0f + 1e-3f);
    Run(0.5f);
    EXPECT_NEAR(counterText->Object().LocalRotation(), 0, 1e-3f);
}

TEST_F(DriftFeedbackTest, EndOfRunHidesTheWordAndAContinueShowsItAgain) {
    // A streak is needed first: as the test above shows, a fail without one leaves the text empty,
    // and MISS would never appear.
    Perfects(3);
    gm->CompleteEndGame(false);
    EXPECT_FALSE(word->Object().ActiveSelf());
    EXPECT_EQ(word->Text()->Text(), "MISS") << "the lost streak was still judged";
    gm->EnablePerfectText();
    EXPECT_TRUE(word->Object().ActiveSelf());
}

} // namespace
