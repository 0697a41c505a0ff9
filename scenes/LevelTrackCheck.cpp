/*
 * Turns a level's text strings into a laid track and into a list of problem messages. Check first
 * parses the four strings and tests the values against each other, then calls Lay and looks for
 * pieces whose ground overlaps. Lay builds a temporary engine, lets the road factory place the
 * pieces and copies what it finds into plain data, so the result outlives that engine. While it
 * works it replaces state shared by the whole program, the factory's level mode and the current
 * Prefs, and puts both back before returning. Messages are appended, so one list can collect the
 * problems of many levels.
 */
#include "scenes/LevelTrackCheck.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefsStore.h"
#include "levels/LevelStrings.h"
#include "scenes/GameTables.h"
#include "scenes/TrackScene.h"
#include "track/DirectRoad.h"
#include "track/RoadFactory.h"
#include "track/RoadObject.h"
#include <algorithm>
#include <cstdio>
#include <memory>

namespace LevelTrackCheck {

namespace {

using CorvidGames::BaseLevel;
using td::Vec2;

// The finish line is on the fourth piece from the end.
constexpr int kFinishFromEnd = 4;

// A number outside 0 to 6 counts as no turn, in step with TypeOfValue, which reads it as a
// straight. So 9 passes the tests for straights here.
bool IsTurnValue(int v) {
    return v >= 0 && v <= 6 && v != static_cast<int>(RoadTypes::Straight);
}

// The range test comes before the cast, so a stray number from a level string cannot become a
// RoadTypes value that no piece has.
RoadTypes TypeOfValue(int v) {
    return v >= 0 && v <= 6 ? static_cast<RoadTypes>(v) : RoadTypes::Straight;
}

std::string PieceLabel(int i, int value) {
    return "piece " + std::to_string(i) + " (" + RoadFootprints::TypeName(TypeOfValue(value)) + ")";
}

// One decimal is enough to find the spot. snprintf cuts a very long number at the buffer's end
// instead of writing past it.
std::string Near(Vec2 at) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "near (%.1f, %.1f)", at.x, at.y);
    return buf;
}

// Sets level mode for the factory while a level is laid and puts everything back after.
struct LevelModeScope {
    // These initialisers run before the constructor's body, so they hold the settings from before
    // the change.
    bool wasOn = RoadFactory::LevelModeOn;
    LevelModeTypes wasType = RoadFactory::CurrentLevelType;
    explicit LevelModeScope(LevelModeTypes type) {
        RoadFactory::LevelModeOn = true;
        RoadFactory::CurrentLevelType = type;
    }
    ~LevelModeScope() {
        RoadFactory::LevelModeOn = wasOn;
        RoadFactory::CurrentLevelType = wasType;
    }
};

} // namespace

std::string LevelLabel(int index, const BaseLevel& level) {
    return "level " + std::to_string(index) + " (Level " + level.Name + ")";
}

// Fails only when the road string does not parse. `out` is cleared first, so after a failure it
// holds no pieces and finishPiece is -1.
bool Lay(const BaseLevel& level, LaidLevel& out, std::string& why) {
    out = {};
    std::vector<int> roads;
    std::size_t pos = 0;
    // The parsed values are not used further here. The parse is a gate that stops a broken string
    // before any world is built, and the factory gets the text itself.
    if (!CorvidGames::ParseLevelInts(level.entry.LevelRoadString, roads, pos, why)) {
        why = "LevelRoadString, character " + std::to_string(pos) + ": " + why;
        return false;
    }
    RegisterGameTables();
    // A world of its own: the level is laid from the pool by the factory, exactly as in play.
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    // There may be no current Prefs at all. Null is remembered in that case and handed back at the
    // end.
    td::Prefs* previousPrefs = td::Prefs::HasCurrent() ? &td::Prefs::Current() : nullptr;
    td::Prefs::SetCurrent(prefs.get());
    {
        // Declared before the engine and the track, so it is destroyed after them and level mode
        // stays on while they are torn down.
        LevelModeScope mode(level.Type);
        td::Engine engine;
        td::PhysicsWorld physics{&engine};
        TrackSetup setup;
        setup.withArt = false;
        setup.opponentSlots = 0;
        TrackScene track = BuildTrack(engine, setup);
        // The strings must be in place before the tick, because the pieces are read straight after
        // it.
        track.factory->levelRoads = {level.entry.LevelRoadString, level.entry.ShowCoinString,
                                     level.entry.CoinPositionString, level.entry.ObstacleString};
        engine.Tick(1.0f / 60.0f);

        // A parse error is dropped here because Check reports it. Pieces past the end of the
        // parsed values simply get no obstacle.
        std::vector<int> obstacles;
        std::size_t ignoredPos = 0;
        std::string ignored;
        CorvidGames::ParseLevelInts(level.entry.ObstacleString, obstacles, ignoredPos, ignored);
        const int upper = td::PhysicsLayers::NameToLayer(RoadObject::kUpperLayer);
        const std::vector<RoadObject*>& laid = track.factory->ActiveRoads();
        // The bounds start inside out so that the first piece sets both corners. With no pieces
        // they stay that way, min at 1e9 and max at -1e9.
        out.min = {1e9f, 1e9f};
        out.max = {-1e9f, -1e9f};
        for (std::size_t i = 0; i < laid.size(); ++i) {
            const RoadObject& road = *laid[i];
            LaidLevelPiece p;
            RoadFootprints::Of(road, p.ground);
            p.upper = road.PhysicsLayer() == upper;
            p.rotation = road.Object().Rotation();
            out.min = {std::min(out.min.x, p.ground.min.x), std::min(out.min.y, p.ground.min.y)};
            out.max = {std::max(out.max.x, p.ground.max.x), std::max(out.max.y, p.ground.max.y)};
            // The coin parent and the slot must both be active for a coin to count as shown. If
            // several slots are active, the last one gives coinAt.
            if (road.coin && road.coin->ActiveSelf())
                for (td::SceneObject* slot : road.coinItems)
                    if (slot && slot->ActiveSelf()) {
                        p.showsCoin = true;
                        p.coinAt = slot->Position().xy();
                    }
            // The cast gives null for a piece that is not a DirectRoad. Such a piece keeps the
            // defaults: no finish line and no obstacle.
            if (const auto* straight = dynamic_cast<const DirectRoad*>(&road)) {
                if (straight->endLineObj && straight->endLineObj->ActiveSelf()) {
                    p.finish = true;
                    p.finishAt = straight->endLineObj->Position().xy();
                    out.finishPiece = static_cast<int>(i);
                }
                // Whether the factory put the obstacle down is the piece's own answer (it depends on
                // the goal type); the value says which slot, or one of the first two.
                if (i < obstacles.size() && obstacles[i] > 0) {
                    // pooledObject tells whether an obstacle was really placed. With value 3 and
                    // no pooled object, the piece's obstacle stays 0 and ignoredObstacles goes up
                    // by one.
                    if (straight->pooledObject)
                        p.obstacle = obstacles[i];
                    else
                        ++out.ignoredObstacles;
                }
                // Bounded both by the array of three and by the positions the piece has. Places it
                // lacks keep their default value.
                for (std::size_t k = 0; k < 3 && k < straight->obstaclePositions.size(); ++k)
                    p.obstacleAt[k] = straight->obstaclePositions[k]->Position().xy();
            }
            out.pieces.push_back(std::move(p));
        }
        // The start piece has index 2, so a track of fewer than three pieces leaves startAt at its
        // default. Otherwise a point on the piece's own axis is turned into world coordinates.
        if (laid.size() > static_cast<std::size_t>(out.startPiece))
            out.startAt =
                laid[static_cast<std::size_t>(out.startPiece)]->Object().TransformPoint({0, kCarStartY});
    }
    // Done after the block, so the engine is gone before the Prefs change, and before `prefs` is
    // freed, so the current pointer does not dangle.
    td::Prefs::SetCurrent(previousPrefs);
    return true;
}

void Check(int index, const BaseLevel& level, std::vector<std::string>& problems) {
    // The list may already hold other levels' problems. Comparing with this count shows whether
    // this level has added one.
    const std::size_t before = problems.size();
    const std::string name = LevelLabel(index, level);
    auto problem = [&](const std::string& what) { problems.push_back(name + ": " + what); };

    const CorvidGames::LevelRoadEntry& e = level.entry;
    // The order of the array matters, as the code below picks the strings by index: 0 roads, 1
    // coins shown, 2 coin slots, 3 obstacles.
    struct Named {
        const char* name;
        const std::string* text;
        std::vector<int> values;
        bool ok = false;
    } strings[] = {{"LevelRoadString", &e.LevelRoadString, {}},
                   {"ShowCoinString", &e.ShowCoinString, {}},
                   {"CoinPositionString", &e.CoinPositionString, {}},
                   {"ObstacleString", &e.ObstacleString, {}}};
    // The loop goes on after a failure, so every broken string is reported in one run. Later tests
    // use only strings whose `ok` is set.
    for (Named& s : strings) {
        std::size_t pos = 0;
        std::string why;
        s.ok = CorvidGames::ParseLevelInts(*s.text, s.values, pos, why);
        if (!s.ok) problem(std::string(s.name) + ", character " + std::to_string(pos) + ": " + why);
    }
    const std::vector<int>& roads = strings[0].values;
    if (strings[0].ok) {
        const int n = static_cast<int>(roads.size());
        // Only a string that is too short is reported. With 10 pieces and 8 coin values the
        // message says 8 values for 10 pieces, while extra values pass.
        for (int k = 1; k < 4; ++k)
            if (strings[k].ok && static_cast<int>(strings[k].values.size()) < n)
                problem(std::string(strings[k].name) + " holds " + std::to_string(strings[k].values.size()) +
                        " values for " + std::to_string(n) + " pieces");
        if (n > 0 && IsTurnValue(roads[0]))
            problem(PieceLabel(0, roads[0]) + ": the first piece must be a straight");
        // With 7 pieces this is 3, the first index past the start piece. With 6 it is 2 and is
        // refused. With 3 it is -1, which the message shows as piece 0. The turn test runs only
        // for an index above 2, so it stays inside `roads`.
        const int finish = n - kFinishFromEnd;
        if (finish <= 2) {
            problem("piece " + std::to_string(std::max(finish, 0)) +
                    ": the finish line (the fourth piece from the end)" +
                    " must lie ahead of the start piece 2; the track has " + std::to_string(n) +
                    " pieces, it needs at least " + std::to_string(3 + kFinishFromEnd));
        } else if (IsTurnValue(roads[static_cast<std::size_t>(finish)])) {
            problem(PieceLabel(finish, roads[static_cast<std::size_t>(finish)]) +
                    ": carries the finish line, which must be on a straight");
        }
        // Coins shown where the piece has no such slot are never seen.
        const std::vector<int>& shows = strings[1].values;
        const std::vector<int>& slots = strings[2].values;
        if (strings[1].ok && strings[2].ok)
            for (int i = 0; i < n && i < static_cast<int>(shows.size()) && i < static_cast<int>(slots.size());
                 ++i) {
                // Only the value 1 asks for coins, so the slot number of any other piece is not
                // looked at. The loop stops at the shortest string, which keeps the indexing in
                // range.
                if (shows[static_cast<std::size_t>(i)] != 1) continue;
                const int slot = slots[static_cast<std::size_t>(i)];
                if (IsTurnValue(roads[static_cast<std::size_t>(i)]))
                    problem(PieceLabel(i, roads[static_cast<std::size_t>(i)]) +
                            ": shows coins, but turning pieces have no coin slots");
                else if (slot < 0 || slot > 2)
                    problem(PieceLabel(i, roads[static_cast<std::size_t>(i)]) + ": coin slot " +
                            std::to_string(slot) + " is not one of the straight's slots 0 to 2");
            }
        const std::vector<int>& obstacles = strings[3].values;
        if (strings[3].ok)
            for (int i = 0; i < n && i < static_cast<int>(obstacles.size()); ++i)
                if (obstacles[static_cast<std::size_t>(i)] > 4)
                    problem(PieceLabel(i, roads[static_cast<std::size_t>(i)]) + ": obstacle value " +
                            std::to_string(obstacles[static_cast<std::size_t>(i)]) + " is not 0 to 4");
    }
    // Whatever else the game's own check of the strings refuses.
    std::string message;
    // Asked only when nothing has been reported for this level, so one mistake is not listed twice
    // in different words.
    if (problems.size() == before && !CorvidGames::CheckLevelStrings(e, message)) problem(message);

    // Without road values there is no track to lay, and Lay would repeat the parse message already
    // given.
    if (!strings[0].ok) return;
    LaidLevel laid;
    std::string why;
    if (!Lay(level, laid, why)) {
        problem(why);
        return;
    }
    // Filled in piece order, so the indices in each overlap also pick the matching value in
    // `roads` for the label.
    std::vector<RoadFootprint> ground;
    for (const LaidLevelPiece& p : laid.pieces)
        ground.push_back(p.ground);
    std::vector<RoadOverlap> overlaps;
    RoadFootprints::FindOverlaps(ground, overlaps);
    for (const RoadOverlap& o : overlaps)
        problem(PieceLabel(o.second, roads[static_cast<std::size_t>(o.second)]) + ": lies on " +
                PieceLabel(o.first, roads[static_cast<std::size_t>(o.first)]) + " " + Near(o.at));
}

// The position in the list becomes the level number in the messages, counted from 0.
void CheckAll(const std::vector<BaseLevel>& levels, std::vector<std::string>& problems) {
    for (std::size_t i = 0; i < levels.size(); ++i)
        Check(static_cast<int>(i), levels[i], problems);
}

} // namespace LevelTrackCheck
