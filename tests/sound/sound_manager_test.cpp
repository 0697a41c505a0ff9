/*
 * Plays effects through SoundManager's static calls and follows the pooled players that carry
 * them. A sound activates a SoundObject from the pool, engine ticks move its clip and fades along,
 * and at the end the object is deactivated and can be used again. The pool, the manager and its
 * bank are set up, and one frame is run, before a test plays anything.
 */
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefsStore.h"
#include "framework/ObjectPooler.h"
#include "ui/SoundManager.h"
#include <gtest/gtest.h>

using namespace td;

namespace {

struct SoundTest : ::testing::Test {
    std::unique_ptr<Prefs> prefs = Prefs::InMemory();
    Engine engine;
    AudioSystem audio{std::make_unique<NullAudioDevice>(32)};
    CorvidGames::ObjectPooler* pool = nullptr;
    SoundManager* sound = nullptr;

    void SetUp() override {
        Prefs::SetCurrent(prefs.get());
        engine.AddSystem(&audio);
        pool = engine.CreateObject("pool")->AddComponent<CorvidGames::ObjectPooler>();
        pool->ItemsToPool.push_back(CorvidGames::ObjPoolEntry::Of<SoundObject>(
            [](SceneObject* parent) {
                auto* o = Engine::Current().CreateObject("sound", parent);
                // Added before SoundObject, so the source is already on the object when that
                // component arrives.
                o->AddComponent<AudioSource>();
                o->AddComponent<SoundObject>();
                return o;
            },
            2, true));
        sound = engine.CreateObject("sound manager")->AddComponent<SoundManager>();
        sound->LoadDefaultBank();
        engine.Tick(1.0f / 60);
    }
    void TearDown() override { Prefs::SetCurrent(nullptr); }
    int InUse() const {
        int n = 0;
        // An active object counts as taken and an inactive one as back in the pool.
        for (auto* p : pool->PooledObjects)
            n += p->Object().ActiveInHierarchy();
        return n;
    }
};

} // namespace

TEST_F(SoundTest, TwoSoundsInOneFrameUseTwoPlayersThatComeBackWhenDone) {
    SoundManager::PlaySound(AudioTypes::CoinGet);
    SoundManager::PlaySound(AudioTypes::DriftIndex);
    EXPECT_EQ(InUse(), 2);
    EXPECT_EQ(audio.BusyChannelCount(), 2);
    // Two seconds of game time, enough for both clips to run out.
    for (int i = 0; i < 120; ++i)
        engine.Tick(1.0f / 60);
    EXPECT_EQ(InUse(), 0) << "players return to the pool once their clip ends";
}

TEST_F(SoundTest, ScreechFadesInAndStoppingMidFadeFadesOutFromWhereItGot) {
    // A first screech faded out leaves its player at volume 0; the next one fades in from there.
    SoundManager::PlayTireScreech(0.0f);
    engine.Tick(1.0f / 60);
    SoundManager::StopTireScreech(0.05f);
    // The 0.05 s fade takes three frames; the rest leave room for the stop and the return to the
    // pool.
    for (int i = 0; i < 10; ++i)
        engine.Tick(1.0f / 60);
    ASSERT_EQ(InUse(), 0);
    SoundManager::PlayTireScreech(0.2f);
    SoundObject* screech = sound->tireScreeching;
    ASSERT_NE(screech, nullptr);
    EXPECT_TRUE(screech->IsPlaying());
    // Three frames are 0.05 s of a 0.2 s fade, so the volume is still on its way up when the stop
    // comes.
    for (int i = 0; i < 3; ++i)
        engine.Tick(1.0f / 60);
    float reached = screech->volume();
    EXPECT_LT(reached, 1.0f);
    SoundManager::StopTireScreech(0.1f);
    engine.Tick(1.0f / 60);
    // A fade-in still running would have raised the volume, so a lower value shows that the
    // fade-out took over from the point reached.
    EXPECT_LT(screech->volume(), reached) << "the fade-in stopped; the fade-out runs";
    // The fade-out needs about six frames, and one has already run. The object is deactivated, not
    // destroyed, so the pointer can still be read afterwards.
    for (int i = 0; i < 12; ++i)
        engine.Tick(1.0f / 60);
    EXPECT_FLOAT_EQ(screech->volume(), 0.0f);
    EXPECT_FALSE(screech->Object().ActiveInHierarchy()) << "stopped, then back in the pool a frame later";
}

// Muting must not keep a clip from reaching its end, or its player would stay taken and the pool
// would drain while the sound is off.
TEST_F(SoundTest, SilentListenerStillCyclesPlayers) {
    audio.SetListenerVolume(0);
    SoundManager::PlaySound(AudioTypes::KillCar);
    EXPECT_EQ(InUse(), 1);
    for (int i = 0; i < 120; ++i)
        engine.Tick(1.0f / 60);
    EXPECT_EQ(InUse(), 0);
}
