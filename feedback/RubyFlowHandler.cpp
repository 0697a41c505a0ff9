/*
 * Turns a payout into icon flights: works out how many icons to send, takes each from the pool,
 * loads it with its share of the coins and launches it a little later than the one before. The
 * node overloads convert both ends to layer space and cap the count, then meet the position
 * overloads in SpawnFlow, where the flight law is chosen. The icons hold a pointer to this
 * handler's arrival event, so the handler has to outlive the flights it starts.
 */
#include "feedback/RubyFlowHandler.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "feedback/CoinFlightRandom.h"
#include "framework/ObjectPooler.h"
#include <algorithm>
#include <limits>

namespace CorvidGames {

using RubyFlow::DistortedMovementSettings;
using RubyFlow::Ruby;
using RubyFlow::TwoStepMovementSettings;

// Needed only for nodes without a root canvas of their own. It returns the handler so that calls
// can be chained, as ConnectCounter does.
RubyFlowHandler* RubyFlowHandler::SetReferenceCamera(td::Camera* camera) {
    referenceCamera = camera;
    return this;
}

RubyFlowHandler* RubyFlowHandler::AddOnRubyReach(td::Event<std::uint64_t>::Fn callback) {
    OnRubyReach.Add(std::move(callback));
    return this;
}

// Whole points only: 250 coins at 100 per icon give 2 icons. Raising the figure to 1.1 before it
// is cut to a whole number gives 1 icon for 0 points, so even a tiny payout sends something.
std::uint32_t RubyFlowHandler::VariableRubyAmount(std::uint64_t totalValue, std::uint64_t rubyPerPoint) {
    const std::uint64_t points = rubyPerPoint == 0 ? 0 : totalValue / rubyPerPoint;
    const float raised = std::max(static_cast<float>(points), 1.1f);
    constexpr float kMax = static_cast<float>(std::numeric_limits<std::uint32_t>::max());
    // Converting a float beyond the range of uint32 is undefined, so large counts are caught here.
    // kMax itself rounds up to 2^32, which is why the test is >= and not >.
    return raised >= kMax ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(raised);
}

std::uint64_t RubyFlowHandler::RubyValueOf(std::uint64_t totalValue, std::uint32_t amount, std::uint32_t k) {
    if (amount == 0) return 0;
    const std::uint64_t share = totalValue / amount;
    // 10 coins over 4 icons: the share is 2 with 2 left over, so icons 0 and 1 carry 3, icons 2
    // and 3 carry 2, and the sum is 10 again.
    return k < totalValue % amount ? share + 1 : share;
}

// Climbs from the handler's own object towards the scene root and keeps the first root canvas;
// nested canvases are passed over. A failed search is not remembered, so the next call tries
// again.
td::Canvas* RubyFlowHandler::Layer() {
    if (!layer_ || layer_->IsDestroyed()) {
        layer_ = nullptr;
        for (td::SceneObject* o = &Object(); o && !layer_; o = o->Parent())
            if (auto* c = o->GetComponent<td::Canvas>(); c && c->IsRoot()) layer_ = c;
    }
    return layer_;
}

td::Vec2 RubyFlowHandler::TransformToScreenPosition(td::SceneObject* node) {
    td::Canvas* canvas = Layer();
    // The zero vector returned on each failure is also a valid place, the centre of the layer. A
    // null target therefore makes the icons fly to the centre.
    if (!node || !canvas) return {};
    td::Vec2 screen{};
    // UI nodes are not in the world: their canvas places them on the screen.
    const td::UiRect* rect = node->GetComponent<td::UiRect>();
    if (rect && rect->RootCanvas()) {
        screen = rect->LocalToScreen().Apply({0, 0});
    } else if (referenceCamera) {
        screen = referenceCamera->WorldToScreenPoint(node->Position()).xy();
    } else {
        td::Log::Warning("RubyFlowHandler: no reference camera to place \"" + node->Name() + "\"");
        return {};
    }
    const td::Vec2 pixels = canvas->ScreenSize();
    if (pixels.x <= 0 || pixels.y <= 0) return {};
    // The size of the layout space: the reference resolution grown to the screen's shape.
    const td::Vec2 layout = canvas->Size();
    // From pixels to layer units around the centre. On a 1000 x 2000 pixel screen with a 500 x
    // 1000 layout, pixel (750, 500) becomes (0.25 * 500, -0.25 * 1000) = (125, -250).
    return td::Vec2{(screen.x / pixels.x - 0.5f) * layout.x, (screen.y / pixels.y - 0.5f) * layout.y};
}

void RubyFlowHandler::SpawnRubyFlowDistorted(std::uint64_t totalValue, std::uint64_t rubyPerPoint,
                                             std::uint32_t maxRuby, td::SceneObject* pos,
                                             td::SceneObject* target) {
    // The cap wins over the minimum of one icon: with maxRuby 0 nothing is launched.
    const std::uint32_t amount = std::min(maxRuby, VariableRubyAmount(totalValue, rubyPerPoint));
    SpawnFlow(Law::Distorted, totalValue, amount, TransformToScreenPosition(pos),
              TransformToScreenPosition(target));
}

void RubyFlowHandler::SpawnRubyFlowTwoStep(std::uint64_t totalValue, std::uint64_t rubyPerPoint,
                                           std::uint32_t maxRuby, td::SceneObject* pos,
                                           td::SceneObject* target) {
    const std::uint32_t amount = std::min(maxRuby, VariableRubyAmount(totalValue, rubyPerPoint));
    SpawnFlow(Law::TwoStep, totalValue, amount, TransformToScreenPosition(pos),
              TransformToScreenPosition(target));
}

void RubyFlowHandler::SpawnRubyFlowDistorted(std::uint64_t totalValue, std::uint32_t amount,
                                             td::Vec2 startPos, td::Vec2 targetPos) {
    SpawnFlow(Law::Distorted, totalValue, amount, startPos, targetPos);
}

void RubyFlowHandler::SpawnRubyFlowTwoStep(std::uint64_t totalValue, std::uint32_t amount, td::Vec2 startPos,
                                           td::Vec2 targetPos) {
    SpawnFlow(Law::TwoStep, totalValue, amount, startPos, targetPos);
}

Ruby* RubyFlowHandler::TakeRuby(td::Vec2 startPos) {
    ObjectPooler* pool = ObjectPooler::Instance();
    Ruby* ruby = pool ? pool->GetPooledObject<Ruby>() : nullptr;
    if (!ruby) return nullptr;
    // Drawn inside this handler's canvas, so the icon and its sparks share the canvas's order.
    td::SceneObject& o = ruby->Object();
    // A pooled icon may still have the parent, place and scale of its last flight, which ends by
    // shrinking it, so the whole local transform is set anew.
    o.SetParent(&Object(), false);
    o.SetLocalPosition(td::Vec3{startPos, 0});
    o.SetLocalScale(td::Vec3{1, 1, 1});
    o.SetLocalRotation(0);
    return ruby;
}

void RubyFlowHandler::SpawnFlow(Law law, std::uint64_t totalValue, std::uint32_t amount, td::Vec2 startPos,
                                td::Vec2 targetPos) {
    float delay = 0;
    // With amount 0 the loop body never runs, so the divisions by amount below are not reached.
    for (std::uint32_t k = 0; k < amount; ++k) {
        Ruby* ruby = TakeRuby(startPos);
        if (!ruby) continue;
        // The target, the load and the event are filled in before the launch call, so the flight
        // has them from its start.
        ruby->MoveTarget = targetPos;
        ruby->RubyValue = RubyValueOf(totalValue, amount, k);
        ruby->OnRubyReach = &OnRubyReach;
        if (law == Law::Distorted) {
            DistortedMovementSettings s;
            s.Delay = delay;
            s.DistortionMagnitude = DistortionMagnitude;
            s.DistortionFadeTime = DistortionFadeTime;
            s.Speed = Speed;
            s.DistortionDirection = CoinFlightRandom().InsideUnitCircle();
            ruby->StartDistortedMovement(s);
            // Spreads the launches over Time: with 0.5 s and 5 icons they leave at 0, 0.1, 0.2,
            // 0.3 and 0.4 s. The burst law does the same with TwoStepTime.
            delay += Time / static_cast<float>(amount);
        } else {
            TwoStepMovementSettings s;
            s.Delay = delay;
            s.SpreadTime = SpreadTime;
            s.SpreadMinSpeed = SpreadMinSpeed;
            s.SpreadMaxSpeed = SpreadMaxSpeed;
            s.MoveTime = MoveTime;
            s.SpreadEaseType = SpreadEaseType;
            s.MoveEaseType = MoveEaseType;
            s.SpreadDirection = CoinFlightRandom().InsideUnitCircle();
            ruby->StartTwoStepMovement(s);
            delay += TwoStepTime / static_cast<float>(amount);
        }
    }
}

void RubyFlowHandler::SingleCoinMoveAnim(td::SceneObject* pos, td::SceneObject* target) {
    if (!pos) return;
    // The start is not converted, unlike the target, so pos has to be placed in layer units from
    // the layer's centre already.
    Ruby* ruby = TakeRuby(pos->LocalPosition().xy());
    if (!ruby) return;
    ruby->MoveTarget = TransformToScreenPosition(target);
    ruby->RubyValue = 0;
    ruby->OnRubyReach = &OnRubyReach;
    DistortedMovementSettings s;
    s.Delay = 0;
    s.Speed = SlowlySpeed;
    s.DistortionMagnitude = DistortionMagnitude;
    s.DistortionFadeTime = DistortionFadeTime;
    s.DistortionDirection = CoinFlightRandom().InsideUnitCircle();
    ruby->StartDistortedMovement(s);
}

} // namespace CorvidGames
