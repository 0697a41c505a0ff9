/*
 * Lays tracks with the road factory and checks which pieces come out, how they are counted and
 * numbered, which pin is active and when pieces are taken back. Tests that lay a track build the
 * world, adjust the factory and then tick once, because that first tick lays the pieces. Random
 * tracks are seeded and checked for rules, while fixed ones come from a string of type codes, so
 * each piece is known by its index. Driving is played by calling CarEntered with one piece after
 * another. The colour level tests at the end need no world and load or parse the level data
 * directly.
 */
#include "GameplayFixture.h"
#include "common/GameLayers.h"
#include "feedback/PointCollider.h"
#include "track/CurvedRoad.h"
#include "track/DirectRoad.h"
#include "track/HalfTurnRoad.h"
#include "track/Pin.h"
#include <algorithm>
#include <cmath>

using namespace gameplay_test;

namespace {

// ---------------------------------------------------------------- opening and random picks

TEST(RoadFactoryTest, EndlessOpeningIsFiveStraightsAHalfTurnAndAForcedStraight) {
    // The opening must be the same whatever the random generator gives, so several seeds are
    // tried, each in a new world.
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        td::Random::InitState(seed);
        TrackWorld w;
        RoadFactory& f = w.Build(20);
        w.Tick();
        const std::vector<RoadTypes> t = w.Types();
        // Asserted rather than expected, because the indexes below would otherwise run past the
        // end of the list.
        ASSERT_EQ(t.size(), 20u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(t[static_cast<std::size_t>(i)], RoadTypes::Straight) << "piece " << i;
        }
        // Only the direction of the first turn is left to chance.
        EXPECT_TRUE(t[5] == RoadTypes::RightHalfTurn || t[5] == RoadTypes::LeftHalfTurn);
        EXPECT_EQ(t[6], RoadTypes::Straight);
        // The car starts on the third piece, with two straights behind it.
        EXPECT_EQ(f.LastEnteredRoad(), w.Road(2));
        EXPECT_EQ(f.SpawnedRoadCount(), 20);
        // Each piece starts where the previous one ends.
        for (int i = 1; i < 20; ++i) {
            const td::Vec3 end = w.Road(i - 1)->GetEndPoint()->Position();
            // The tolerance covers float error that adds up along the chain.
            EXPECT_NEAR(td::Vec3::Distance(end, w.Road(i)->Object().Position()), 0.0f, 1e-3f)
                << "piece " << i;
        }
        // A straight is 4.25 long, so starting two pieces back at -8.5 puts the start of piece 2,
        // where the car is, at y = 0.
        EXPECT_NEAR(w.Road(0)->Object().Position().y, -8.5f, 1e-5f);
    }
}

TEST(RoadFactoryTest, EveryTurnIsFollowedByAStraightAndStraightRunsStayShortOutsideTransitions) {
    for (std::uint64_t seed = 10; seed < 22; ++seed) {
        td::Random::InitState(seed);
        TrackWorld w;
        // One colour level: no transition runs.
        w.Build(150, {Level(0)});
        w.Tick();
        const std::vector<RoadTypes> t = w.Types();
        // Exits turn by right angles exactly, however long the chain.
        for (RoadObject* r : w.Factory().ActiveRoads()) {
            // Compared with exactly 0 on purpose: a rotation that drifted by a fraction of a
            // degree over 150 pieces would fail here.
            EXPECT_EQ(std::fmod(r->Object().LocalRotation(), 90.0f), 0.0f) << "seed " << seed;
        }
        int run = 0;
        // Starts at the first turn, since the five straights of the opening would break the limit
        // of three.
        for (std::size_t i = 5; i < t.size(); ++i) {
            // A turn laid last has no follower to check yet.
            if (i + 1 < t.size() && IsTurn(t[i])) {
                EXPECT_EQ(t[i + 1], RoadTypes::Straight) << "seed " << seed;
            }
            // The straight forced after a turn counts as the first of its run: turn, straight,
            // straight, straight, turn gives 0, 1, 2, 3, 0.
            run = t[i] == RoadTypes::Straight ? run + 1 : 0;
            EXPECT_LE(run, 3) << "seed " << seed << " piece " << i;
        }
    }
}

TEST(RoadFactoryTest, BackTurnsNeverOnColourLevelZeroNorRightAfterAFullTurn) {
    int backTurns = 0;
    for (std::uint64_t seed = 30; seed < 40; ++seed) {
        td::Random::InitState(seed);
        TrackWorld level0;
        level0.Build(120, {Level(0)});
        level0.Tick();
        for (RoadTypes t : level0.Types()) {
            EXPECT_FALSE(IsBackTurn(t)) << "seed " << seed;
        }

        // The same seed again, so the two worlds of a round differ in their colour level and not
        // in their random start.
        td::Random::InitState(seed);
        TrackWorld level1;
        RoadFactory& f = level1.Build(120, {Level(0)});
        f.currentRoadLevel = 1; // the last level: no transition, back turns allowed
        level1.Tick();
        // Starts as a half turn, so a back turn that comes first is not taken for one after a full
        // turn.
        RoadTypes lastTurn = RoadTypes::RightHalfTurn;
        for (RoadTypes t : level1.Types()) {
            if (IsBackTurn(t)) {
                ++backTurns;
                // lastTurn still holds the turn before this one, as it is updated only after the
                // check. Straights in between do not change it.
                EXPECT_FALSE(IsFullTurn(lastTurn)) << "seed " << seed;
            }
            if (IsTurn(t)) lastTurn = t;
        }
    }
    // Without a single back turn the check in the loop would pass without testing anything.
    EXPECT_GT(backTurns, 0);
}

// Three counters and a draw go in, the list of allowed types comes out. turn rises with right
// turns and falls with left half turns, reverse the other way round, and straight counts the
// straights in a row.
struct CandidateCase {
    int turn, reverse, straight;
    bool draw;
    std::vector<RoadTypes> expected;
};

class CandidateTest : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(CandidateTest, ListFollowsTheCounters) {
    const CandidateCase& c = GetParam();
    TrackWorld w;
    // No tick follows, so no pieces are laid and the counters hold exactly what the case sets.
    RoadFactory& f = w.Build();
    // The flag that allows back turns is on for all cases, so the draw and the counters decide
    // alone.
    f.SetChoiceCounters(c.turn, c.reverse, c.straight, true, 0);
    std::vector<RoadTypes> got;
    f.CandidateTypes(c.draw, got);
    // Compares the order as well as the content, so a new type must go to its proper place in the
    // expected lists.
    EXPECT_EQ(got, c.expected);
}

using R = RoadTypes;
// A full turn needs its direction's counter at 0, a half turn needs it below 2: at 1 and 1 only
// the half turns remain. A back turn needs the draw and one counter at 2 with the other at 0.
// Three straights in a row rule out another, except when nothing else is left: at 2, 2 and 5 the
// straight is still offered, so the list is never empty here.
INSTANTIATE_TEST_SUITE_P(
    Table, CandidateTest,
    ::testing::Values(
        CandidateCase{0,
                      0,
                      0,
                      false,
                      {R::LeftHalfTurn, R::LeftFullTurn, R::RightHalfTurn, R::RightFullTurn, R::Straight}},
        // After two right quarter turns: only left turns, the straight, and on the draw the right back turn.
        CandidateCase{2, 0, 0, true, {R::RightBackTurn, R::LeftHalfTurn, R::LeftFullTurn, R::Straight}},
        CandidateCase{2, 0, 0, false, {R::LeftHalfTurn, R::LeftFullTurn, R::Straight}},
        CandidateCase{2, 0, 3, true, {R::RightBackTurn, R::LeftHalfTurn, R::LeftFullTurn}},
        CandidateCase{0, 2, 1, true, {R::LeftBackTurn, R::RightHalfTurn, R::RightFullTurn, R::Straight}},
        CandidateCase{1, 1, 3, true, {R::LeftHalfTurn, R::RightHalfTurn}},
        CandidateCase{2, 2, 5, true, {R::Straight}}));

// The counters and the back turn flag before one piece is added, then the values expected after
// it.
struct CountCase {
    RoadTypes type;
    int turn, reverse, straight;
    bool back;
    int turnAfter, reverseAfter, straightAfter;
    bool backAfter;
};

class CountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountTest, CountersMoveAndClamp) {
    const CountCase& c = GetParam();
    TrackWorld w;
    RoadFactory& f = w.Build();
    f.SetChoiceCounters(c.turn, c.reverse, c.straight, c.back, 0);
    // Called directly, so one step of the bookkeeping is tested without a piece being laid.
    f.IncreaseAddedCount(c.type);
    EXPECT_EQ(f.TurnCount(), c.turnAfter);
    EXPECT_EQ(f.ReverseTurnCount(), c.reverseAfter);
    EXPECT_EQ(f.StraightCount(), c.straightAfter);
    EXPECT_EQ(f.CanAddBackTurn(), c.backAfter);
}

// The turn counters stay between 0 and 2: a right full turn at 1 and 1 ends at 2 and 0. Turns set
// the straight count to 0, and a full turn forbids a back turn next while half and back turns
// allow it again. A left back turn moves 1 and 0 to 2 and 1, a right one moves 2 and 0 to 1 and 1.
// The fourth straight leaves the turn counters alone; the fifth lowers both by one.
INSTANTIATE_TEST_SUITE_P(Table, CountTest,
                         ::testing::Values(CountCase{R::RightHalfTurn, 0, 0, 2, false, 1, 0, 0, true},
                                           CountCase{R::LeftHalfTurn, 2, 0, 0, false, 1, 1, 0, true},
                                           CountCase{R::RightFullTurn, 1, 1, 0, true, 2, 0, 0, false},
                                           CountCase{R::LeftFullTurn, 0, 1, 0, true, 0, 2, 0, false},
                                           CountCase{R::LeftBackTurn, 1, 0, 0, false, 2, 1, 0, true},
                                           CountCase{R::RightBackTurn, 2, 0, 0, false, 1, 1, 0, true},
                                           CountCase{R::Straight, 2, 1, 3, true, 2, 1, 4, true},
                                           CountCase{R::Straight, 2, 1, 4, true, 1, 0, 5, true}));

// ---------------------------------------------------------------- transition run

TEST(RoadFactoryTest, TransitionRunMarksBeginMidEndWithArrowsOnTheFirstEight) {
    td::Random::InitState(7);
    TrackWorld w;
    // Two colour levels give one step from the first to the second, so exactly one run is
    // expected. 60 pieces leave room for it.
    RoadFactory& f = w.Build(60, {Level(0), Level(2)});
    w.Tick();
    const std::vector<RoadObject*>& roads = f.ActiveRoads();
    // -1 means no start found yet; the assertion in the loop fails on a second one.
    int begin = -1;
    for (std::size_t i = 0; i < roads.size(); ++i)
        if (roads[i]->IsLevelChangerBegin) {
            ASSERT_EQ(begin, -1) << "a single run with two colour levels";
            begin = static_cast<int>(i);
        }
    // The opening takes indexes 0 to 6, so the run starts after it, and the piece before its start
    // can be read below.
    ASSERT_GT(begin, 6);
    // All ten pieces of the run must be on the track before the loop below reads them.
    ASSERT_LT(begin + 9, static_cast<int>(roads.size()));
    EXPECT_EQ(f.transitionRoadCount, 10);

    const auto* plain = dynamic_cast<DirectRoad*>(roads[static_cast<std::size_t>(begin - 1)]);
    ASSERT_NE(plain, nullptr) << "a plain straight opens the run";
    // This straight belongs to neither the ten counted pieces nor the arrows.
    EXPECT_FALSE(plain->HasForce);
    // k counts from 0 and the messages from 1: the middle mark is on the seventh piece, the end
    // mark on the tenth, and the ninth and tenth have no arrows.
    for (int k = 0; k < 10; ++k) {
        const auto* s = dynamic_cast<DirectRoad*>(roads[static_cast<std::size_t>(begin + k)]);
        ASSERT_NE(s, nullptr) << "run piece " << k + 1;
        EXPECT_EQ(s->IsLevelChangerBegin, k == 0) << k + 1;
        EXPECT_EQ(s->IsLevelChangerMid, k == 6) << k + 1;
        EXPECT_EQ(s->IsLevelChangerEnd, k == 9) << k + 1;
        EXPECT_EQ(s->HasForce, k < 8) << k + 1;
        // Holds for all ten, so HasForce can be set while the force itself is 0.
        EXPECT_FLOAT_EQ(s->Force, 0.0f);
    }
    // The level has moved on as soon as the run is laid, though no car has driven over it.
    EXPECT_EQ(f.currentRoadLevel, 1);
    EXPECT_FALSE(f.IsInTransition());
    // The run began only once more index points than the next level asks for were laid.
    int pointsBefore = 0;
    for (int i = 0; i < begin; ++i)
        pointsBefore += IsTurn(roads[static_cast<std::size_t>(i)]->GetRoadStyle()) ? 1 : 0;
    // Each turn before the run is counted as one index point. The next level asks for 2, so at
    // least 3 must come first.
    EXPECT_GT(pointsBefore, 2);
}

TEST(RoadFactoryTest, LevelModeLaysTheLevelStringAndNeverStartsARun) {
    TrackWorld w;
    // Codes 0 and 1 are the right and left half turns, 2 is the straight and 3 the right full
    // turn. The 9 matches no type and is laid as a straight, so the track keeps its 13 pieces.
    RoadFactory& f = w.BuildFixed("2 2 2 0 2 9 1 2 3 2 2 2 2");
    // Both levels ask for 0 points, which the first turn already exceeds, so only level mode keeps
    // a run from starting.
    f.roadLevels.List = {Level(0), Level(0)};
    w.Tick();
    const std::vector<RoadTypes> t = w.Types();
    const std::vector<RoadTypes> want{R::Straight,      R::Straight, R::Straight,     R::RightHalfTurn,
                                      R::Straight,      R::Straight, R::LeftHalfTurn, R::Straight,
                                      R::RightFullTurn, R::Straight, R::Straight,     R::Straight,
                                      R::Straight};
    EXPECT_EQ(t, want);
    EXPECT_FALSE(f.IsInTransition());
    for (RoadObject* r : f.ActiveRoads()) {
        EXPECT_FALSE(r->IsLevelChangerBegin);
    }
}

// ---------------------------------------------------------------- numbers and the best-score line

TEST(RoadFactoryTest, TurnsAreNumberedAndTheBestScoreLineLiesOnTheTurnAfterIt) {
    td::Random::InitState(5);
    TrackWorld w;
    RoadFactory& f = w.Build(80, {Level(0)});
    // Set before the tick, because the line is placed while the pieces are being laid.
    f.bestScoreOverride = 12;
    w.Tick();
    int number = 0;
    RoadObject* thirteenth = nullptr;
    for (RoadObject* r : f.ActiveRoads()) {
        auto* turn = dynamic_cast<CurvedRoad*>(r);
        // Straights are skipped and take no number, so the turns are numbered 1, 2, 3 without
        // gaps.
        if (!turn) continue;
        ++number;
        ASSERT_NE(turn->indexPoint, nullptr);
        EXPECT_EQ(turn->indexPoint->Index, number);
        // A best score of 12 means twelve turns passed, so the line belongs on the thirteenth.
        if (number == 13) thirteenth = turn;
    }
    ASSERT_NE(thirteenth, nullptr);
    EXPECT_EQ(f.PointCount(), number);

    td::SceneObject* line = w.track.highScoreLine;
    ASSERT_TRUE(line->ActiveSelf());
    // The sign of the x scale sets the direction of the swing: with -1, a swing of -35 degrees
    // becomes +35.
    const float s = thirteenth->Object().LocalScale().x;
    const float swing =
        dynamic_cast<HalfTurnRoad*>(thirteenth) ? -150.0f
        : thirteenth->GetRoadStyle() == R::LeftFullTurn || thirteenth->GetRoadStyle() == R::RightFullTurn
            ? -70.0f
            : -35.0f;
    // Compares the angles modulo a full circle, so 350 and -10 degrees count as equal.
    EXPECT_NEAR(td::math::DeltaAngle(thirteenth->Object().Rotation() + s * swing, line->Rotation()), 0.0f,
                0.01f);
    // Swung round the pivot, the line keeps its distance to it.
    const td::Vec2 pivot = thirteenth->GetPivotPoint()->Position().xy();
    // The line starts from the piece's origin, except on a HalfTurnRoad, where it starts 4.25 *
    // 1.278, about 5.43 units, further along the piece's up axis. The distance is measured from
    // that point.
    td::Vec2 start = thirteenth->Object().Position().xy();
    if (dynamic_cast<HalfTurnRoad*>(thirteenth)) start += thirteenth->Object().Up() * (4.25f * 1.278f);
    EXPECT_NEAR(td::Vec2::Distance(line->Position().xy(), pivot), td::Vec2::Distance(start, pivot), 1e-3f);
}

TEST(RoadFactoryTest, NoBestScoreLineWhileTheBestScoreIsTheDefault) {
    TrackWorld w;
    RoadFactory& f = w.Build(40, {Level(0)});
    // By the rule of the test above, 0 would put the line on turn 1, yet it stays hidden.
    f.bestScoreOverride = 0;
    w.Tick();
    EXPECT_FALSE(w.track.highScoreLine->ActiveSelf());
}

// ---------------------------------------------------------------- active pin

TEST(RoadFactoryTest, ActivePinIsTheFirstPinAtOrJustAfterTheEnteredPieceAndHoldsWhileHooked) {
    TrackWorld w;
    // 0..4 straights, 5 right quarter, 6..7 straights, 8 right quarter, then straights.
    RoadFactory& f = w.BuildFixed("2 2 2 2 2 0 2 2 0 2 2 2 2 2");
    w.Tick();
    Car& car = w.PlayerCar();
    EXPECT_EQ(f.LastEnteredRoad(), w.Road(2));
    f.UpdateActivePin();
    EXPECT_EQ(f.GetActivePin(), nullptr) << "pieces 2 and 3 have no pin";

    f.CarEntered(w.Road(3), &car);
    EXPECT_EQ(f.GetActivePin(), nullptr);
    f.CarEntered(w.Road(4), &car);
    // The search covers the entered piece and the next one: from 3 it sees 3 and 4 and finds
    // nothing, from 4 it reaches the turn at 5.
    ASSERT_EQ(f.GetActiveRoad(), w.Road(5));
    EXPECT_EQ(f.GetActivePin(), w.Road(5)->pin);

    // Hooked to that pin, entering later pieces leaves it active.
    car.HasActiveRopeConnection = true;
    // For a free car, entering 7 would bring up the pin of piece 8. The flag is set by hand here,
    // so no rope has to be thrown.
    f.CarEntered(w.Road(5), &car);
    f.CarEntered(w.Road(6), &car);
    f.CarEntered(w.Road(7), &car);
    EXPECT_EQ(f.GetActiveRoad(), w.Road(5));
    EXPECT_TRUE(car.HasActiveRopeConnection);

    // Letting go moves it on, and the car is told first, so a rope still out drops.
    f.UpdateActivePin();
    // The flag was still set when UpdateActivePin was called, so it does not wait for the rope as
    // CarEntered does.
    EXPECT_EQ(f.GetActiveRoad(), w.Road(8));
    EXPECT_FALSE(car.HasActiveRopeConnection);
}

TEST(RoadFactoryTest, ABackTurnsPinMovesOnEvenWhileHooked) {
    TrackWorld w;
    // 4 is a right back turn, 6 a right quarter.
    RoadFactory& f = w.BuildFixed("2 2 2 2 6 2 0 2 2 2 2 2");
    w.Tick();
    Car& car = w.PlayerCar();
    f.CarEntered(w.Road(3), &car);
    ASSERT_EQ(f.GetActiveRoad(), w.Road(4));
    car.HasActiveRopeConnection = true;
    f.CarEntered(w.Road(4), &car);
    // The entered piece comes first in the search, so the back turn keeps its own pin while the
    // car is on it.
    EXPECT_EQ(f.GetActiveRoad(), w.Road(4));
    f.CarEntered(w.Road(5), &car);
    // At a quarter turn the hook would have held the pin here. After a back turn the next pin
    // takes over, and the rope flag is cleared with it.
    EXPECT_EQ(f.GetActiveRoad(), w.Road(6));
    EXPECT_FALSE(car.HasActiveRopeConnection);
}

// ---------------------------------------------------------------- recycling

TEST(RoadFactoryTest, EnteringNearTheEndRecyclesTheOldestAndKeepsPoolCountPieces) {
    td::Random::InitState(3);
    TrackWorld w;
    // With one colour level no run can start, so each piece taken back is replaced by exactly one.
    RoadFactory& f = w.Build(20, {Level(0)});
    w.Tick();
    Car& car = w.PlayerCar();
    RoadObject* oldest = w.Road(0);
    // Up to index 10 nothing is recycled (at least nine pieces lie beyond the car's).
    for (int i = 3; i <= 10; ++i)
        f.CarEntered(w.Road(i), &car);
    EXPECT_EQ(f.ActiveRoads().size(), 20u);
    EXPECT_EQ(w.Road(0), oldest);
    // Fetched before the call because recycling removes the front piece and moves every index down
    // by one: this piece ends up at index 10, and the one at 9 is the piece entered before it.
    RoadObject* eleventh = w.Road(11);
    // Index 11 of 20 leaves only eight pieces ahead, one fewer than at index 10, and that triggers
    // the recycling.
    f.CarEntered(eleventh, &car);
    EXPECT_EQ(f.ActiveRoads().size(), 20u);
    EXPECT_NE(w.Road(0), oldest);
    // Given back, it is the first free copy of its kind: laid again at the end, or idle in the pool.
    const auto& roads = f.ActiveRoads();
    if (std::find(roads.begin(), roads.end(), oldest) != roads.end())
        EXPECT_EQ(roads.back(), oldest);
    else
        EXPECT_FALSE(oldest->Object().ActiveSelf());
    // The piece left behind no longer meets the car.
    EXPECT_EQ(w.Road(9)->PhysicsLayer(), GameLayers::kDeactiveRoad);
    EXPECT_EQ(f.LastEnteredRoad(), eleventh);
}

TEST(RoadFactoryTest, ColourLevelsLoadFromTheShippedFileAndReportBrokenRecords) {
    StandartVaryGroup shipped;
    ASSERT_TRUE(shipped.Load());
    ASSERT_GE(shipped.Count(), 6);
    // Thresholds may be equal but must not fall from one level to the next.
    for (int i = 1; i < shipped.Count(); ++i) {
        EXPECT_GE(shipped[i].PointToChange, shipped[i - 1].PointToChange);
    }
    for (const RoadLevelFeature& l : shipped) {
        float h, s, v;
        td::RGBToHSV(l.BackgroundColor, h, s, v);
        EXPECT_GT(s, 0.45f) << "saturated";
        EXPECT_LT(v, 0.5f) << "fairly dark";
    }

    // The first record is valid and the second has a number where a colour string belongs. The
    // count of 0 at the end shows that the good record is not kept either.
    StandartVaryGroup broken;
    std::vector<std::string> errors;
    EXPECT_FALSE(
        broken.Parse("data/road_levels.json",
                     R"({"RoadLevels": [{"Name": "A", "BackgroundColor": "#102030", "TextColor": "#FFFFFF",
                                  "PointToChange": 0},
                                 {"Name": "B", "BackgroundColor": 3, "TextColor": "#FFFFFF", "PointToChange": 5}]})",
                     &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("data/road_levels.json"), std::string::npos);
    // The quotes are part of the search, so the B in "BackgroundColor" cannot pass for the
    // record's name.
    EXPECT_NE(errors[0].find("\"B\""), std::string::npos);
    EXPECT_NE(errors[0].find("BackgroundColor"), std::string::npos);
    EXPECT_EQ(broken.Count(), 0) << "a broken file changes nothing";
}

TEST(RoadLevelsFile, EachFaultGivesOneMessageNamingFileRecordAndField) {
    // A valid record cut off just before its last value, so each case can add its own number and
    // closing brackets.
    const std::string a =
        R"({"Name": "A", "BackgroundColor": "#102030", "TextColor": "#FFFFFF", "PointToChange": )";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> mentions;
    };
    // Each case has one fault and lists the words its message must contain. In the wrong order
    // case the thresholds are 9 and then 3, so the blame falls on the second record, "B".
    const Case cases[] = {
        {"malformed", R"({"RoadLevels": )", {"malformed JSON"}},
        {"empty", "", {"malformed JSON"}},
        {"top level of another type", "[]", {"top level"}},
        {"levels of another type", R"({"RoadLevels": 5})", {"\"RoadLevels\"", "expected array"}},
        {"levels missing", "{}", {"\"RoadLevels\"", "missing"}},
        {"no level", R"({"RoadLevels": []})", {"\"RoadLevels\"", "at least one"}},
        {"field missing",
         R"({"RoadLevels": [{"Name": "A", "TextColor": "#FFFFFF", "PointToChange": 0}]})",
         {"\"A\"", "\"BackgroundColor\"", "missing"}},
        {"out of range", R"({"RoadLevels": [)" + a + "-5}]}", {"\"A\"", "\"PointToChange\"", "out of range"}},
        {"wrong order",
         R"({"RoadLevels": [)" + a +
             R"(9}, {"Name": "B", "BackgroundColor": "#102030", "TextColor": "#FFFFFF",
            "PointToChange": 3}]})",
         {"\"B\"", "\"PointToChange\"", "previous level"}},
    };
    for (const Case& c : cases) {
        // Adds the case's name to any failure in this round of the loop.
        SCOPED_TRACE(c.name);
        StandartVaryGroup levels;
        std::vector<std::string> errors;
        EXPECT_FALSE(levels.Parse("data/road_levels.json", c.text, &errors));
        // Exactly one message: a fault must not set off others behind it. The assertion also makes
        // errors[0] valid to read below.
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
        EXPECT_NE(errors[0].find("data/road_levels.json"), std::string::npos) << errors[0];
        for (const std::string& m : c.mentions)
            EXPECT_NE(errors[0].find(m), std::string::npos) << errors[0];
        EXPECT_EQ(levels.Count(), 0);
    }
    StandartVaryGroup missing;
    std::vector<std::string> errors;
    // A file that cannot be opened is reported like a broken one, with false and one message that
    // names the path.
    EXPECT_FALSE(missing.Load("/nonexistent/road_levels.json", &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/nonexistent/road_levels.json"), std::string::npos) << errors[0];
}

} // namespace
