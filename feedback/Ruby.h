#pragma once
// One flying coin icon of a payout: taken from the pool, it flies inside the
// coin-flight layer to the counter's icon by one of two laws, reports the coins
// it carries when it gets there, shrinks away and goes back to the pool.
#include "engine/core/Easing.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "framework/PoolableObject.h"
#include <cstdint>

namespace td {
class UiImage;
} // namespace td

namespace CorvidGames::RubyFlow {

class UiSparkTrail;

// The curved flight: homes in on the target while a sideways bias, strongest at launch, bends its path.
struct DistortedMovementSettings {
    td::Vec2 DistortionDirection{};
    float DistortionMagnitude = 1;
    float DistortionFadeTime = 1;
    float Speed = 1000; // layer units per second
    float Delay = 0;    // seconds before launch
};

// The burst flight: out from the start, then across to the target.
struct TwoStepMovementSettings {
    float Delay = 0;
    float SpreadTime = 1;
    float SpreadMinSpeed = 25; // burst distance range, layer units
    float SpreadMaxSpeed = 100;
    float MoveTime = 1;
    td::Vec2 SpreadDirection{};
    td::Ease SpreadEaseType = td::Ease::InOutQuart;
    td::Ease MoveEaseType = td::Ease::InOutCubic;
};

class Ruby : public PoolableObject {
public:
    // Where the flight ends, in the layer's local space.
    td::Vec2 MoveTarget{};
    // Coins this icon carries; reported once on arrival.
    std::uint64_t RubyValue = 0;
    DistortedMovementSettings DistortedSettings;
    TwoStepMovementSettings TwoStepSettings;
    // The handler's arrival event (not owned).
    td::Event<std::uint64_t>* OnRubyReach = nullptr;

    // ---- look (set by the template) ----
    td::UiImage* icon = nullptr;
    td::UiImage* glint = nullptr;
    UiSparkTrail* trail = nullptr;

    void StartDistortedMovement(const DistortedMovementSettings& settings);
    void StartTwoStepMovement(const TwoStepMovementSettings& settings);

    // Launched and not yet arrived.
    bool IsFlying() const { return flying_; }

    void Init() override {}
    void WashOut() override;
    void Update() override;

private:
    td::Routine DistortedFlight();
    void ShowImage();
    void Reach();
    void FadeOut();

    bool flying_ = false;
    float spin_ = 0;
};

} // namespace CorvidGames::RubyFlow
