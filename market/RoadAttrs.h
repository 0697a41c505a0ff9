#pragma once
// A road skin of the catalogue: an alternative sprite set for every road piece.
// Its index in the road-skin catalogue is the skin index the pool applies.
#include "market/RoadLook.h"
#include "market/SkinSetup.h"
#include <cstdint>
#include <string>

class RoadAttrs : public SkinSetup {
public:
    // Coin price (WithRubies) or rewarded videos to watch (VideoWatch).
    std::int32_t ValueToUnlock = 0;
    std::string Image; // sprite name of the market preview
    RoadLook Look;

    // Default and VIP skins are always unlocked; every other type reads the stored flag once.
    bool IsUnlocked() override;
    // Ignored for Default skins; otherwise cached and stored at once.
    void SetIsUnlocked(bool value) override;
    int AccumulatedValue() override;
    void SetAccumulatedValue(int value) override;
    int UnlockValue() const override { return ValueToUnlock; }
};
