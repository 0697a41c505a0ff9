#pragma once
// How the coin counter sends coins flying into itself without knowing the
// effect that draws them: the ruby flow answers.
#include "engine/core/Event.h"
#include <cstdint>

namespace td {
class Camera;
class SceneObject;
} // namespace td

class CoinFlight {
public:
    using LandFn = td::Event<std::uint64_t>::Fn;
    virtual ~CoinFlight() = default;
    // World positions are seen through camera; each landing icon calls onLand with the coins it carried.
    virtual void ConnectCounter(td::Camera* camera, LandFn onLand) = 0;
    // A payout of total coins, perIcon a piece (at most maxIcons icons), on the curved or the burst path.
    virtual void FlyCurved(std::uint64_t total, std::uint64_t perIcon, std::uint32_t maxIcons,
                           td::SceneObject* from, td::SceneObject* to) = 0;
    virtual void FlyBurst(std::uint64_t total, std::uint64_t perIcon, std::uint32_t maxIcons,
                          td::SceneObject* from, td::SceneObject* to) = 0;
    // One icon carrying nothing.
    virtual void FlySingle(td::SceneObject* from, td::SceneObject* to) = 0;
};
