/*
 * Leaves additive sparks behind a moving UI element. LateUpdate ages and moves the live sparks,
 * then drops new ones at equal distances along the way covered since the last frame; Draw shows
 * what is left. Sparks are kept in screen space, so they stay behind when the element moves on.
 */
#include "feedback/UiSparkTrail.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include <cmath>

namespace CorvidGames::RubyFlow {

namespace {
// Sparks are decoration: they draw from their own stream of the seeded source so that
// they never shift the game's random sequence (the road is laid from it).
constexpr std::uint32_t kSparkStream = 0x0500;
// The stream is created on first use and shared by the trails.
float Rand01() {
    static td::RandomStream sparks(kSparkStream);
    return sparks.Value01();
}
} // namespace

UiSparkTrail::UiSparkTrail() {
    raycastTarget_ = false;
}

void UiSparkTrail::Play() {
    emitting_ = true;
    // Forgetting the last position keeps a reused icon from drawing a line of sparks from its old
    // place to its new one; the first frame only records where it is.
    hasLast_ = false;
    carry_ = 0;
}

// Without clear, sparks already dropped live out their time.
void UiSparkTrail::Stop(bool clear) {
    emitting_ = false;
    hasLast_ = false;
    if (clear) count_ = 0;
}

void UiSparkTrail::Drop(td::Vec2 at, float scale) {
    if (count_ == kCapacity) {
        // The oldest spark makes room.
        for (int i = 1; i < count_; ++i)
            sparks_[static_cast<std::size_t>(i - 1)] = sparks_[static_cast<std::size_t>(i)];
        --count_;
    }
    Spark& s = sparks_[static_cast<std::size_t>(count_++)];
    const float a = Rand01() * 2 * td::kPi;
    const float speed = driftSpeed * (0.3f + 0.7f * Rand01()) * scale;
    s.pos = at + td::Vec2{Rand01() - 0.5f, Rand01() - 0.5f} * (startSize * 0.6f * scale);
    s.vel = td::Vec2{std::cos(a), std::sin(a)} * speed;
    s.age = 0;
    s.life = lifetime * (0.7f + 0.3f * Rand01());
    s.size = startSize * (0.55f + 0.45f * Rand01()) * scale;
    s.rot = Rand01() * 90;
    s.star = Rand01() < 0.35f;
    s.color = td::Color::Lerp(colorA, colorB, Rand01());
}

void UiSparkTrail::LateUpdate() {
    const float dt = td::Time::deltaTime();
    // Packs the survivors to the front in place. w never passes i, so no unread spark is
    // overwritten, and the oldest stay first, which Drop relies on when it is full.
    int w = 0;
    for (int i = 0; i < count_; ++i) {
        Spark s = sparks_[static_cast<std::size_t>(i)];
        s.age += dt;
        if (s.age >= s.life) continue;
        s.pos = s.pos + s.vel * dt;
        sparks_[static_cast<std::size_t>(w++)] = s;
    }
    count_ = w;
    if (!emitting_) return;
    td::UiRect* rect = GetRect();
    if (!rect) return;
    td::Canvas* canvas = nullptr;
    const td::Affine2D toScreen = rect->LocalToScreen(canvas);
    if (!canvas) return;
    const float scale = canvas->ScaleFactor();
    const td::Vec2 here = toScreen.Apply({0, 0});
    if (!hasLast_) {
        last_ = here;
        hasLast_ = true;
        return;
    }
    const float step = spacing * scale;
    const td::Vec2 d = here - last_;
    const float moved = d.Length();
    if (step <= 0 || moved <= 0) return;
    // Evenly along the path, however far the coin went this frame.
    float along = step - carry_;
    while (along <= moved) {
        Drop(last_ + d * (along / moved), scale);
        along += step;
    }
    // Carries the distance since the last spark into the next frame. With step 10, carry 4 and a
    // move of 25, sparks fall at 6 and 16 and 9 is carried on.
    carry_ = moved - (along - step);
    last_ = here;
}

void UiSparkTrail::Draw(td::UiDrawContext& ctx) {
    if (count_ == 0) return;
    if (!dot_) dot_ = td::SpriteFactory::Instance().Get("particle");
    if (!star_) star_ = td::SpriteFactory::Instance().Get("spark");
    if (!dot_ || !star_) return;
    // Spark positions are screen pixels, so the element's own transform must not be applied.
    ctx.device.SetTransform(ctx.screenToTarget);
    const td::Color tint = DrawColor(ctx.alpha);
    for (int i = 0; i < count_; ++i) {
        const Spark& s = sparks_[static_cast<std::size_t>(i)];
        const float t = s.age / s.life;
        const float size = s.size * (1 - t * 0.8f);
        td::Color c = s.color * tint;
        // Sparks stay bright and vanish late: at half their life they have 75% of their alpha and
        // 60% of their size.
        c.a *= 1 - t * t;
        const td::Affine2D at = td::Affine2D::TRS(s.pos, s.rot + t * 120, {1, 1});
        ctx.device.DrawSprite(s.star ? *star_ : *dot_, at, {size, size}, td::DrawMode::Simple, c,
                              td::BlendMode::Additive);
    }
}

} // namespace CorvidGames::RubyFlow
