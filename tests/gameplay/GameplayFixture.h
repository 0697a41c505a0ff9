#pragma once
// A headless world for the gameplay tests: an engine with its physics world, an
// in-memory preferences store, and helpers to lay a track (endless, or a fixed
// one through a level string) with the player's car on it.
#include "car/Car.h"
#include "common/GameSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameManager.h"
#include "game/InputManager.h"
#include "scenes/TrackScene.h"
#include "track/RoadFactory.h"
#include "track/RoadObject.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace gameplay_test {

// One engine with everything a track needs; tests that compare many seeds make several.
struct TrackWorld {
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    td::Engine engine;
    td::PhysicsWorld physics{&engine};
    GameSettings settings;
    TrackScene track;
    GameManager* gm = nullptr;

    TrackWorld() {
        td::Prefs::SetCurrent(prefs.get());
        settings.PerfectDistanceThreshold = 0.9f;
        settings.PerfectEndPointDistance = 1.6f;
    }
    ~TrackWorld() {
        RoadFactory::LevelModeOn = false;
        td::PhysicsLayers::ResetToDefaults();
        td::Prefs::SetCurrent(nullptr);
    }

    // Builds the track scene; `levels` replaces the shipped colour levels when given.
    RoadFactory& Build(int poolCount = 20, const std::vector<RoadLevelFeature>& levels = {}) {
        TrackSetup setup;
        setup.poolCount = poolCount;
        setup.withArt = false;
        setup.opponentSlots = 0;
        track = BuildTrack(engine, setup);
        if (!levels.empty()) track.factory->roadLevels.List = levels;
        return *track.factory;
    }

    // A fixed track from a list of road types (0-6), laid the way a level is.
    RoadFactory& BuildFixed(const std::string& roads) {
        RoadFactory::LevelModeOn = true;
        RoadFactory& f = Build();
        f.levelRoads.LevelRoadString = roads;
        return f;
    }

    GameManager& AddGameManager() {
        gm = engine.CreateObject("GameManager")->AddComponent<GameManager>();
        gm->Settings = &settings;
        gm->car = track.playerCar;
        gm->cars = {track.playerCar};
        return *gm;
    }

    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Tick(1.0f / 60.0f);
    }

    RoadFactory& Factory() const { return *track.factory; }
    Car& PlayerCar() const { return *track.playerCar; }
    RoadObject* Road(int i) const { return Factory().ActiveRoads()[static_cast<std::size_t>(i)]; }
    std::vector<RoadTypes> Types() const {
        std::vector<RoadTypes> out;
        for (RoadObject* r : Factory().ActiveRoads())
            out.push_back(r->GetRoadStyle());
        return out;
    }
};

inline bool IsTurn(RoadTypes t) {
    return t != RoadTypes::Straight;
}
inline bool IsBackTurn(RoadTypes t) {
    return t == RoadTypes::LeftBackTurn || t == RoadTypes::RightBackTurn;
}
inline bool IsFullTurn(RoadTypes t) {
    return t == RoadTypes::LeftFullTurn || t == RoadTypes::RightFullTurn;
}

inline RoadLevelFeature Level(int pointToChange) {
    RoadLevelFeature f;
    f.PointToChange = pointToChange;
    return f;
}

} // namespace gameplay_test
