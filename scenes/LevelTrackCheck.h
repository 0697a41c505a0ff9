#pragma once
// A level's track as the game lays it, for the people who make levels: laid in
// a headless world of its own by the real road factory from the level's four
// strings, with the ground each piece covers and where its coin, obstacle,
// finish line and pin are. The checks of the level files run on it: strings
// that break the grammar, strings too short, a finish line on a turning piece or
// not ahead of the start piece, and pieces that lie on top of one another
// (a back turn crossing its own entry leg is the one crossing meant to be).
#include "levels/LevelTypes.h"
#include "track/RoadFootprint.h"
#include <string>
#include <vector>

struct LaidLevelPiece {
    RoadFootprint ground;
    bool upper = false;  // laid on the upper layer, after an odd number of back turns
    float rotation = 0;  // degrees, the piece's heading at its entry (0 = +y)
    bool finish = false; // carries the finish line
    td::Vec2 finishAt;   // the finish line's middle
    bool showsCoin = false;
    td::Vec2 coinAt;  // the coin slot shown
    int obstacle = 0; // the obstacle value of a straight on a timing level (0: none)
    td::Vec2 obstacleAt[3];
};

struct LaidLevel {
    std::vector<LaidLevelPiece> pieces;
    int startPiece = 2; // where the car starts
    int finishPiece = -1;
    td::Vec2 startAt;  // the car's place at the start
    td::Vec2 min, max; // all the ground
    // Straights given an obstacle value that the factory lays none for (not on this goal type).
    int ignoredObstacles = 0;
};

namespace LevelTrackCheck {

// Lays the level's track; false (with why) when its strings cannot be laid.
bool Lay(const CorvidGames::BaseLevel& level, LaidLevel& out, std::string& why);

// How a level is named in messages: level 3 (Level 4).
std::string LevelLabel(int index, const CorvidGames::BaseLevel& level);

// Appends one line per problem of the level at `index`, each naming the level and the piece.
void Check(int index, const CorvidGames::BaseLevel& level, std::vector<std::string>& problems);
// Every level of the list.
void CheckAll(const std::vector<CorvidGames::BaseLevel>& levels, std::vector<std::string>& problems);

} // namespace LevelTrackCheck
