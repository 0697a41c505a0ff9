#pragma once
// The index point of a turning piece: the number the car's score becomes when it
// drives through the zone, and whether the zone also swaps the car between the
// lower and upper drawing/collision layers (the loop of a back turn).
//
// Only what the car reads lives here for now; the lit number text and its
// colours come with the index-point feedback.
#include "framework/VexBehaviour.h"

class PointCollider : public CorvidGames::VexBehaviour {
public:
    int Index = 0;
    bool IsSortChanger = false;
};
