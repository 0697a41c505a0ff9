// The first-curves lesson on a real track: it freezes the game at the first curve,
// waits for the finger, runs time only while the finger is down, freezes again at
// the release point and eases time back in on real time; it runs at the first
// two curves and never again.
#include "GameplayFixture.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Time.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiSystem.h"
#include "game/Tutorial.h"
#include "progress/CarUserDataManager.h"
#include "scenes/TutorialHud.h"

using namespace gameplay_test;

namespace {

struct TutorialTest : ::testing::Test {
    TrackWorld w;
    td::InputSystem input;
    td::AudioSystem audio{std::make_unique<td::NullAudioDevice>(8)};
    Tutorial* tutorial = nullptr;
    CarUserDataManager* user = nullptr;
    bool touching = false;
    float baseStep = 0;

    void SetUp() override {
        td::Random::InitState(11);
        td::Time::SetTimeScale(1);
        baseStep = td::Time::fixedDeltaTime();
        w.engine.AddSystem(&input);
        w.engine.AddSystem(&audio);
        user = w.engine.CreateObject("UserData")->AddComponent<CarUserDataManager>();
        w.Build(20);
        w.engine.CreateObject("InputManager")->AddComponent<InputManager>();
        w.AddGameManager();
        tutorial = BuildTutorialHud(w.engine);
        w.gm->Tutorial = tutorial;
        w.Tick();
        w.gm->StartGame();
    }
    void TearDown() override {
        td::Time::SetTimeScale(1);
        td::Time::SetFixedDeltaTime(baseStep);
        w.engine.RemoveSystem(&audio);
        w.engine.RemoveSystem(&input);
    }

    void Touch(bool down) {
        if (down == touching) return;
        if (down)
            input.InjectTouchBegin(1, {360, 640});
        else
            input.InjectTouchEnd(1, {360, 640});
        touching = down;
    }
    // Ticks until the hint shows; false after `limit` frames.
    bool TickUntil(Tutorial::Hint hint, int limit = 60 * 20) {
        for (int i = 0; i < limit; ++i) {
            if (tutorial->Current() == hint) return true;
            w.Tick();
        }
        return tutorial->Current() == hint;
    }
    td::Vec3 CarAt() const { return w.PlayerCar().Object().Position(); }
};

TEST_F(TutorialTest, AFingerKeptDownFromTheFirstHintIsGuidedThroughTheCurve) {
    Car& car = w.PlayerCar();
    ASSERT_TRUE(TickUntil(Tutorial::Hint::TapAndHold));
    EXPECT_EQ(td::Time::timeScale(), 0.0f);
    EXPECT_FLOAT_EQ(td::Time::fixedDeltaTime(), baseStep * 0.5f);
    EXPECT_TRUE(car.isTutorialInProgress);
    EXPECT_EQ(td::AudioListener::Volume(), 0.0f) << "the lesson plays in silence";
    EXPECT_FALSE(car.IsRotationStarted);

    // Frozen: the car stays put and the hint's fade still completes on real time.
    const td::Vec3 frozenAt = CarAt();
    w.Tick(20);
    EXPECT_EQ(CarAt(), frozenAt);
    EXPECT_FLOAT_EQ(tutorial->cg()->Alpha(), 1.0f);

    Touch(true);
    w.Tick(50); // under a second of real time: the hint waits
    EXPECT_EQ(tutorial->Current(), Tutorial::Hint::TapAndHold);
    EXPECT_EQ(CarAt(), frozenAt);
    w.Tick(12);
    EXPECT_EQ(tutorial->Current(), Tutorial::Hint::None);
    w.Tick();
    EXPECT_EQ(td::Time::timeScale(), 1.0f);

    // Held all along: the car circles the pin until the release point, where time stops again.
    ASSERT_TRUE(TickUntil(Tutorial::Hint::Release, 60 * 10));
    EXPECT_TRUE(car.IsRotationStarted);
    EXPECT_TRUE(car.isTutorialReleaseTime);
    w.Tick(30);
    EXPECT_EQ(td::Time::timeScale(), 0.0f);
    EXPECT_EQ(tutorial->Current(), Tutorial::Hint::Release) << "waits for the finger to lift";
    EXPECT_EQ(user->TutorialShowCounter(), 0);

    Touch(false);
    w.Tick(2);
    EXPECT_EQ(tutorial->Current(), Tutorial::Hint::None);
    EXPECT_FALSE(car.isTutorialInProgress);
    EXPECT_FALSE(car.isTutorialReleaseTime);
    EXPECT_EQ(user->TutorialShowCounter(), 1);
    EXPECT_EQ(td::Prefs::Current().GetInt(CarUserDataManager::TutorialShowCounterKey, 0), 1);
    // The ramp: about halfway after a quarter second of real time, whole after half a second.
    w.Tick(13);
    EXPECT_NEAR(td::Time::timeScale(), 0.5f, 0.07f);
    w.Tick(20);
    EXPECT_EQ(td::Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(td::Time::fixedDeltaTime(), baseStep);
    EXPECT_FALSE(car.IsRotationStarted) << "the car let go with the finger";
    EXPECT_FALSE(w.gm->IsFinished());
}

TEST_F(TutorialTest, LiftingDuringTheGuidedHoldFreezesAndAsksToHoldEachTime) {
    ASSERT_TRUE(TickUntil(Tutorial::Hint::TapAndHold));
    Touch(true);
    w.Tick(62);
    ASSERT_EQ(tutorial->Current(), Tutorial::Hint::None);
    for (int round = 0; round < 2; ++round) {
        Touch(false);
        w.Tick(2);
        EXPECT_EQ(td::Time::timeScale(), 0.0f) << round;
        EXPECT_EQ(tutorial->Current(), Tutorial::Hint::Hold) << round;
        const td::Vec3 at = CarAt();
        w.Tick(10);
        EXPECT_EQ(CarAt(), at) << "frozen while lifted";
        EXPECT_TRUE(w.PlayerCar().isTutorialInProgress) << "the car keeps the rope";
        Touch(true);
        w.Tick(2);
        EXPECT_EQ(td::Time::timeScale(), 1.0f) << round;
        EXPECT_EQ(tutorial->Current(), Tutorial::Hint::None) << round;
        w.Tick(3);
    }
}

TEST_F(TutorialTest, RunsAtTheFirstTwoCurvesOnlyAndTheSoundComesBackAfter) {
    user->SetIsSoundDisabled(false);
    int lessons = 0;
    for (int frame = 0; frame < 60 * 40 && !w.gm->IsFinished(); ++frame) {
        const Tutorial::Hint hint = tutorial->Current();
        if (hint == Tutorial::Hint::TapAndHold) Touch(true);
        if (hint == Tutorial::Hint::Release && touching) {
            Touch(false);
            ++lessons;
        }
        w.Tick();
        if (user->TutorialShowCounter() >= 2 && !w.PlayerCar().IsTutorialRunning() &&
            td::AudioListener::Volume() == 1.0f)
            break;
    }
    EXPECT_EQ(lessons, 2);
    EXPECT_EQ(user->TutorialShowCounter(), 2);
    EXPECT_EQ(td::AudioListener::Volume(), 1.0f) << "restored at the first curve after the lessons";
    // The car goes on; no third lesson.
    for (int frame = 0; frame < 60 * 10 && !w.gm->IsFinished(); ++frame) {
        EXPECT_EQ(tutorial->Current(), Tutorial::Hint::None);
        w.Tick();
    }
}

} // namespace
