// A level in play: its countdown and the crash when time is up, the finish line
// with its fireworks and the places it counts, and the obstacles a car knocks loose.
#include "GameplayFixture.h"
#include "car/EndLine.h"
#include "car/Obstacle.h"
#include "common/RunEvents.h"
#include "common/RunState.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/UiText.h"
#include "levels/LevelFactory.h"
#include "levels/LevelManager.h"
#include "track/DirectRoad.h"

using namespace gameplay_test;
using CorvidGames::BaseLevel;

namespace {

// Makes a level of ten straight pieces with no coins or obstacles. Each preference key is a letter
// plus the name, so level "2" has its lock under "o2", and tests read the saved results by these
// short keys.
BaseLevel StraightLevel(const std::string& name, LevelModeTypes type) {
    BaseLevel l;
    l.Name = name;
    l.Type = type;
    l.LevelRetryTimesKey = "r" + name;
    l.LevelPlayTimeKey = "p" + name;
    l.LevelStarKey = "s" + name;
    l.LevelFinishKey = "f" + name;
    l.LevelLockedKey = "o" + name;
    l.entry.LevelRoadString = "2 2 2 2 2 2 2 2 2 2";
    // These lists run parallel to the road string, one entry for each of its ten pieces.
    l.entry.ShowCoinString = l.entry.CoinPositionString = l.entry.ObstacleString = "0 0 0 0 0 0 0 0 0 0";
    l.entry.levelModeTypes = type;
    l.entry.FinishTime = 60;
    // Limits in seconds for the three ratings, the fastest first; a test that needs the time to
    // run out shortens FinishTime itself.
    l.entry.FinishTimeFirst = 10;
    l.entry.FinishTimeSecond = 20;
    l.entry.FinishTimeThird = 30;
    l.entry.RewardFirst = 5;
    l.entry.RewardSecond = 10;
    l.entry.RewardThird = 20;
    return l;
}

// Holds a level in play on top of a TrackWorld, whose destructor switches the static level mode
// off again, so one test's mode does not leak into the next.
struct LevelModeTest : ::testing::Test {
    TrackWorld w;
    CorvidGames::LevelFactory* levels = nullptr;
    td::UiText* timer = nullptr;

    // Lays the first of `list` as the level in play and starts it.
    void Start(std::vector<BaseLevel> list) {
        auto* manager = w.engine.CreateObject("LevelManager")->AddComponent<CorvidGames::LevelManager>();
        manager->levelList = std::move(list);
        levels = w.engine.CreateObject("LevelFactory")->AddComponent<CorvidGames::LevelFactory>();
        levels->currentLevel = 0;
        levels->isLevelMode = true;
        RoadFactory::LevelModeOn = true;
        RoadFactory& f = w.Build();
        // The level must reach the factory before the first tick, because that tick lays the
        // opening pieces.
        ASSERT_TRUE(levels->ApplyToTrack(f));
        w.AddGameManager();
        timer = w.engine.CreateObject("Timer")->AddComponent<td::UiText>();
        w.gm->timerText = timer;
        w.Tick();
        w.gm->StartGame();
    }
    // Ticks at 60 frames a second and stops as soon as a result exists. It also returns quietly
    // when the time runs out without one, so callers check LevelResult before they read it.
    void RunUntilEnd(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !w.gm->LevelResult(); ++i)
            w.Tick();
    }
};

TEST_F(LevelModeTest, TheCountdownShowsColonsAndTimeUpCrashesTheCarIntoARetry) {
    BaseLevel l = StraightLevel("1", LevelModeTypes::Timing);
    // Short enough to expire on the road: the 30 ticks below are 0.5 seconds, and an even
    // countdown would then still show 1.0.
    l.entry.FinishTime = 1.5f;
    Start({l, StraightLevel("2", LevelModeTypes::Timing)});
    w.Tick(30);
    // Eased: after a third of the time, more than a third is gone.
    EXPECT_LT(w.gm->LeftTime(), 1.0f);
    EXPECT_GT(w.gm->LeftTime(), 0.0f);
    EXPECT_NE(timer->Text().find(':'), std::string::npos) << timer->Text();
    EXPECT_EQ(timer->Text().find('.'), std::string::npos) << timer->Text();
    EXPECT_FALSE(w.gm->IsLevelInterrupt());

    RunUntilEnd(3);
    ASSERT_NE(w.gm->LevelResult(), nullptr);
    EXPECT_TRUE(w.gm->IsFinished());
    const CorvidGames::LevelEndResult& r = *w.gm->LevelResult();
    EXPECT_EQ(r.rateString, "NO CUP");
    EXPECT_EQ(r.nextLevelString, "RETRY");
    EXPECT_EQ(r.finishString, "Drive 1.50s");
    EXPECT_EQ(w.prefs->GetInt("r1"), 1);
    // The key holds 1 once a level is open, despite the field's name, so 0 here means that the
    // failed drive did not open level 2.
    EXPECT_EQ(w.prefs->GetInt("o2"), 0);
    EXPECT_FALSE(timer->Object().ActiveSelf());
}

TEST_F(LevelModeTest, CrossingTheFinishLineRatesTheDriveOpensTheNextLevelAndLightsTheFireworks) {
    Start({StraightLevel("1", LevelModeTypes::Obstacle), StraightLevel("2", LevelModeTypes::Timing),
           StraightLevel("3", LevelModeTypes::Timing)});
    RoadObject* finish = w.Road(6);
    auto* straight = dynamic_cast<DirectRoad*>(finish);
    ASSERT_NE(straight, nullptr);
    // The finish line must already be active on this piece, or the run below could never cross it.
    ASSERT_TRUE(straight->endLineObj->ActiveSelf());
    RunUntilEnd(20);
    ASSERT_NE(w.gm->LevelResult(), nullptr);
    const CorvidGames::LevelEndResult& r = *w.gm->LevelResult();
    // About 18.5 units at 5 a second: three stars for under ten seconds.
    EXPECT_EQ(r.rateString, "Gold");
    EXPECT_TRUE(r.isFinishLevel);
    EXPECT_EQ(r.nextLevelString, "Next");
    EXPECT_EQ(w.prefs->GetInt("o2"), 1);
    EXPECT_EQ(w.prefs->GetInt("s1"), 3);
    // The factory has moved on from index 0, so level "2" is now the current one.
    EXPECT_EQ(levels->currentLevel, 1);
    EXPECT_TRUE(straight->EndLineLeft->IsPlaying());
    EXPECT_TRUE(straight->EndLineRight->IsPlaying());
}

TEST_F(LevelModeTest, TheFinishLineCountsEachOpponentOnceAheadOfThePlayerAndStartsOverWhenReused) {
    Start({StraightLevel("1", LevelModeTypes::Racing)});
    auto* straight = dynamic_cast<DirectRoad*>(w.Road(6));
    auto* line = straight->endLineObj->GetComponent<EndLine>();
    ASSERT_NE(line, nullptr);
    Car* a = BuildCar(w.engine, "A", true, 1, nullptr);
    Car* b = BuildCar(w.engine, "B", true, 2, nullptr);
    Car* wreck = BuildCar(w.engine, "C", true, 3, nullptr);
    // A wrecked car may still touch the line, but must not take a place.
    wreck->KillOtherCar();
    int place = 0;
    // The listener holds a reference to the local place, so it is removed by its id before the
    // test ends; the event itself outlives this function.
    const auto id = RunEvents::LevelFinishCrossed().Add([&](int p) { place = p; });
    line->OnTriggerEnter2D(*a->carClider);
    line->OnTriggerEnter2D(*b->carClider);
    line->OnTriggerEnter2D(*wreck->carClider);
    // The count starts at 1, the place of the next car to cross. A and B raise it to 3 and the
    // wreck adds nothing, so the player comes third.
    EXPECT_EQ(line->CurrentRate, 3);
    line->OnTriggerEnter2D(*w.PlayerCar().carClider);
    // The player's second contact must not change the place already reported.
    line->OnTriggerEnter2D(*w.PlayerCar().carClider);
    RunEvents::LevelFinishCrossed().Remove(id);
    EXPECT_EQ(place, 3);
    ASSERT_NE(w.gm->LevelResult(), nullptr);
    EXPECT_EQ(w.gm->LevelResult()->finishString, "3rd");

    // Switching the line off and on is how a reused piece starts afresh: the count goes back to 1.
    straight->endLineObj->SetActive(false);
    straight->endLineObj->SetActive(true);
    EXPECT_EQ(line->CurrentRate, 1);
}

TEST(ObstacleTest, ACarKnocksAnObstacleLooseAndIgnoresOtherContacts) {
    TrackWorld w;
    Car* car = BuildCar(w.engine, "Car", false, 0, nullptr);
    // The component that reacts sits on the car, while the box is recognised only by its tag.
    auto* knocker = car->Object().GetComponent<Obstacle>();
    ASSERT_NE(knocker, nullptr);
    td::SceneObject* box = w.engine.CreateObject("Box");
    box->SetTag(Obstacle::kTag);
    box->SetPosition(td::Vec3{0.3f, 0.8f, 0});
    auto* body = box->AddComponent<td::RigidBody2D>(td::BodyType::Dynamic);
    body->SetGravityScale(0);
    auto* collider = box->AddComponent<td::BoxCollider2D>(td::Vec2{0.6f, 0.6f});
    td::SceneObject* other = w.engine.CreateObject("Other");
    auto* otherBody = other->AddComponent<td::RigidBody2D>(td::BodyType::Dynamic);
    otherBody->SetGravityScale(0);
    auto* otherCollider = other->AddComponent<td::BoxCollider2D>(td::Vec2{0.6f, 0.6f});
    w.Tick();

    // This box has the same body and collider but no tag, so its gravity must stay at zero.
    knocker->OnTriggerEnter2D(*otherCollider);
    EXPECT_EQ(otherBody->GravityScale(), 0);
    car->Body()->SetVelocity({0, 5});
    knocker->OnTriggerEnter2D(*collider);
    EXPECT_EQ(body->GravityScale(), 2);
    // The box leaves faster than the 5 units a second the car came with, while the car keeps only
    // a fraction of its own speed.
    EXPECT_GT(body->Velocity().Length(), 5.0f);
    EXPECT_NEAR(car->Body()->Velocity().y, 5 * Obstacle::kKnockSpeedKept, 1e-4f);
    // One knock per obstacle.
    knocker->OnTriggerEnter2D(*collider);
    // Had the second contact counted, the slowing factor would have been applied twice.
    EXPECT_NEAR(car->Body()->Velocity().y, 5 * Obstacle::kKnockSpeedKept, 1e-4f);
}

} // namespace

TEST_F(LevelModeTest, ARaceShowsThePlayersPlaceAsTheCarsOvertake) {
    Start({StraightLevel("1", LevelModeTypes::Racing)});
    Car* a = BuildCar(w.engine, "A", true, 1, nullptr);
    Car* b = BuildCar(w.engine, "B", true, 2, nullptr);
    w.gm->aiCars = {a, b};
    Car& me = w.PlayerCar();
    // Puts the three cars on the given pieces and reads the place at once, without a tick, so
    // nothing drives on between setting and reading.
    auto place = [&](RoadObject* mine, RoadObject* ofA, RoadObject* ofB) {
        me.currentRoad = mine;
        a->currentRoad = ofA;
        b->currentRoad = ofB;
        return RunState::Current().RacePlace();
    };
    // Two opponents and the player.
    EXPECT_EQ(RunState::Current().RaceCars(), 3);
    EXPECT_EQ(place(w.Road(2), w.Road(4), w.Road(1)), 2) << "one car a piece ahead";
    EXPECT_EQ(place(w.Road(5), w.Road(4), w.Road(1)), 1);
    EXPECT_EQ(place(w.Road(1), w.Road(4), w.Road(3)), 3);
    // On one piece, nearer its end is ahead.
    const td::Vec3 end = w.Road(3)->GetEndPoint()->Position();
    // The player is 3 units short of the end and A only 1, so A leads; B is two pieces behind and
    // does not count.
    me.Object().SetPosition(end + td::Vec3{0, -3, 0});
    a->Object().SetPosition(end + td::Vec3{0, -1, 0});
    EXPECT_EQ(place(w.Road(3), w.Road(3), w.Road(1)), 2);
    b->KillOtherCar();
    // B stands a piece ahead, which would make the player third if wrecks were counted.
    EXPECT_EQ(place(w.Road(3), w.Road(3), w.Road(4)), 2) << "a wrecked car no longer races ahead";
    // Over the line, the place is the one the line counted.
    w.gm->LevelComplete(3);
    // By pieces alone the player would now be first, with both others back on piece 1, yet the
    // place fixed at the line stays.
    EXPECT_EQ(place(w.Road(5), w.Road(1), w.Road(1)), 3);
}

TEST_F(LevelModeTest, OnlyARaceHasPlaces) {
    Start({StraightLevel("1", LevelModeTypes::Timing)});
    // Zero cars and place zero mean that there is no race, even though a level is being played.
    EXPECT_EQ(RunState::Current().RaceCars(), 0);
    EXPECT_EQ(RunState::Current().RacePlace(), 0);
    EXPECT_TRUE(RunState::Current().IsLevelMode());
}
