#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MusicBank.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Engine.h"
#include "ui/MusicPlayer.h"
#include <gtest/gtest.h>

using namespace td;

namespace {

struct MusicTest : ::testing::Test {
    Engine engine;
    AudioSystem audio{std::make_unique<NullAudioDevice>(8)};
    MusicPlayer* music = nullptr;
    static constexpr float kDt = 1.0f / 60;

    void SetUp() override {
        engine.AddSystem(&audio);
        music = engine.CreateObject("music")->AddComponent<MusicPlayer>();
        music->Build();
        MusicBank::Shared().Build();
        music->UseBank(&MusicBank::Shared());
    }
    void Run(MusicPlayer::Target t, float seconds) {
        for (float s = 0; s < seconds; s += kDt)
            music->Step(t, kDt);
    }
};

} // namespace

TEST_F(MusicTest, FadesInThenCrossfadesIntoTheNextLevelsLoop) {
    Run({0, MusicPlayer::kRunGain}, 2.0f);
    EXPECT_EQ(music->PlayingLevel(), 0);
    EXPECT_FLOAT_EQ(music->FrontVolume(), 1.0f) << "faded in from silence";
    EXPECT_EQ(music->players[0]->Clip(), MusicBank::Shared().Loop(0));

    Run({1, MusicPlayer::kRunGain}, 0.5f);
    EXPECT_EQ(music->PlayingLevel(), 1);
    EXPECT_GT(music->FrontVolume(), 0.2f);
    EXPECT_GT(music->BackVolume(), 0.2f) << "both loops sound during the crossfade";
    EXPECT_EQ(audio.BusyChannelCount(), 2);
    // A full crossfade on top of the half second already run, so the fade has ended whatever the
    // constant's value.
    Run({1, MusicPlayer::kRunGain}, MusicPlayer::kCrossfadeSeconds);
    EXPECT_FLOAT_EQ(music->FrontVolume(), 1.0f);
    EXPECT_FLOAT_EQ(music->BackVolume(), 0.0f);
    EXPECT_EQ(audio.BusyChannelCount(), 1) << "the old loop stops once faded out";
}

TEST_F(MusicTest, DucksUnderAnEffectAndComesBack) {
    Run({0, MusicPlayer::kRunGain}, 2.0f);
    MusicPlayer::Duck();
    music->Step({0, MusicPlayer::kRunGain}, kDt);
    // One step must bring at least 80% of the duck: with a depth of 0.5 the volume would have to
    // be below 0.6.
    EXPECT_LT(music->FrontVolume(), 1.0f - MusicPlayer::kDuckDepth * 0.8f);
    Run({0, MusicPlayer::kRunGain}, MusicPlayer::kDuckSeconds + 0.05f);
    EXPECT_FLOAT_EQ(music->FrontVolume(), 1.0f);
}

TEST_F(MusicTest, MoodsSetTheLevelAndTheSoundSwitchSilencesIt) {
    struct Case {
        float gain;
        float expected;
    };
    // Each case starts from the volume the last one left, so the zero in the middle tests a fade
    // to silence and then a rise out of it.
    for (Case c : {Case{MusicPlayer::kMenuGain, MusicPlayer::kMenuGain}, Case{0.0f, 0.0f},
                   Case{MusicPlayer::kPausedGain, MusicPlayer::kPausedGain}}) {
        Run({0, c.gain}, MusicPlayer::kMoodSeconds + 0.1f);
        EXPECT_FLOAT_EQ(music->FrontVolume(), c.expected);
    }
    Run({0, MusicPlayer::kRunGain}, MusicPlayer::kMoodSeconds + 0.1f);
    EXPECT_GT(music->players[0]->EffectiveVolume(), 0.0f);
    // The player's own gain is left as it was; the silence comes from the listener volume, which
    // EffectiveVolume() takes into account.
    audio.SetListenerVolume(0); // the sound switch
    EXPECT_EQ(music->players[0]->EffectiveVolume(), 0.0f);
}
