#pragma once
// What the car and road-skin items of the market have in common: nothing of
// their own beyond being one behaviour the tab can hold.
#include "framework/VexBehaviour.h"

class MarketItemBase : public CorvidGames::VexBehaviour {};
