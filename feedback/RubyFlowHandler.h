#pragma once
// Sends a payout to the coin counter as a stream of flying coin icons: splits
// the amount among the icons, takes them from the pool and launches them one
// after another by the curved or the burst law. Each arrival raises
// OnRubyReach with the coins that icon carried, so the receiver can count the
// payout in as it lands.
//
// The handler's object is a full-size rectangle of a canvas; the icons fly in
// its local space (origin at the canvas centre, canvas units).
#include "common/CoinFlight.h"
#include "engine/core/Easing.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "feedback/Ruby.h"
#include "framework/VexBehaviour.h"
#include <cstdint>
#include <utility>

namespace td {
class Camera;
class Canvas;
class SceneObject;
} // namespace td

namespace CorvidGames {

class RubyFlowHandler : public VexBehaviour, public ::CoinFlight {
public:
    // ---- as the coin counter's flight ----
    void ConnectCounter(td::Camera* camera, LandFn onLand) override {
        SetReferenceCamera(camera)->AddOnRubyReach(std::move(onLand));
    }
    void FlyCurved(std::uint64_t total, std::uint64_t perIcon, std::uint32_t maxIcons, td::SceneObject* from,
                   td::SceneObject* to) override {
        SpawnRubyFlowDistorted(total, perIcon, maxIcons, from, to);
    }
    void FlyBurst(std::uint64_t total, std::uint64_t perIcon, std::uint32_t maxIcons, td::SceneObject* from,
                  td::SceneObject* to) override {
        SpawnRubyFlowTwoStep(total, perIcon, maxIcons, from, to);
    }
    void FlySingle(td::SceneObject* from, td::SceneObject* to) override { SingleCoinMoveAnim(from, to); }

    // Turns world positions (pickups on the road) into screen positions.
    td::Camera* referenceCamera = nullptr;

    // ---- curved flow ----
    float Time = 0.5f;               // stagger of all launches, seconds
    float DistortionFadeTime = 0.5f; // seconds over which the bend fades out
    float Speed = 1000;              // layer units per second
    float SlowlySpeed = 800;         // the single coin's speed
    float DistortionMagnitude = 0.5f;
    // ---- burst flow ----
    float TwoStepTime = 0.5f;
    float SpreadTime = 0.5f;
    float SpreadMinSpeed = 25; // burst distance range, layer units
    float SpreadMaxSpeed = 100;
    float MoveTime = 1;
    td::Ease SpreadEaseType = td::Ease::InOutQuart;
    td::Ease MoveEaseType = td::Ease::InOutCubic;

    td::Event<std::uint64_t> OnRubyReach;

    RubyFlowHandler* SetReferenceCamera(td::Camera* camera);
    RubyFlowHandler* AddOnRubyReach(td::Event<std::uint64_t>::Fn callback);

    // count = min(maxRuby, VariableRubyAmount(totalValue, rubyPerPoint)); positions from the two nodes.
    void SpawnRubyFlowDistorted(std::uint64_t totalValue, std::uint64_t rubyPerPoint, std::uint32_t maxRuby,
                                td::SceneObject* pos, td::SceneObject* target);
    void SpawnRubyFlowTwoStep(std::uint64_t totalValue, std::uint64_t rubyPerPoint, std::uint32_t maxRuby,
                              td::SceneObject* pos, td::SceneObject* target);
    // The same from layer positions with an explicit icon count.
    void SpawnRubyFlowDistorted(std::uint64_t totalValue, std::uint32_t amount, td::Vec2 startPos,
                                td::Vec2 targetPos);
    void SpawnRubyFlowTwoStep(std::uint64_t totalValue, std::uint32_t amount, td::Vec2 startPos,
                              td::Vec2 targetPos);
    // One icon carrying nothing, from pos's own local position (taken as it is) to the target.
    void SingleCoinMoveAnim(td::SceneObject* pos, td::SceneObject* target);

    // Icons for a payout: totalValue / rubyPerPoint (0 when rubyPerPoint is 0), never less than 1.
    static std::uint32_t VariableRubyAmount(std::uint64_t totalValue, std::uint64_t rubyPerPoint);
    // Coins carried by icon k of amount: the remainder goes to the first icons, so the values add up.
    static std::uint64_t RubyValueOf(std::uint64_t totalValue, std::uint32_t amount, std::uint32_t k);
    // A node's position relative to the layer's centre, in layer units. A UI node is placed through its
    // canvas; a world node through referenceCamera.
    td::Vec2 TransformToScreenPosition(td::SceneObject* node);

    // The canvas this handler draws on (looked up once).
    td::Canvas* Layer();

private:
    enum class Law { Distorted, TwoStep };
    void SpawnFlow(Law law, std::uint64_t totalValue, std::uint32_t amount, td::Vec2 startPos,
                   td::Vec2 targetPos);
    RubyFlow::Ruby* TakeRuby(td::Vec2 startPos);

    td::Canvas* layer_ = nullptr;
};

} // namespace CorvidGames
