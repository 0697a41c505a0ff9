#pragma once
// The game's physics layers with their collision matrix, and its sorting
// layers, registered with the engine at start-up.
//
// Physics layers (the matrix is symmetric):
//   Default      meets Default, Road, OverRoad, Car, OverCar and any unnamed layer
//   Road         meets Default, Car
//   OverRoad     meets Default, OverCar
//   DeactiveRoad meets nothing (a piece the car has left)
//   Car          meets Default, Road
//   OverCar      meets Default, OverRoad (a car on the upper leg of a crossing)
//   UI           meets nothing
// Cars do not meet each other.
//
// Sorting layers, bottom to top:
//   Background  backdrop colour, pattern and vignette
//   Default     anything not given a layer
//   Road        road pieces at ground level, their marks, pins and tyre marks
//   Car         cars on the ground-level road, their trails, smoke and ropes
//   OverRoad    road pieces laid over earlier ones after a back turn (with shadow)
//   OverCar     cars and their effects while on an over-road piece
//   Effects     bursts, sparks, speed lines, coin glints
//   UIWorld     world-space texts: index numbers, feedback words, banners
//   Overlay     full-view fades and flashes above everything in the world
// "Road", "OverRoad", "Car" and "OverCar" are also physics layer names; the game
// moves a car between "Car" and "OverCar" when it crosses a sort-changer.
#include "engine/physics/PhysicsLayers.h"

struct GameLayers : td::PhysicsLayers {
    static constexpr int kRoad = 1;
    static constexpr int kOverRoad = 2;
    static constexpr int kDeactiveRoad = 3;
    static constexpr int kCar = 4;
    static constexpr int kOverCar = 5;
    static constexpr int kUI = 6;

    // Names the layers, sets both matrices and keeps them as the engine's defaults.
    static void Register();
};
