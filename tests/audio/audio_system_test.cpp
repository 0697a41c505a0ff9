/*
 * Sound playback is tested without sound hardware: a null device keeps the channels, positions and
 * volumes, and the tests read them back. A test makes a source in the engine, plays it, then ticks
 * the engine in fixed 1/60 s frames, which moves the playback clock along. Expectations compare
 * three views of the same sound: the source, the audio system's busy count and mix gain, and the
 * device's channel. Clips are referred to by address, so they have to outlive their playback, and
 * the audio system is destroyed before the engine that holds the sources.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace td;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The samples are a constant 0.25, so the clip's peak is known and one voice is too quiet to make
// the mix turn it down. At the default rate 0.5 s gives 500 mono samples, which is 30 frames of
// kFrame.
AudioClip MakeClip(float seconds, int rate = 1000) {
    std::vector<float> s(static_cast<std::size_t>(seconds * rate), 0.25f);
    return AudioClip::FromFloat("test", std::move(s), 1, rate);
}

struct AudioTest : ::testing::Test {
    // Declared before the audio system because the sources live inside the engine and outlast the
    // system in each test.
    Engine engine;
    // Borrowed from the system, which owns the device: the pointer dangles once audio is reset.
    NullAudioDevice* dev = nullptr;
    std::unique_ptr<AudioSystem> audio;
    AudioClip half = MakeClip(0.5f);

    void SetUp() override {
        auto d = std::make_unique<NullAudioDevice>(32);
        // The raw pointer has to be taken before the move, which leaves d empty.
        dev = d.get();
        audio = std::make_unique<AudioSystem>(std::move(d));
        engine.AddSystem(audio.get());
    }
    // Member destruction alone would drop the clip first, since it is declared last. Resetting
    // here ends the system while both the clip and the engine still exist.
    void TearDown() override { audio.reset(); }

    AudioSource* Source(const AudioClip* clip, bool loop = false) {
        auto* s = engine.CreateObject("speaker")->AddComponent<AudioSource>();
        s->SetClip(clip);
        s->SetLoop(loop);
        return s;
    }
    // Matches the clip's address, not its samples, and returns the lowest channel that holds it,
    // or -1. With two sources on one clip it can't tell them apart, so tests that need separate
    // channels make separate clips.
    int ChannelOf(const AudioClip* clip) const {
        for (int i = 0; i < dev->ChannelCount(); ++i)
            if (dev->ClipOn(i) == clip) return i;
        return -1;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Tick(kFrame);
    }
};

TEST_F(AudioTest, NullDeviceEndsPlaybackWhenTheClipWould) {
    AudioSource* s = Source(&half);
    s->Play();
    ASSERT_TRUE(s->IsPlaying());
    Frames(29); // 0.483 s
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(audio->BusyChannelCount(), 1);
    Frames(1); // 0.5 s
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(audio->BusyChannelCount(), 0);
    EXPECT_EQ(dev->PlayingCount(), 0);
}

// With engine time switched off, two seconds of frames leave a half-second clip untouched. The
// explicit steps then add up to 0.49 s, just short of the end, and 0.51 s, just past it.
TEST_F(AudioTest, ExplicitAdvanceDrivesTheClockInsteadOfFrames) {
    audio->SetAdvanceWithEngineTime(false);
    AudioSource* s = Source(&half);
    s->Play();
    Frames(120);
    EXPECT_TRUE(s->IsPlaying());
    audio->Advance(0.49);
    EXPECT_TRUE(s->IsPlaying());
    audio->Advance(0.02);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioTest, LoopingSourceKeepsPlayingUntilStopped) {
    AudioSource* s = Source(&half, true);
    s->Play();
    const int ch = ChannelOf(&half);
    ASSERT_GE(ch, 0);
    Frames(10 * 60 + 7); // ten seconds: twenty laps and a bit
    EXPECT_TRUE(s->IsPlaying());
    // 600 of the 607 frames are exactly twenty laps of 30 frames, so the position is what the last
    // 7 frames add, about 0.117 s. A loop that restarted at zero without carrying the remainder
    // could drift away from this.
    EXPECT_NEAR(dev->Position(ch), 7 * kFrame, 1e-3);
    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(dev->PlayingCount(), 0);
}

TEST_F(AudioTest, PlayRestartsAndTwoSourcesInOneFrameBothPlay) {
    AudioClip other = MakeClip(0.5f);
    AudioSource* a = Source(&half);
    AudioSource* b = Source(&other);
    a->Play();
    b->Play();
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_NE(ChannelOf(&half), ChannelOf(&other));
    Frames(20);
    a->Play(); // from the start again, on the same channel
    EXPECT_NEAR(dev->Position(ChannelOf(&half)), 0.0, 1e-9);
    // Counted from its restart, a is 20 frames in (0.33 s) and still sounds. The other source has
    // had 40 frames (0.67 s), past its 0.5 s end.
    Frames(20);
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_FALSE(b->IsPlaying());
}

// One row of factors with the product the channel should get. Each factor is clamped before
// multiplying, and muted forces zero.
struct VolumeCase {
    float source, group, parent, listener;
    bool muted;
    float expected;
};

TEST_F(AudioTest, ChannelVolumeIsSourceTimesGroupsTimesListener) {
    const VolumeCase cases[] = {
        {1.0f, 1.0f, 1.0f, 1.0f, false, 1.0f},     {0.5f, 1.0f, 1.0f, 1.0f, false, 0.5f},
        {1.0f, 0.5f, 1.0f, 1.0f, false, 0.5f},     {0.5f, 0.5f, 0.5f, 1.0f, false, 0.125f},
        {0.8f, 0.5f, 1.0f, 0.5f, false, 0.2f},     {1.0f, 1.0f, 1.0f, 0.0f, false, 0.0f},
        {1.0f, 1.0f, 1.0f, 1.0f, true, 0.0f},      {1.0f, 2.0f, -1.0f, 1.0f, false, 0.0f}, // clamped to 0..1
        {0.25f, 0.4f, 1.0f, 0.75f, false, 0.075f},
    };
    AudioMixerGroup* parent = audio->CreateGroup("Master");
    // The group hangs under the parent, so its sounds are scaled by both volumes: 0.5 for source,
    // group and parent gives 0.125.
    AudioMixerGroup* group = audio->CreateGroup("Effects", 1.0f, parent);
    EXPECT_EQ(audio->FindGroup("Effects"), group);
    EXPECT_EQ(audio->FindGroup("Music"), nullptr);
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " x " << c.group << " x " << c.parent << " x "
                                        << c.listener << (c.muted ? " muted" : ""));
        group->SetVolume(c.group);
        parent->SetVolume(c.parent);
        audio->SetListenerVolume(c.listener);
        audio->SetMuted(c.muted);
        AudioSource* s = Source(&half);
        s->SetVolume(c.source);
        s->SetOutputGroup(group);
        s->Play();
        EXPECT_NEAR(s->EffectiveVolume(), c.expected, 1e-6f);
        EXPECT_NEAR(dev->Volume(ChannelOf(&half)), c.expected, 1e-6f);
        // Frees the channel, so that in the next row ChannelOf finds the new source and not this
        // one.
        s->Stop();
    }
}

TEST_F(AudioTest, VolumeChangesReachAPlayingChannelByTheEndOfTheFrame) {
    AudioMixerGroup* group = audio->CreateGroup("Tyres");
    AudioSource* s = Source(&half, true);
    s->SetOutputGroup(group);
    s->Play();
    const int ch = ChannelOf(&half);
    s->SetVolume(0.5f);
    group->SetVolume(0.5f);
    // Source and group changes are checked after one tick, whereas the listener change below is
    // checked with no tick in between.
    Frames(1);
    EXPECT_NEAR(dev->Volume(ch), 0.25f, 1e-6f);
    AudioListener::SetVolume(0.0f); // the game's sound switch: at once
    EXPECT_EQ(AudioListener::Volume(), 0.0f);
    EXPECT_EQ(dev->Volume(ch), 0.0f);
    EXPECT_TRUE(s->IsPlaying()); // silent, but still playing
}

TEST_F(AudioTest, AppPauseHoldsEverySoundAndResumeContinuesWhereItStopped) {
    AudioSource* s = Source(&half);
    s->Play();
    Frames(15); // 0.25 s in
    const int ch = ChannelOf(&half);
    audio->SetAppPaused(true);
    EXPECT_TRUE(dev->IsPaused(ch));
    // A sound started during the pause has to be held as well. It counts as playing, but its 0.2 s
    // begin to run at the resume.
    AudioClip late = MakeClip(0.2f);
    AudioSource* during = Source(&late);
    during->Play();
    EXPECT_TRUE(dev->IsPaused(ChannelOf(&late)));
    Frames(120);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_TRUE(during->IsPlaying());
    EXPECT_NEAR(dev->Position(ch), 0.25, 1e-3);

    audio->SetAppPaused(false);
    EXPECT_FALSE(dev->IsPaused(ch));
    // 15 frames were played before the pause, so 14 more reach 0.483 s and the one after that
    // reaches the 0.5 s end. The 120 paused frames count for nothing.
    Frames(14);
    EXPECT_TRUE(s->IsPlaying());
    Frames(1);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_FALSE(during->IsPlaying()); // 0.2 s after the resume
}

TEST_F(AudioTest, DisablingOrDestroyingASourceFreesItsChannel) {
    AudioSource* a = Source(&half, true);
    AudioSource* b = Source(&half, true);
    a->Play();
    b->Play();
    ASSERT_EQ(audio->BusyChannelCount(), 2);
    // Deactivation is checked at once, but the destroyed object's channel is checked after a frame
    // has run.
    a->Object().SetActive(false);
    EXPECT_FALSE(a->IsPlaying());
    engine.Destroy(&b->Object());
    Frames(1);
    EXPECT_EQ(audio->BusyChannelCount(), 0);
    EXPECT_EQ(dev->PlayingCount(), 0);
}

TEST_F(AudioTest, PlayIsRefusedWithoutClipOrWhileInactive) {
    int warnings = 0;
    // The log's listener list outlives this test and the callback captures a local by reference,
    // so it has to be removed by its id at the end.
    const int id = Log::LogMessageReceived().Add([&](LogLevel l, std::string_view) {
        if (l == LogLevel::Warning) ++warnings;
    });
    AudioSource* none = Source(nullptr);
    none->Play();
    EXPECT_FALSE(none->IsPlaying());
    AudioSource* off = Source(&half);
    off->SetEnabled(false);
    off->Play();
    EXPECT_FALSE(off->IsPlaying());
    EXPECT_EQ(warnings, 2);
    EXPECT_EQ(dev->PlayingCount(), 0);
    Log::LogMessageReceived().Remove(id);
}

TEST_F(AudioTest, WhenEveryChannelIsBusyTheOldestOneShotIsCut) {
    AudioClip loopClip = MakeClip(0.5f);
    AudioSource* loop = Source(&loopClip, true);
    loop->Play();
    // Forty different sounds (copies of one sound stop at kMaxVoicesPerClip on their own).
    std::vector<AudioClip> clips;
    // The clips are all made before any source takes an address, because growing the vector would
    // move them and leave the sources with stale pointers.
    for (int i = 0; i < 40; ++i)
        clips.push_back(MakeClip(0.5f));
    std::vector<AudioSource*> shots;
    for (int i = 0; i < 40; ++i) {
        shots.push_back(Source(&clips[i]));
        shots.back()->Play();
    }
    EXPECT_TRUE(loop->IsPlaying());
    int playing = 0;
    for (int i = 0; i < 40; ++i)
        playing += shots[i]->IsPlaying() ? 1 : 0;
    // The loop holds one of the 32 channels, though it is the oldest sound, which leaves 31 for
    // the one-shots. The first nine of the forty, 0 to 8, are therefore cut and 9 to 39 play on.
    EXPECT_EQ(playing, 31);
    EXPECT_FALSE(shots[8]->IsPlaying());
    EXPECT_TRUE(shots[9]->IsPlaying());
    EXPECT_TRUE(shots[39]->IsPlaying());
}

TEST_F(AudioTest, SystemGoneBeforeTheEngineLeavesSourcesHarmless) {
    AudioSource* s = Source(&half, true);
    s->Play();
    // The device goes with the system, so dev must not be used after this. TearDown resets the
    // pointer again, which does nothing when it is empty.
    audio.reset();
    EXPECT_FALSE(s->IsPlaying());
    s->Play(); // logged, dropped
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(AudioListener::Volume(), 1.0f);
}

TEST(AudioOptions, MuteOptionSilencesWhateverTheListenerSays) {
    Engine engine;
    // The last option is the mute. The system is declared after the engine so that it is destroyed
    // first, as in the fixture.
    AudioSystem audio(AudioSystemOptions{AudioBackend::Null, 8, 44100, true});
    engine.AddSystem(&audio);
    EXPECT_STREQ(audio.BackendName(), "null");
    EXPECT_EQ(audio.ChannelCount(), 8);
    AudioClip clip = MakeClip(0.3f);
    auto* s = engine.CreateObject("speaker")->AddComponent<AudioSource>();
    s->SetClip(&clip);
    audio.SetListenerVolume(1.0f);
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(s->EffectiveVolume(), 0.0f);
    // The cast holds because the null backend was asked for and its name checked above.
    EXPECT_EQ(static_cast<NullAudioDevice&>(audio.Device()).Volume(0), 0.0f);
}

} // namespace

TEST_F(AudioTest, ABurstOfOneSoundKeepsAFewCopiesAndTheMixUnderFullScale) {
    // Coins pouring in: the same clip started every frame.
    AudioClip coin = AudioClip::FromFloat("coin", std::vector<float>(500, 0.8f), 1, 1000);
    AudioClip music = AudioClip::FromFloat("music", std::vector<float>(5000, 0.5f), 1, 1000);
    AudioSource* loop = Source(&music, true);
    loop->Play();
    EXPECT_FLOAT_EQ(dev->Volume(ChannelOf(&music)), 1.0f) << "alone, the music is not turned down";
    std::vector<AudioSource*> coins;
    for (int i = 0; i < 10; ++i) {
        coins.push_back(Source(&coin));
        coins.back()->Play();
        // What the channels would sum to at the loudest: never past the ceiling.
        float sum = 0;
        int copies = 0;
        for (int ch = 0; ch < dev->ChannelCount(); ++ch)
            if (const AudioClip* c = dev->ClipOn(ch)) {
                sum += c->Peak() * dev->Volume(ch);
                copies += c == &coin ? 1 : 0;
            }
        // Read before the next tick, so starting a sound has to lower the channel volumes itself
        // and not leave it to the end of the frame.
        EXPECT_LE(sum, AudioSystem::kMixCeiling + 1e-4f) << "after coin " << i;
        EXPECT_EQ(copies, std::min(i + 1, AudioSystem::kMaxVoicesPerClip));
        Frames(1);
    }
    EXPECT_TRUE(coins.back()->IsPlaying()) << "the newest copy plays";
    EXPECT_FALSE(coins.front()->IsPlaying()) << "the oldest gave way";
    EXPECT_TRUE(loop->IsPlaying());
    EXPECT_LT(audio->MixGain(), 1.0f);
    // Once the burst is over the mix comes back up, smoothly.
    Frames(30); // the last coins end
    // The last coin has had 31 frames by now and ended a moment ago, so the gain is caught while
    // it is still rising.
    const float coming = audio->MixGain();
    EXPECT_LT(coming, 1.0f) << "not in one jump";
    Frames(90);
    EXPECT_GT(audio->MixGain(), coming);
    EXPECT_FLOAT_EQ(audio->MixGain(), 1.0f);
    EXPECT_FLOAT_EQ(dev->Volume(ChannelOf(&music)), 1.0f);
}

// The per-frame passes walk only as far as the highest busy channel: a sound left playing above
// freed channels, or below a freed top channel, still gets its volume, its end and its headroom.
TEST_F(AudioTest, ASoundLeftOnAnyChannelAfterOthersEndIsStillMixedAndEnded) {
    // The short clip lasts 6 frames and the loud one 120, so 12 frames end the short ones and
    // leave the loud one well short of its end.
    AudioClip shortClip = MakeClip(0.1f);
    AudioClip loud = AudioClip::FromFloat("loud", std::vector<float>(2000, 0.9f), 1, 1000);
    struct Case {
        const char* name;
        bool keepTop; // the surviving sound is on the highest channel, not the lowest
    };
    for (const Case& k : {Case{"above freed channels", true}, Case{"below a freed top channel", false}}) {
        SCOPED_TRACE(k.name);
        AudioSource* a = Source(k.keepTop ? &shortClip : &loud);
        AudioSource* b = Source(&shortClip);
        AudioSource* c = Source(k.keepTop ? &loud : &shortClip);
        a->Play();
        b->Play();
        c->Play();
        AudioSource* kept = k.keepTop ? c : a;
        // Looked up once and kept: when a second source plays the same clip later, ChannelOf could
        // return that one's channel instead.
        const int ch = ChannelOf(&loud);
        // Channels are handed out from the lowest free one, so the third sound started is on
        // channel 2 and the first on channel 0.
        ASSERT_EQ(ch, k.keepTop ? 2 : 0);
        Frames(12); // the short sounds end
        EXPECT_EQ(audio->BusyChannelCount(), 1);
        EXPECT_TRUE(kept->IsPlaying());
        kept->SetVolume(0.5f);
        Frames(1);
        // Compared with the current gain and not with a plain 0.5, since the three opening sounds
        // peaked at 1.4 together and the mix may still be recovering.
        EXPECT_FLOAT_EQ(dev->Volume(ch), 0.5f * audio->MixGain()) << "the new volume, through the mix";
        // A second loud sound: the two summed peaks pass the ceiling, so both are turned down.
        AudioSource* other = Source(&loud);
        other->SetVolume(1.0f);
        other->Play();
        // At half volume the kept sound peaks at 0.45, and the new one adds 0.9, which makes 1.35.
        Frames(1);
        EXPECT_LT(audio->MixGain(), 1.0f);
        EXPECT_FLOAT_EQ(dev->Volume(ch), 0.5f * audio->MixGain());
        Frames(150); // both end
        EXPECT_FALSE(kept->IsPlaying());
        // The next case depends on this too: its channel numbers start from 0 again because
        // nothing is left playing.
        EXPECT_EQ(audio->BusyChannelCount(), 0);
        EXPECT_EQ(dev->PlayingCount(), 0);
        Frames(120); // the mix recovers once nothing plays
        EXPECT_FLOAT_EQ(audio->MixGain(), 1.0f);
    }
}
