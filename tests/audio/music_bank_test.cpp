/*
 * Measures the music loops sample by sample for tempo, length, loudness, a smooth seam and
 * repeatable synthesis. Two tests call Build on the one shared bank, which leaves every loop ready
 * when it returns. The other two own a private bank, so the loops it holds depend only on what the
 * test asks for. There the order matters: a request may come before the worker starts, Loop
 * answers null until the clip exists, and WaitFor hands over the finished clip.
 */
#include "engine/audio/MusicBank.h"
#include <cmath>
#include <gtest/gtest.h>

using namespace td;

namespace {

// Root mean square of a stretch of the clip. The end is cut to the clip's last frame, and the
// divisor is at least 1, so an empty window gives 0 instead of dividing by zero.
float WindowRms(const AudioClip& c, float fromSeconds, float seconds) {
    const auto from = static_cast<std::size_t>(fromSeconds * c.SampleRate());
    const auto to = std::min(c.Frames(), from + static_cast<std::size_t>(seconds * c.SampleRate()));
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += c.Sample(i) * c.Sample(i);
    return static_cast<float>(std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, to - from))));
}

} // namespace

TEST(MusicBank, EveryLevelHasALongAudibleLoopUnderTheEffectsAndFasterThanTheLast) {
    MusicBank& bank = MusicBank::Shared();
    bank.Build();
    ASSERT_EQ(bank.Count(), MusicBank::kLoopCount);
    float lastBpm = 0;
    for (int i = 0; i < bank.Count(); ++i) {
        SCOPED_TRACE(i);
        const AudioClip& c = *bank.Loop(i);
        const MusicStyle s = MusicBank::Style(i);
        EXPECT_GT(s.bpm, lastBpm) << "the tempo rises level by level";
        lastBpm = s.bpm;
        // Four beats to a bar: 8 bars at 120 bpm, for example, must last 8 x 4 x 60 / 120 = 16 s.
        EXPECT_NEAR(c.Length(), s.bars * 4 * 60.0f / s.bpm, 0.01f) << "a whole number of bars";
        EXPECT_GE(c.Length(), 8.0f);
        EXPECT_LE(c.Peak(), 0.51f) << "headroom for the effects on top";
        // Audible all the way through: no silent stretch in any two seconds.
        for (float t = 0; t + 2.0f <= c.Length(); t += 2.0f)
            EXPECT_GT(WindowRms(c, t, 2.0f), 0.03f) << "at " << t << " s";
    }
    EXPECT_EQ(bank.Loop(MusicBank::kLoopCount), bank.Loop(0)) << "levels past the last wrap round";
    // A plain % keeps the sign of -1 in C++, so wrapping backwards needs its own handling.
    EXPECT_EQ(bank.Loop(-1), bank.Loop(MusicBank::kLoopCount - 1));
}

TEST(MusicBank, LoopsJoinWithoutAClick) {
    // The step from the last sample back to the first is no larger than the steps inside the loop.
    MusicBank& bank = MusicBank::Shared();
    bank.Build();
    for (int i = 0; i < bank.Count(); ++i) {
        const AudioClip& c = *bank.Loop(i);
        float largest = 0;
        for (std::size_t f = 1; f < c.Frames(); ++f)
            largest = std::max(largest, std::fabs(c.Sample(f) - c.Sample(f - 1)));
        // The seam may be at most half the largest inner step: 0.1 if that step is 0.2.
        EXPECT_LE(std::fabs(c.Sample(0) - c.Sample(c.Frames() - 1)), largest * 0.5f) << "loop " << i;
    }
}

TEST(MusicBank, SynthesisIsDeterministicAndTheWorkerMakesTheSameLoopOnlyWhenAsked) {
    const AudioClip a = MusicBank::Synthesize(MusicBank::Style(3), "a", 22050);
    const AudioClip b = MusicBank::Synthesize(MusicBank::Style(3), "b", 22050);
    ASSERT_EQ(a.Frames(), b.Frames());
    EXPECT_EQ(a.SampleFormat(), AudioClip::Format::Int16) << "loops are kept as 16-bit samples";
    for (std::size_t f = 0; f < a.Frames(); f += 97)
        ASSERT_EQ(a.Sample(f), b.Sample(f));
    MusicBank bank;
    bank.Request(3); // asked before the worker runs: it waits for it
    EXPECT_EQ(bank.Loop(3), nullptr);
    bank.StartWorker();
    const AudioClip& background = bank.WaitFor(3);
    EXPECT_EQ(bank.Loop(3), &background);
    EXPECT_EQ(bank.Loop(3 + MusicBank::kLoopCount), &background) << "wrapping round asks for the same loop";
    EXPECT_EQ(bank.Count(), 1) << "only the loop asked for is made";
    EXPECT_EQ(bank.Loop(2), nullptr);
    // No rate is passed here, so equal frame counts also show that the worker synthesizes at the
    // default rate.
    const AudioClip fresh = MusicBank::Synthesize(MusicBank::Style(3), "fresh");
    ASSERT_EQ(fresh.Frames(), background.Frames());
    for (std::size_t f = 0; f < fresh.Frames(); f += 97)
        ASSERT_EQ(fresh.Sample(f), background.Sample(f)) << "the worker's loop is the same sound";
}

TEST(MusicBank, ASilentBankHasEveryLoopAtOnceAsSilenceOfItsLength) {
    MusicBank bank;
    bank.MakeSilent(1000);
    ASSERT_TRUE(bank.IsBuilt()) << "every loop is there before the first frame, with no worker";
    for (int i = 0; i < MusicBank::kLoopCount; ++i) {
        SCOPED_TRACE(i);
        const AudioClip& c = *bank.Loop(i);
        // The frame count depends on the rate, so the real loop is made at the same 1000 Hz.
        const AudioClip made = MusicBank::Synthesize(MusicBank::Style(i), "made", 1000);
        EXPECT_EQ(c.Frames(), made.Frames()) << "the same length as the loop itself";
        EXPECT_EQ(c.SampleRate(), 1000);
        EXPECT_EQ(c.Peak(), 0.0f);
    }
    // Asking again makes nothing new: the silent loops stay.
    const AudioClip* first = bank.Loop(0);
    bank.Request(0);
    EXPECT_EQ(bank.Loop(0), first);
}
