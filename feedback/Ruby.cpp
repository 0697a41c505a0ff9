#include "feedback/Ruby.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiImage.h"
#include "feedback/CoinFlightRandom.h"
#include "feedback/UiSparkTrail.h"
#include "framework/Helpers.h"
#include <cmath>

namespace CorvidGames::RubyFlow {

namespace {
// Arrival is within 3 layer units of the target.
constexpr float kReachDistanceSq = 9;
// Below this distance the distorted flight slows in proportion, so it settles onto the target.
constexpr float kSlowDownDistance = 100;
constexpr float kFadeOutTime = 0.2f;
// Turns per second of the coin's spin while it flies.
constexpr float kSpinRate = 1.4f;

// Each coin of a flow turns out of step with the others; the phase comes from its own random
// direction, so the look costs no further draws from the game's random sequence.
float SpinPhase(td::Vec2 direction) {
    return std::atan2(direction.y, direction.x) / (2 * td::kPi) + 0.5f;
}
} // namespace

void Ruby::StartDistortedMovement(const DistortedMovementSettings& settings) {
    DistortedSettings = settings;
    flying_ = true;
    spin_ = SpinPhase(settings.DistortionDirection);
    StartRoutine(DistortedFlight());
}

td::Routine Ruby::DistortedFlight() {
    const DistortedMovementSettings s = DistortedSettings;
    if (s.Delay > 0) co_await td::Wait(s.Delay);
    ShowImage();
    const bool fades = s.DistortionFadeTime > 0.1f;
    const td::Vec2 bias = s.DistortionDirection.Normalized();
    float magnitude = s.DistortionMagnitude;
    float elapsed = 0;
    for (;;) {
        td::SceneObject& o = Object();
        const td::Vec3 at = o.LocalPosition();
        const td::Vec2 d = MoveTarget - at.xy();
        if (d.SqrLength() <= kReachDistanceSq) break;
        if (fades)
            magnitude = elapsed < s.DistortionFadeTime
                            ? s.DistortionMagnitude * (1 - elapsed / s.DistortionFadeTime)
                            : 0.0f;
        const float distance = d.Length();
        const float step =
            s.Speed * TimeManager::DeltaTime() * td::math::Clamp(distance / kSlowDownDistance, 0, 1);
        o.SetLocalPosition(td::Vec3{at.xy() + (d / distance + bias * magnitude) * step, at.z});
        co_await td::NextFrame{};
        elapsed += td::Time::deltaTime();
    }
    Reach();
    FadeOut();
}

void Ruby::StartTwoStepMovement(const TwoStepMovementSettings& settings) {
    TwoStepSettings = settings;
    flying_ = true;
    spin_ = SpinPhase(settings.SpreadDirection);
    td::SceneObject* o = &Object();
    const td::Vec3 start = o->LocalPosition();
    const td::Vec3 scale = o->LocalScale();
    const float distance = CoinFlightRandom().Range(settings.SpreadMinSpeed, settings.SpreadMaxSpeed);
    const td::Vec2 burst = start.xy() + settings.SpreadDirection.Normalized() * distance;
    td::Tween::MoveLocal(o, td::Vec3{burst, start.z}, settings.SpreadTime)
        .SetDelay(settings.Delay)
        .SetEase(settings.SpreadEaseType)
        .SetName("Spread")
        .SetOnUpdateVec3([this](td::Vec3) {
            if (icon && !icon->Object().ActiveSelf()) ShowImage();
        })
        .SetOnComplete([this] {
            td::SceneObject* self = &Object();
            td::Tween::MoveLocal(self, td::Vec3{MoveTarget, self->LocalPosition().z},
                                 TwoStepSettings.MoveTime)
                .SetEase(TwoStepSettings.MoveEaseType)
                .SetName("TwoStepMove")
                .SetOnComplete([this] {
                    Reach();
                    FadeOut();
                });
        });
    td::Tween::Scale(o, scale, settings.SpreadTime)
        .SetFrom(td::Vec3{0, 0, 0})
        .SetDelay(settings.Delay)
        .SetEase(settings.SpreadEaseType)
        .SetName("SpreadScale");
}

void Ruby::ShowImage() {
    if (icon) icon->Object().SetActive(true);
    if (trail) trail->Play();
}

void Ruby::Reach() {
    flying_ = false;
    if (trail) trail->Stop();
    if (OnRubyReach) OnRubyReach->Invoke(RubyValue);
}

void Ruby::FadeOut() {
    td::Tween::Scale(&Object(), td::Vec3{0, 0, 0}, kFadeOutTime)
        .SetEase(td::Ease::InBack)
        .SetName("FadeOut")
        .SetOnComplete([this] { Deactivate(); });
}

void Ruby::WashOut() {
    // Also reached for copies already free, and for icons still flying when the pool takes all back.
    td::Tween::StopAll(&Object());
    if (trail) trail->Stop(true);
    if (icon) icon->Object().SetActive(false);
    Object().SetLocalScale(td::Vec3{1, 1, 1});
    OnRubyReach = nullptr;
    flying_ = false;
}

void Ruby::Update() {
    if (!icon || !icon->Object().ActiveSelf()) return;
    // The coin turns as it flies; its glint twinkles on the bright side of the turn.
    spin_ += td::Time::deltaTime() * kSpinRate;
    if (spin_ > 1) spin_ -= 1;
    const float face = std::fabs(std::cos(spin_ * 2 * td::kPi));
    icon->Object().SetLocalScale(td::Vec3{0.45f + 0.55f * face, 1, 1});
    if (glint) {
        const float k = face * face;
        glint->SetAlpha(k);
        glint->Object().SetLocalScale(td::Vec3{0.6f + 0.5f * k, 0.6f + 0.5f * k, 1});
    }
}

} // namespace CorvidGames::RubyFlow
