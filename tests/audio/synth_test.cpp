/*
 * Checks the synthesis building blocks on small sounds made on the spot: envelope, tone, filtered
 * noise, normalising and WAV encoding. Pitch is judged by counting zero crossings and filtering by
 * summed energy, so no reference recording is needed.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"
#include "engine/audio/Wav.h"
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace td;
using namespace td::synth;

namespace {

TEST(Synth, EnvelopeFollowsAttackDecaySustainRelease) {
    // Attack 0.1 s, decay 0.2 s, sustain level 0.5, release 0.4 s. Held for 1 s, it is halfway
    // through its release at 1.2 s, which leaves 0.5 * 0.5 = 0.25.
    const Envelope env{0.1f, 0.2f, 0.5f, 0.4f, 1.0f};
    struct Case {
        float t, level;
    };
    const Case cases[] = {{-0.1f, 0.0f}, {0.0f, 0.0f}, {0.05f, 0.5f}, {0.1f, 1.0f}, {0.2f, 0.75f},
                          {0.3f, 0.5f},  {0.8f, 0.5f}, {1.2f, 0.25f}, {1.4f, 0.0f}, {2.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(env.Level(c.t, 1.0f), c.level, 1e-5f) << "t=" << c.t;
    // Released during the attack: falls from where it got to.
    EXPECT_NEAR(env.Level(0.25f, 0.05f), 0.5f * (1.0f - 0.2f / 0.4f), 1e-5f);
}

TEST(Synth, ToneHasItsPitchAndNormalisingLeavesHeadroom) {
    Buffer b(8000, 0.5f);
    Tone t;
    t.wave = Wave::Square;
    t.freq = 400;
    t.hold = 0.4f;
    t.gain = 3.0f; // far over full scale before normalising
    t.env = {0.01f, 0.0f, 1.0f, 0.05f, 1.0f};
    AddTone(b, t);
    // The mix is not clipped at full scale, so Normalize really has something to bring down.
    EXPECT_GT(Peak(b), 2.0f);
    Normalize(b, 0.9f);
    EXPECT_NEAR(Peak(b), 0.9f, 1e-6f);
    int crossings = 0;
    // A square wave changes sign twice a cycle, so 0.2 s at 400 Hz gives about 160 crossings. The
    // stretch lies after the attack and before the release at 0.4 s.
    for (std::size_t i = b.Index(0.1f); i < b.Index(0.3f); ++i)
        crossings += (b[i - 1] < 0) != (b[i] < 0) ? 1 : 0;
    EXPECT_NEAR(crossings, 2 * 400 * 0.2f, 4);
    // Note 69 is A at 440 Hz, and 12 semitones up doubles it.
    EXPECT_NEAR(MidiHz(69), 440.0f, 1e-3f);
    EXPECT_NEAR(MidiHz(81), 880.0f, 1e-2f);
}

TEST(Synth, LowPassTamesHighNoiseMoreThanHighPass) {
    auto energyAfter = [](FilterMode mode) {
        Buffer b(44100, 0.2f);
        Noise n;
        n.hold = 0.2f;
        n.gain = 1.0f;
        n.env = Envelope::Flat();
        n.filter = {mode, 500, 0, 0.707f};
        AddNoise(b, n);
        double e = 0;
        for (std::size_t i = 0; i < b.Size(); ++i)
            e += b[i] * b[i];
        return e;
    };
    const double white = energyAfter(FilterMode::None);
    EXPECT_LT(energyAfter(FilterMode::LowPass), 0.05 * white);  // 500 Hz of 22 kHz kept
    EXPECT_GT(energyAfter(FilterMode::HighPass), 0.85 * white); // almost all kept
}

TEST(Synth, WavHeaderDescribesTheClip) {
    AudioClip c = AudioClip::FromFloat("w", std::vector<float>{0.0f, 1.0f, -1.0f, 0.5f}, 2, 22050);
    std::vector<std::uint8_t> wav;
    ASSERT_TRUE(EncodeWav(c, wav));
    // A 44-byte header, then four samples of two bytes.
    ASSERT_EQ(wav.size(), 44u + 8u);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(wav[22], 2);                                                 // channels
    EXPECT_EQ(wav[24] | (wav[25] << 8), 22050);                            // rate
    EXPECT_EQ(static_cast<std::int16_t>(wav[46] | (wav[47] << 8)), 32767); // second sample, full scale
    // Three samples cannot be shared out evenly between two channels, so the clip is invalid.
    EXPECT_FALSE(AudioClip::FromFloat("bad", std::vector<float>{0.0f, 1.0f, 0.5f}, 2, 22050).IsValid());
    EXPECT_FALSE(EncodeWav(AudioClip{}, wav));
}

} // namespace
