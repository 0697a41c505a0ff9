/*
 * Checks the synthesized effect clips by measuring their samples: length, loudness, fade-out, loop
 * joins and the way their brightness moves. One table, kKinds, holds the expected number, name and
 * length range of the kinds and drives both the enumeration test and the clip test. WindowRms
 * gives the loudness of a stretch and Centroid its average frequency, which lets a sweep be judged
 * as a ratio of two numbers. Clips come from the shared bank, and the determinism test synthesizes
 * some of them again to compare.
 */
#include "engine/audio/AudioTypes.h"
#include "engine/audio/SoundBank.h"
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace td;

namespace {

const SoundBank& Bank() {
    return SoundBank::Shared();
}

// One row of expectations. The name must match both AudioTypeName and the clip's own name, and the
// two lengths are inclusive limits.
struct KindCase {
    AudioTypes kind;
    int value;
    const char* name;
    float minSeconds, maxSeconds;
};

// Clicks and ticks stay under a tenth of a second, stingers under a second and a half.
const KindCase kKinds[] = {
    {AudioTypes::KillCar, 0, "KillCar", 0.5f, 1.2f},
    {AudioTypes::Success, 1, "Success", 0.4f, 1.2f},
    {AudioTypes::BtnClickDown, 2, "BtnClickDown", 0.02f, 0.1f},
    {AudioTypes::MenuScroll, 3, "MenuScroll", 0.01f, 0.06f},
    {AudioTypes::Switch, 4, "Switch", 0.05f, 0.2f},
    {AudioTypes::RopeFling, 5, "RopeFling", 0.2f, 0.6f},
    {AudioTypes::CoinGet, 6, "CoinGet", 0.15f, 0.5f},
    {AudioTypes::TimeCount1, 7, "TimeCount1", 0.1f, 0.4f},
    {AudioTypes::TimeCount2, 8, "TimeCount2", 0.2f, 0.6f},
    {AudioTypes::PowerUp, 9, "PowerUp", 0.3f, 0.8f},
    {AudioTypes::DailyDialog, 10, "DailyDialog", 0.1f, 0.4f},
    {AudioTypes::ShopUnlockDaily, 11, "ShopUnlockDaily", 0.5f, 1.5f},
    {AudioTypes::ShopUnlock, 12, "ShopUnlock", 0.5f, 1.5f},
    {AudioTypes::CoinReward, 13, "CoinReward", 0.6f, 1.5f},
    {AudioTypes::Error, 14, "Error", 0.2f, 0.6f},
    {AudioTypes::BtnSlide, 15, "BtnSlide", 0.1f, 0.4f},
    {AudioTypes::EngineStart, 16, "EngineStart", 0.8f, 1.5f},
    {AudioTypes::DriftIndex, 17, "DriftIndex", 0.04f, 0.2f},
    {AudioTypes::LevelUp, 18, "LevelUp", 0.5f, 1.5f},
    {AudioTypes::Accelerator1, 19, "Accelerator1", 0.4f, 1.2f},
    {AudioTypes::Accelerator2, 20, "Accelerator2", 0.5f, 1.5f},
    {AudioTypes::Lost, 21, "Lost", 0.8f, 1.5f},
    {AudioTypes::NumberHit, 22, "NumberHit", 0.03f, 0.1f},
};

// Takes frame indices, not seconds, and does no clamping: to must be greater than from, since an
// empty range divides zero by zero, and must not exceed the frame count.
float WindowRms(const AudioClip& c, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += c.Sample(i) * c.Sample(i);
    return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

// Magnitude-weighted mean frequency of a Hann-windowed stretch, up to 16 kHz.
float Centroid(const AudioClip& c, float fromSeconds, float seconds) {
    const int rate = c.SampleRate();
    // The stretch is not clamped, so fromSeconds + seconds has to fit inside the clip. It also
    // needs at least two samples, because the window below divides by n - 1.
    const std::size_t n = static_cast<std::size_t>(seconds * rate);
    const std::size_t from = static_cast<std::size_t>(fromSeconds * rate);
    double weighted = 0, total = 0;
    // Probes are spaced by ratio, 3 percent apart, which is about 23 to the octave and some 195 in
    // all. Low octaves therefore count as much as high ones, and the result serves for comparing
    // stretches rather than as an exact mean. Each probe walks all n samples, so long windows are
    // slow.
    for (float f = 50; f < 16000; f *= 1.03f) {
        double re = 0, im = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // The weight falls to zero at both ends of the stretch; a hard cut there would add
            // frequencies that are not in the sound.
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1));
            const double x = c.Sample(from + i) * w;
            // Correlates with a cosine and a sine at the probe frequency, so the magnitude does
            // not depend on the phase at which the stretch begins.
            re += x * std::cos(2 * M_PI * f * i / rate);
            im -= x * std::sin(2 * M_PI * f * i / rate);
        }
        const double mag = std::sqrt(re * re + im * im);
        weighted += mag * f;
        total += mag;
    }
    // A silent stretch has no magnitude to divide by and answers 0.
    return total > 0 ? static_cast<float>(weighted / total) : 0.0f;
}

TEST(AudioTypes, EnumerationMatchesTheSoundKindList) {
    for (const KindCase& k : kKinds) {
        // The numbers matter as much as the names: the next test looks clips up with a separate
        // enum that shares only the values.
        EXPECT_EQ(static_cast<int>(k.kind), k.value) << k.name;
        EXPECT_STREQ(AudioTypeName(k.kind), k.name);
    }
    EXPECT_EQ(kAudioTypesCount, 23);
    // The last kind is 22, so 23 is the first number without a name.
    EXPECT_STREQ(AudioTypeName(static_cast<AudioTypes>(23)), "?");
}

TEST(SoundBank, EveryKindHasAShortAudibleUnclippedClip) {
    ASSERT_TRUE(Bank().IsBuilt());
    // The count covers the one-shots and the tyre screech variants together.
    ASSERT_EQ(Bank().Count(), static_cast<std::size_t>(kAudioTypesCount + SoundBank::kTyreScreechCount));
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        const AudioClip* c = Bank().Clip(k.kind);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Name(), k.name);
        EXPECT_EQ(c->Channels(), 1);
        EXPECT_EQ(c->SampleRate(), SoundBank::kDefaultSampleRate);
        EXPECT_GE(c->Length(), k.minSeconds);
        EXPECT_LE(c->Length(), k.maxSeconds);
        EXPECT_LE(c->Peak(), 1.0f);
        EXPECT_GT(c->Peak(), 0.3f);
        EXPECT_GT(c->Rms(), 0.05f);
        // A one-shot dies away inside its clip: no click when it stops.
        const std::size_t n = c->Frames();
        // Compares the last twentieth with the whole: in a 1 s clip, the final 50 ms must stay
        // under a quarter of the overall level.
        EXPECT_LT(WindowRms(*c, n - n / 20, n), 0.25f * c->Rms());
        EXPECT_EQ(c->Sample(n - 1), 0.0f);
    }
    // The game's own declaration of the kinds finds the same clips.
    enum class GameKinds { KillCar = 0, CoinGet = 6, NumberHit = 22 };
    EXPECT_EQ(Bank().Clip(GameKinds::CoinGet), Bank().Clip(AudioTypes::CoinGet));
    EXPECT_EQ(Bank().Clip(GameKinds::NumberHit)->Name(), "NumberHit");
    // The two numbers just outside the range, -1 and the count itself, give a null pointer rather
    // than a neighbouring clip.
    EXPECT_EQ(Bank().Clip(static_cast<AudioTypes>(-1)), nullptr);
    EXPECT_EQ(Bank().Clip(static_cast<AudioTypes>(kAudioTypesCount)), nullptr);
}

TEST(SoundBank, TyreScreechVariantsLoopSeamlessly) {
    ASSERT_EQ(Bank().TyreScreechCount(), 3);
    EXPECT_EQ(Bank().TyreScreech(3), nullptr);
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        const AudioClip* c = Bank().TyreScreech(v);
        ASSERT_NE(c, nullptr);
        EXPECT_GE(c->Length(), 0.5f);
        EXPECT_LE(c->Length(), 2.0f);
        EXPECT_LE(c->Peak(), 1.0f);
        EXPECT_GT(c->Rms(), 0.05f);
        // The jump from the last sample back to the first is no bigger than the
        // clip's own steps, and the level holds steady across the whole loop.
        const std::size_t n = c->Frames();
        double step = 0;
        for (std::size_t i = 1; i < n; ++i)
            step = std::max(step, static_cast<double>(std::fabs(c->Sample(i) - c->Sample(i - 1))));
        EXPECT_LE(std::fabs(c->Sample(0) - c->Sample(n - 1)), step);
        // Eight equal windows, each within 35 percent of the clip's level: with an RMS of 0.2 they
        // must lie between 0.13 and 0.27. The few frames left over by the division are not
        // measured.
        const std::size_t q = n / 8;
        for (std::size_t i = 0; i + q <= n; i += q)
            EXPECT_NEAR(WindowRms(*c, i, i + q), c->Rms(), 0.35f * c->Rms()) << "window at " << i;
    }
}

// Two stretches of the same clip, each window long, starting at early and late; rises tells which
// of them should sound higher.
struct Direction {
    AudioTypes kind;
    float early, late, window; // seconds
    bool rises;
};

TEST(SoundBank, SweepsGoTheWayTheirNamesSay) {
    const Direction cases[] = {
        {AudioTypes::PowerUp, 0.0f, 0.3f, 0.05f, true},
        {AudioTypes::Success, 0.0f, 0.23f, 0.07f, true},
        {AudioTypes::LevelUp, 0.0f, 0.28f, 0.06f, true},
        {AudioTypes::Accelerator1, 0.05f, 0.55f, 0.1f, true},
        {AudioTypes::Accelerator2, 0.05f, 0.8f, 0.1f, true},
        {AudioTypes::RopeFling, 0.02f, 0.2f, 0.08f, true},
        {AudioTypes::Lost, 0.02f, 0.85f, 0.15f, false},
        {AudioTypes::KillCar, 0.0f, 0.4f, 0.1f, false},
        {AudioTypes::BtnClickDown, 0.0f, 0.02f, 0.015f, false},
    };
    for (const Direction& d : cases) {
        SCOPED_TRACE(AudioTypeName(d.kind));
        const AudioClip& c = *Bank().Clip(d.kind);
        const float early = Centroid(c, d.early, d.window);
        const float late = Centroid(c, d.late, d.window);
        // The 1.15 margin keeps a barely moving pitch from passing: from 1000 Hz, a rise must get
        // above 1150 Hz and a fall below about 870 Hz.
        if (d.rises)
            EXPECT_GT(late, early * 1.15f) << early << " -> " << late;
        else
            EXPECT_LT(late, early / 1.15f) << early << " -> " << late;
    }
    // The final "go" of the countdown is clearly higher than the ticks before it.
    EXPECT_GT(Centroid(*Bank().Clip(AudioTypes::TimeCount2), 0.02f, 0.08f),
              1.5f * Centroid(*Bank().Clip(AudioTypes::TimeCount1), 0.02f, 0.08f));
}

TEST(SoundBank, SynthesisIsDeterministic) {
    for (AudioTypes kind : {AudioTypes::KillCar, AudioTypes::CoinReward, AudioTypes::EngineStart}) {
        // A synthesizer that carried random state from one call to the next would give other
        // samples here than in the bank.
        const AudioClip again = SoundBank::Synthesize(kind);
        const AudioClip& built = *Bank().Clip(kind);
        ASSERT_EQ(again.Frames(), built.Frames());
        for (std::size_t i = 0; i < again.Frames(); i += 97)
            ASSERT_EQ(again.Sample(i), built.Sample(i)) << AudioTypeName(kind) << " at " << i;
    }
    // For the screech only the length is compared. A variant that does not exist comes back as an
    // invalid clip, whereas the bank's lookup gives null.
    const AudioClip a = SoundBank::SynthesizeTyreScreech(1);
    EXPECT_EQ(a.Frames(), Bank().TyreScreech(1)->Frames());
    EXPECT_FALSE(SoundBank::SynthesizeTyreScreech(5).IsValid());
}

} // namespace
