#pragma once
// Builds the drift feedback that hangs under the game camera: the score at the
// top, the word and the streak counter above the car, and the level-up banner.
// Everything sits under one root that keeps its screen size while the camera
// zooms.
#include "engine/core/Math.h"

namespace td {
class Camera;
class Engine;
class SceneObject;
} // namespace td
class EncourageCounter;
class PerfectText;
class ScoreText;
class Shake;
class ThrowCommentHandler;

struct FeedbackHud {
    td::SceneObject* root = nullptr;
    ScoreText* scoreText = nullptr;
    PerfectText* perfectText = nullptr;
    EncourageCounter* encourageCounter = nullptr;
    ThrowCommentHandler* throwCommentHandler = nullptr;
};

// camObj carries the camera; shake is the camera shake the banner kicks.
FeedbackHud BuildFeedbackHud(td::Engine& engine, td::SceneObject* camObj, td::Camera* camera, Shake* shake);

// Gives the best-score marker its pulse and a "BEST" tag.
void DressHighScoreLine(td::Engine& engine, td::SceneObject* line);

// Whether the segment a-b (a rope, or a point when a == b) passes through the box lo-hi: what the
// drift word and the streak counter test to keep clear of pins, cars and ropes.
bool SpanCrossesBox(td::Vec2 a, td::Vec2 b, td::Vec2 lo, td::Vec2 hi);
