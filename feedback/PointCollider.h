#pragma once
// The index point of a turning piece: the zone across the road whose number
// the car's score becomes when it drives through, and whether the zone also
// swaps the car between the lower and upper drawing/collision layers (the loop
// of a back turn).
//
// The zone lights its own number when the player's car enters it; the car
// takes the score and the layer switch.
#include "framework/VexBehaviour.h"

class PointIndexText;

class PointCollider : public CorvidGames::VexBehaviour {
public:
    int Index = 0;
    bool IsSortChanger = false;
    PointIndexText* PointIndex = nullptr;

    void OnTriggerEnter2D(td::Collider2D& other) override;
};
