/*
 * Builds the track as a chain of pooled pieces, each set at the end point of the one before, and
 * decides which pin is active. A level is laid whole from its strings; endless play lays a first
 * stretch, then CarEntered drops the oldest piece and adds a new one as the car moves on.
 * activeRoads is in driving order and the pin code compares positions in it, so pieces may join
 * only at the back and leave only at the front. Counters carried between calls to SpawnWithType
 * steer the choice of turns and the runs between colour levels.
 */
#include "track/RoadFactory.h"
#include "engine/content/Json.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "framework/ObjectPooler.h"
#include "progress/VexUserDataManager.h"
#include "track/CurvedRoad.h"
#include "track/DirectRoad.h"
#include "track/HalfTurnRoad.h"
#include "track/Pin.h"
#include "track/RoadRider.h"
#include "track/WholeCircleRoad.h"
#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

bool IsBackTurn(const RoadObject* road) {
    if (!road) return false;
    const RoadTypes t = road->GetRoadStyle();
    return t == RoadTypes::LeftBackTurn || t == RoadTypes::RightBackTurn;
}

// Extra spaces are skipped, but an item that is no number becomes -1 instead of being dropped, so
// later items still line up with their pieces: "2 x 1" gives 2, -1, 1.
std::vector<int> SplitInts(const std::string& s) {
    std::vector<int> out;
    std::istringstream in(s);
    std::string item;
    while (std::getline(in, item, ' ')) {
        if (item.empty()) continue;
        char* end = nullptr;
        long v = std::strtol(item.c_str(), &end, 10);
        out.push_back(end && *end == '\0' ? static_cast<int>(v) : -1);
    }
    return out;
}

// The coin and obstacle lists may be shorter than the road list; pieces past their end get the
// default.
int At(const std::vector<int>& v, std::size_t i, int def) {
    return i < v.size() ? v[i] : def;
}

// How long the background takes to fade into the next colour level.
constexpr float kLevelFadeSeconds = 1.0f;

} // namespace

// ---------------------------------------------------------------- colour levels

namespace {
// Levels are gathered in a local list and handed over only when the file has no errors, so a
// failed load leaves the group as it was.
bool ReadLevels(td::ContentFile& file, StandartVaryGroup& group) {
    td::JsonReader root = file.Root();
    std::vector<RoadLevelFeature> levels;
    for (td::JsonReader& r : root.Records("RoadLevels", "Name")) {
        RoadLevelFeature f;
        // The name is not kept; reading it makes it a known field for the check below.
        r.Opt<std::string>("Name", "");
        f.BackgroundColor = r.Req<td::Color>("BackgroundColor");
        f.TextColor = r.Req<td::Color>("TextColor");
        f.SpawnCount = r.Opt("SpawnCount", 0, 0, 1000);
        f.PointToChange = r.Req("PointToChange", 0, 100000);
        // Equal thresholds pass. The order matters because SpawnWithType looks only at the
        // threshold of the next level.
        if (!levels.empty() && f.PointToChange < levels.back().PointToChange)
            r.Error("PointToChange", "must not be below the previous level's");
        r.RejectUnknownFields();
        levels.push_back(f);
    }
    // One message per fault: a list that is absent or no list has been reported already.
    if (root.Present() && levels.empty() && file.Ok()) root.Error("RoadLevels", "needs at least one level");
    root.RejectUnknownFields();
    if (!file.Ok()) return false;
    group.List = std::move(levels);
    return true;
}
} // namespace

bool StandartVaryGroup::Load(const std::string& path, std::vector<std::string>* errors) {
    td::ContentFile file =
        td::ContentFile::Load(path.empty() ? td::AssetPath("data/road_levels.json") : path);
    const bool ok = ReadLevels(file, *this);
    // Errors are added to the caller's list here, while Parse replaces that list.
    if (errors) errors->insert(errors->end(), file.Errors().begin(), file.Errors().end());
    return ok;
}

bool StandartVaryGroup::Parse(const std::string& name, const std::string& text,
                              std::vector<std::string>* errors) {
    td::ContentFile file = td::ContentFile::Parse(name, text);
    const bool ok = ReadLevels(file, *this);
    if (errors) *errors = file.Errors();
    return ok;
}

// ---------------------------------------------------------------- lifecycle

void RoadFactory::Awake() {
    SetBackgroundColor();
}

void RoadFactory::Start() {
    RestartRoad();
}

void RoadFactory::OnDestroy() {
    // The pieces outlive the factory in the pool; leave none pointing back at it.
    for (RoadObject* road : activeRoads)
        if (road && !road->IsDestroyed()) Unsubscribe(road);
    activeRoads.clear();
}

// ---------------------------------------------------------------- laying

void RoadFactory::RestartRoad() {
    isRoadHigh = false;
    activeRoads.clear();
    lastEnterRoads.assign(kCarSlots, nullptr);
    lastActivePinRoads.assign(kCarSlots, nullptr);

    if (LevelModeOn) {
        // The four strings run side by side: item i of each describes piece i.
        const std::vector<int> roads = SplitInts(levelRoads.LevelRoadString);
        const std::vector<int> coins = SplitInts(levelRoads.ShowCoinString);
        const std::vector<int> positions = SplitInts(levelRoads.CoinPositionString);
        const std::vector<int> obstaclesAt = SplitInts(levelRoads.ObstacleString);
        const std::size_t n = roads.size();
        for (std::size_t i = 0; i < n; ++i) {
            const int t = roads[i];
            // Numbers outside 0 to 6, including the -1 of an unreadable item, are laid as
            // straights.
            const RoadTypes type = t >= 0 && t <= 6 ? static_cast<RoadTypes>(t) : RoadTypes::Straight;
            // The finish line goes on the fourth piece from the end, leaving three to roll out on:
            // index 6 of 10. A track of fewer than four pieces gets none.
            SpawnWithType(type, n >= 4 && i == n - 4, At(coins, i, 0) == 1, At(positions, i, 0),
                          At(obstaclesAt, i, 0));
        }
    } else {
        // Five straights and one quarter turn are fixed, which is why 6 is taken off poolCount
        // below. An obstacle position of -1 means none.
        for (int i = 0; i < 5; ++i)
            SpawnWithType(RoadTypes::Straight, false, false, 0, -1);
        SpawnWithType(td::Random::Range(0, 2) == 0 ? RoadTypes::RightHalfTurn : RoadTypes::LeftHalfTurn,
                      false, false, 0, -1);
        for (int i = 0; i < poolCount - 6; ++i)
            PickARandomRoad();
    }

    // The first two pieces lie behind the start, so the third counts as already entered.
    lastEnteredRoad = activeRoads.size() > 2 ? activeRoads[2] : nullptr;
    lastEnterRoads.assign(kCarSlots, lastEnteredRoad);
    // Entered and pin pieces start out the same, so UpdateActivePin(carId) does nothing until that
    // car enters a later piece.
    lastActivePinRoads.assign(kCarSlots, lastEnteredRoad);
}

// turnCount stands for recent bending to the right and reverseTurnCount to the left, both from 0
// to 2. A quarter turn needs its side at 1 or less, a U turn at 0. After one left turn from zero,
// a second left quarter is allowed but a left U is not, while both right turns are.
void RoadFactory::CandidateTypes(bool backTurnDraw, std::vector<RoadTypes>& out) const {
    out.clear();
    if (backTurnDraw) {
        // Three right angles to the right leave the road heading as one to the left would, so a
        // right back turn asks the left counter, and a left one the right counter.
        if (reverseTurnCount <= 0) out.push_back(RoadTypes::RightBackTurn);
        if (turnCount <= 0) out.push_back(RoadTypes::LeftBackTurn);
    }
    if (reverseTurnCount <= 1) {
        out.push_back(RoadTypes::LeftHalfTurn);
        if (reverseTurnCount <= 0) out.push_back(RoadTypes::LeftFullTurn);
    }
    if (turnCount <= 1) {
        out.push_back(RoadTypes::RightHalfTurn);
        if (turnCount <= 0) out.push_back(RoadTypes::RightFullTurn);
    }
    // A straight is offered until three have come in a row. It is also added when nothing else
    // fits, so the list is never empty when one is drawn.
    if (straightCount <= 2 || out.empty()) out.push_back(RoadTypes::Straight);
}

void RoadFactory::PickARandomRoad() {
    RoadTypes type = RoadTypes::Straight;
    // SpawnWithType sets the forced count to 1 after a turn and a laid straight takes one off, so
    // in endless play two turns never touch.
    if (!isInTransition && forceToSpawnStraightCount < 1) {
        // The one-in-three draw is made only where back turns may come at all.
        const bool draw = canAddBackTurn && currentRoadLevel >= 1 && td::Random::Range(0, 3) == 1;
        CandidateTypes(draw, candidates_);
        type =
            candidates_[static_cast<std::size_t>(td::Random::Range(0, static_cast<int>(candidates_.size())))];
    }
    SpawnWithType(type, false, false, 0, -1);
}

void RoadFactory::IncreaseAddedCount(RoadTypes type) {
    switch (type) {
    case RoadTypes::RightHalfTurn:
        reverseTurnCount -= 1;
        turnCount += 1;
        straightCount = 0;
        canAddBackTurn = true;
        break;
    case RoadTypes::LeftHalfTurn:
        reverseTurnCount += 1;
        turnCount -= 1;
        straightCount = 0;
        canAddBackTurn = true;
        break;
    case RoadTypes::RightFullTurn:
        // A U turn counts as two quarters. After the clamp its own side stands at 2 and the other
        // at 0, so the next turn cannot go the same way until straights or an opposite turn have
        // lowered it.
        reverseTurnCount -= 2;
        turnCount += 2;
        straightCount = 0;
        canAddBackTurn = false;
        break;
    case RoadTypes::LeftFullTurn:
        reverseTurnCount += 2;
        turnCount -= 2;
        straightCount = 0;
        canAddBackTurn = false;
        break;
    case RoadTypes::LeftBackTurn:
        // A back turn marks both sides as used: its loop bends one way and its exit heads the
        // other.
        reverseTurnCount = 1;
        turnCount += 1;
        straightCount = 0;
        canAddBackTurn = true;
        break;
    case RoadTypes::RightBackTurn:
        reverseTurnCount += 1;
        turnCount = 1;
        straightCount = 0;
        canAddBackTurn = true;
        break;
    case RoadTypes::Straight:
    default:
        // A long enough run of straights lets the track turn the same way again.
        if (straightCount >= 4) {
            reverseTurnCount -= 1;
            turnCount -= 1;
        }
        straightCount += 1;
        break;
    }
    // Without the clamp a long row of turns would build up a debt: a right turn at a left count of
    // 0 gives -1, which goes back to 0.
    reverseTurnCount = std::clamp(reverseTurnCount, 0, 2);
    turnCount = std::clamp(turnCount, 0, 2);
}

// Lays one piece and moves all the counters on. During a transition the given type is passed over
// for straights flagged as begin, mid and end, which CarEntered acts on when the car reaches them.
// The choice counters are updated last, for the type that was passed in.
void RoadFactory::SpawnWithType(RoadTypes type, bool isEndLine, bool isShowCoin, int position,
                                int obstaclePosition) {
    RoadObject* road = nullptr;
    if (isInTransition && spawnedAfterTransitionStart < transitionRoadCount && !LevelModeOn) {
        // The first call of a transition lays two straights: this plain one, which is not counted,
        // and then the one flagged as the beginning.
        if (spawnedAfterTransitionStart == 0)
            SpawnStraightRoad(isEndLine, isShowCoin, position, obstaclePosition);
        ++spawnedAfterTransitionStart;
        road = SpawnStraightRoad(isEndLine, isShowCoin, position, obstaclePosition);
        if (road && spawnedAfterTransitionStart == 1) road->IsLevelChangerBegin = true;
        // The last two straights of the run get neither arrows nor coins. The others get 3 coins
        // at level 0, one more per level, and at most 6.
        if (road && spawnedAfterTransitionStart < transitionRoadCount - 1) {
            static_cast<DirectRoad*>(road)->AddForce(0);
            road->ShowGolds(std::min(currentRoadLevel + 3, 6));
        }
    } else {
        switch (type) {
        case RoadTypes::RightHalfTurn:
            road = SpawnTurnRoad(false, isShowCoin, position);
            break;
        case RoadTypes::LeftHalfTurn:
            road = SpawnTurnRoad(true, isShowCoin, position);
            break;
        case RoadTypes::RightFullTurn:
            road = SpawnFullTurnRoad(false, isShowCoin, position);
            break;
        case RoadTypes::LeftFullTurn:
            road = SpawnFullTurnRoad(true, isShowCoin, position);
            break;
        case RoadTypes::LeftBackTurn:
            road = SpawnBackRoad(true, isShowCoin, position);
            break;
        case RoadTypes::RightBackTurn:
            road = SpawnBackRoad(false, isShowCoin, position);
            break;
        case RoadTypes::Straight:
        default:
            road = SpawnStraightRoad(isEndLine, isShowCoin, position, obstaclePosition);
            break;
        }
        if (IsTurn(type)) forceToSpawnStraightCount = 1;
        // SetupRoad has already used the flag, so the back turn itself lies on the old layer and
        // the pieces after it on the other.
        if (type == RoadTypes::LeftBackTurn || type == RoadTypes::RightBackTurn) isRoadHigh = !isRoadHigh;
    }
    if (!road) {
        td::Log::Error("RoadFactory: the pool gave no piece for a road of type " +
                       std::to_string(static_cast<int>(type)));
        return;
    }

    if (!isInTransition) ++spawnedAfterTransitionEnd;
    if (IsTurn(type)) {
        ++pointCount;
        // Without colour levels the turn is still counted but gets no number.
        if (!roadLevels.List.empty())
            road->SetPointTarget(pointCount,
                                 roadLevels[std::min(currentRoadLevel, roadLevels.Count() - 1)].TextColor);
        if (!LevelModeOn && highScoreLine) {
            const float best = BestScore();
            const float def = bestScoreOverride >= 0 ? 0.0f : DefaultBestScore();
            // The line is drawn only once the default score has been beaten, on the turn after the
            // best one: a best of 12 puts it on turn 13.
            if (best > def && pointCount == static_cast<int>(best) + 1)
                road->DisplayHighScoreWire(*highScoreLine);
        }
    }

    // A transition needs more than five pieces since the last one and a turn count above the next
    // threshold: with 20 it starts at turn 21. An empty level list fails the count test before it
    // can be indexed.
    if (spawnedAfterTransitionEnd > 5 && !isInTransition && currentRoadLevel < roadLevels.Count() - 1 &&
        pointCount > roadLevels[currentRoadLevel + 1].PointToChange) {
        spawnedAfterTransitionEnd = 0;
        if (!LevelModeOn) isInTransition = true;
        spawnedAfterTransitionStart = 0;
    }
    // The background change is tied to the piece three before the end of the run.
    if (spawnedAfterTransitionStart == transitionRoadCount - 3) road->IsLevelChangerMid = true;
    if (isInTransition && spawnedAfterTransitionStart >= transitionRoadCount) {
        road->IsLevelChangerEnd = true;
        isInTransition = false;
        // This is the level being laid, ahead of the car. currentColorLevel follows the car and
        // goes up in CarEntered.
        ++currentRoadLevel;
    }
    IncreaseAddedCount(type);
}

// Null covers a missing pool, a pool with nothing to give and a piece of another class;
// SpawnWithType logs it.
template <class T> T* RoadFactory::TakePiece(const char* key) {
    CorvidGames::ObjectPooler* pool = CorvidGames::ObjectPooler::Instance();
    CorvidGames::PoolableObject* p = pool ? pool->GetPooledObject(key) : nullptr;
    return p ? dynamic_cast<T*>(p) : nullptr;
}

RoadObject* RoadFactory::SpawnStraightRoad(bool isEndLine, bool isShowCoin, int position,
                                           int obstaclePosition) {
    auto* road = TakePiece<DirectRoad>(CorvidGames::ObjectPooler::DirectRoad);
    if (!road) return nullptr;
    // Placing comes first, because an obstacle takes its position and sorting layer from the
    // piece.
    SetupRoad(road);
    --forceToSpawnStraightCount;
    // A reused straight may still show an old arrow. The next turn laid switches it on again
    // through lastDirectRoad.
    road->HidePromptArrow();
    road->ShowObstacle(obstaclePosition);
    if (isEndLine) endLineDirectRoad = road;
    // Called with false as well, to hide the line on a piece that carried the finish before.
    road->ShowEndLine(isEndLine);
    road->ShowCoin(isShowCoin, position);
    lastDirectRoad = road;
    return road;
}

RoadObject* RoadFactory::SpawnTurnRoad(bool isLeft, bool isShowCoin, int position) {
    auto* road = TakePiece<CurvedRoad>(CorvidGames::ObjectPooler::CurvedRoad);
    if (!road) return nullptr;
    SetupRoad(road);
    road->SetFlick(isLeft);
    road->ShowCoin(isShowCoin, position);
    // The arrow goes on the straight laid most recently, so the car sees it before the turn.
    if (lastDirectRoad)
        lastDirectRoad->DisplayPromptArrow(isLeft ? RoadTypes::LeftHalfTurn : RoadTypes::RightHalfTurn);
    return road;
}

RoadObject* RoadFactory::SpawnFullTurnRoad(bool isLeft, bool isShowCoin, int position) {
    auto* road = TakePiece<WholeCircleRoad>(CorvidGames::ObjectPooler::WholeCircleRoad);
    if (!road) return nullptr;
    SetupRoad(road);
    road->SetFlick(isLeft);
    road->ShowCoin(isShowCoin, position);
    if (lastDirectRoad)
        lastDirectRoad->DisplayPromptArrow(isLeft ? RoadTypes::LeftFullTurn : RoadTypes::RightFullTurn);
    return road;
}

// The steps are those of the other turns. The layer flip for the pieces that follow is left to
// SpawnWithType.
RoadObject* RoadFactory::SpawnBackRoad(bool isLeft, bool isShowCoin, int position) {
    auto* road = TakePiece<HalfTurnRoad>(CorvidGames::ObjectPooler::HalfTurnRoad);
    if (!road) return nullptr;
    SetupRoad(road);
    road->SetFlick(isLeft);
    road->ShowCoin(isShowCoin, position);
    if (lastDirectRoad)
        lastDirectRoad->DisplayPromptArrow(isLeft ? RoadTypes::LeftBackTurn : RoadTypes::RightBackTurn);
    return road;
}

void RoadFactory::SetupRoad(RoadObject* road) {
    // Parented first: re-parenting keeps the world placement by reading it back, which rounds.
    if (roadsParent) road->Object().SetParent(roadsParent, false);
    if (lastRoad) {
        road->SetPosition(lastRoad->Position());
        // Exits turn by right angles; without snapping, rounding creeps along the chain and a
        // heading of -0.0005 reads as 359.9995, which the rotation window treats as a different side.
        float rotation = lastRoad->Rotation();
        const float right = std::round(rotation / 90.0f) * 90.0f;
        // Only headings within 0.01 of a right angle are snapped: 179.997 becomes 180, while 45
        // stays.
        if (std::fabs(rotation - right) < 0.01f) rotation = right;
        road->SetRotation(rotation);
    } else {
        // Two straights of 4.25 reach from -8.5 to 0, so in endless play the third piece, where
        // the car starts, begins at the origin.
        road->SetPosition(td::Vec3{0, -8.5f, 0});
    }
    road->TransformSortLayer(isRoadHigh ? RoadObject::kUpperLayer : RoadObject::kLowerLayer);
    Subscribe(road);
    // The end point object is kept, not its position. Turns are mirrored after this call, and the
    // next piece then reads the final place.
    lastRoad = road->GetEndPoint();
    activeRoads.push_back(road);
    ++spawnedRoadCount;
}

void RoadFactory::Subscribe(RoadObject* road) {
    // Removing an old listener first keeps it to one per piece; with two, a single entry would run
    // CarEntered twice.
    Unsubscribe(road);
    // The piece outlives the factory when its scene unloads first: a stale factory is not called.
    road->factoryListener =
        road->OnCarEntered.Add([factory = td::Handle<RoadFactory>(this)](RoadObject* r, RoadRider* c) {
            if (RoadFactory* f = factory.Get()) f->CarEntered(r, c);
        });
}

void RoadFactory::Unsubscribe(RoadObject* road) {
    if (road->factoryListener != 0) road->OnCarEntered.Remove(road->factoryListener);
    // Zero marks a piece without a listener, so a repeated call does nothing.
    road->factoryListener = 0;
}

float RoadFactory::BestScore() const {
    // A negative override means that none is set, and the user's own score is read.
    if (bestScoreOverride >= 0) return bestScoreOverride;
    VexUserDataManager* user = VexUserDataManager::Instance();
    return user ? user->HighScore() : 0.0f;
}

float RoadFactory::DefaultBestScore() const {
    VexUserDataManager* user = VexUserDataManager::Instance();
    return user ? user->DefaultHighscore : 0.0f;
}

void RoadFactory::SetChoiceCounters(int turn, int reverseTurn, int straight, bool backTurnAllowed,
                                    int forceStraight) {
    // The values are taken as given; the turn counters are next clamped when a piece is laid.
    turnCount = turn;
    reverseTurnCount = reverseTurn;
    straightCount = straight;
    canAddBackTurn = backTurnAllowed;
    forceToSpawnStraightCount = forceStraight;
}

// ---------------------------------------------------------------- cars and pins

int RoadFactory::IndexOf(const RoadObject* road) const {
    // Null and a piece no longer on the track both give -1. The pin code relies on that sorting
    // before each real index.
    if (!road) return -1;
    for (std::size_t i = 0; i < activeRoads.size(); ++i)
        if (activeRoads[i] == road) return static_cast<int>(i);
    return -1;
}

// Runs the transition step the piece is flagged for, moves the active pin on and, in endless play,
// extends the track. The listener is removed at the end, so a piece reports only its first entry.
void RoadFactory::CarEntered(RoadObject* road, RoadRider* car) {
    if (road->IsLevelChangerBegin) {
        if (speedParticle) speedParticle->OnTransitionStart(road);
        if (car) car->TransitionStart(road);
        if (levelUIHandler) levelUIHandler->OnTransitionStart(road);
    } else if (road->IsLevelChangerMid) {
        ++currentColorLevel;
        if (speedParticle) speedParticle->OnTransitionMid();
        if (car) car->TransitionMid();
        camBackground.Invoke(GetCurrentLevelColor(), kLevelFadeSeconds);
    } else if (road->IsLevelChangerEnd) {
        if (car) car->TransitionEnd();
        if (levelUIHandler) levelUIHandler->OnTransitionEnd();
    }
    // Entering a piece is what tells the one before it that the car has left. Levels skip this.
    if (!LevelModeOn && lastEnteredRoad) lastEnteredRoad->OnCarExit();
    lastEnteredRoad = road;

    // A car on its rope keeps its pin, so it is not taken away in mid-turn; the pin of a back turn
    // is the exception and may change even then.
    if (!car || !car->HoldsRope() || IsBackTurn(lastActivePinRoad)) UpdateActivePin();

    // With 20 pieces the track grows from index 11 on. Outside a transition's first call one piece
    // leaves and one joins, so the length holds.
    if (!LevelModeOn && IndexOf(road) > static_cast<int>(activeRoads.size()) - 10 && !activeRoads.empty()) {
        RoadObject* oldest = activeRoads.front();
        activeRoads.erase(activeRoads.begin());
        Unsubscribe(oldest);
        // The oldest piece is let go before the new one is laid, so the number in use does not
        // rise.
        oldest->Deactivate();
        PickARandomRoad();
    }
    Unsubscribe(road);
}

void RoadFactory::UpdateActivePin() {
    const int a = IndexOf(lastEnteredRoad);
    const int p = IndexOf(lastActivePinRoad);
    // The pin is already on the car's piece or ahead of it. Passing this test also proves that a
    // is at least 0, as p is never below -1.
    if (p >= a) return;
    if (currentCar) currentCar->PinChanged();
    if (p >= 0) {
        lastActivePinRoad->DeactivatePin();
        lastActivePinRoad = nullptr;
    }
    // Only the entered piece and the next are searched: entering 7 with the pin on 5 tries 7, then
    // 8. If neither has a pin, none is lit until a later entry.
    for (int i = a; i <= a + 1 && i < static_cast<int>(activeRoads.size()); ++i) {
        RoadObject* candidate = activeRoads[static_cast<std::size_t>(i)];
        if (candidate->pin) {
            candidate->ActivatePin();
            lastActivePinRoad = candidate;
            break;
        }
    }
}

// The same steps for one car slot, with its own entered piece, pin piece and pin, so cars do not
// move each other's choice.
void RoadFactory::UpdateActivePin(int carId) {
    if (carId < 0 || carId >= kCarSlots) return;
    const std::size_t id = static_cast<std::size_t>(carId);
    const int a = IndexOf(lastEnterRoads[id]);
    const int p = IndexOf(lastActivePinRoads[id]);
    if (p >= a) return;
    if (id < currentCars.size() && currentCars[id]) currentCars[id]->PinChanged();
    if (p >= 0) {
        lastActivePinRoads[id]->DeactivatePin(carId);
        lastActivePinRoads[id] = nullptr;
    }
    for (int i = a; i <= a + 1 && i < static_cast<int>(activeRoads.size()); ++i) {
        RoadObject* candidate = activeRoads[static_cast<std::size_t>(i)];
        if (candidate->PinFor(carId)) {
            candidate->ActivatePin(carId);
            lastActivePinRoads[id] = candidate;
            break;
        }
    }
}

void RoadFactory::UpdateLastEnterRoads(RoadObject* road, RoadRider* car) {
    const int slot = car ? car->RiderSlot() : -1;
    // A null car, or one without a valid slot, is ignored; past this test car can be used freely.
    if (slot < 0 || slot >= kCarSlots) return;
    lastEnterRoads[static_cast<std::size_t>(slot)] = road;
    if (!car->HoldsRope() || IsBackTurn(GetActiveRoad(slot))) UpdateActivePin(slot);
}

Pin* RoadFactory::GetActivePin() const {
    return lastActivePinRoad ? lastActivePinRoad->pin : nullptr;
}

Pin* RoadFactory::GetActivePin(int carId) const {
    // A slot out of range and a slot without an active piece both give null.
    RoadObject* road = GetActiveRoad(carId);
    return road ? road->PinFor(carId) : nullptr;
}

RoadObject* RoadFactory::GetActiveRoad(int carId) const {
    if (carId < 0 || carId >= kCarSlots) return nullptr;
    return lastActivePinRoads[static_cast<std::size_t>(carId)];
}

RoadObject* RoadFactory::GetNextStraightRoad() const {
    // The search starts at the entered piece itself, so a car on a straight gets that one. With no
    // straight ahead the entered piece is returned, which may be null.
    const int from = IndexOf(lastEnteredRoad);
    if (from >= 0)
        for (std::size_t i = static_cast<std::size_t>(from); i < activeRoads.size(); ++i)
            if (activeRoads[i]->GetRoadStyle() == RoadTypes::Straight) return activeRoads[i];
    return lastEnteredRoad;
}

int RoadFactory::GetIndexOfCurrentRoad(const RoadObject* road) const {
    const int i = IndexOf(road);
    // An unknown piece gives 0, the same answer as the first piece on the track.
    return i < 0 ? 0 : i;
}

// ---------------------------------------------------------------- whole track

void RoadFactory::CleanAllRoads() {
    for (RoadObject* road : activeRoads) {
        road->Deactivate();
        // Obstacles are copies made for a piece, so they are destroyed here and not left on a
        // piece that is put away.
        if (auto* straight = dynamic_cast<DirectRoad*>(road)) straight->DestoryObstacle();
        Unsubscribe(road);
    }
    activeRoads.clear();
}

void RoadFactory::HandlePerfectRoads() {
    for (RoadObject* road : activeRoads)
        road->HandlePerfectRoad();
}

td::Color RoadFactory::GetCurrentLevelColor() const {
    if (roadLevels.List.empty()) return RoadLevelFeature{}.BackgroundColor;
    // Levels use their fixed colour, endless play the one the car has reached. The clamp keeps the
    // last colour once the levels run out.
    const int l = std::clamp(LevelModeOn ? colorLevel : currentColorLevel, 0, roadLevels.Count() - 1);
    return roadLevels[l].BackgroundColor;
}

void RoadFactory::SetBackgroundColor() {
    // A fade time of zero sets the colour at once, unlike the one second used on the way.
    camBackground.Invoke(GetCurrentLevelColor(), 0.0f);
}

void RoadFactory::ShowLevelFinishFireworks() {
    // Nothing plays when no finish line has been laid, as in endless play or a very short level.
    if (endLineDirectRoad) endLineDirectRoad->ShowEndLineFireworks();
}
