#pragma once
// A coin lying on the road. Driving the player's car through it pays the
// pickup at once (more in fever), counts it for missions and collecting levels
// and sends one coin flying to the counter. It stays a child of its road piece
// when collected (only hidden); the piece gives it back to the pool.
#include "framework/PoolableObject.h"
#include <vector>

namespace td {
class Collider2D;
class SpriteRenderer;
} // namespace td

class RubyItem : public CorvidGames::PoolableObject {
public:
    static constexpr int kAmount = 2;
    static constexpr int kFeverAmount = 4;

    // Pickups collected since the current level started; the game manager resets it.
    static inline int CollectedRubys = 0;

    // What one pickup pays outside fever; the upgrades raise it (fever doubles it).
    static inline int PickupCoins = kAmount;

    static int PickupAmount(bool isFeverMode) {
        const int base = PickupCoins > 0 ? PickupCoins : kAmount;
        return isFeverMode ? base * (kFeverAmount / kAmount) : base;
    }

    // The coin's pictures; they take the drawing layer of the piece the coin lies on.
    std::vector<td::SpriteRenderer*> sprites;

    void RubyCollected();

    void Init() override {}
    void WashOut() override {}
    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter2D(td::Collider2D& other) override;

private:
    void FollowRoadLayer();
    bool layerFollowed_ = false;
    bool collected_ = false;
};
