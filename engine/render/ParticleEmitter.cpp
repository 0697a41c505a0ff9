/*
 * Runs a particle effect over a fixed pool whose first count_ slots hold the living particles.
 * Play, Stop and Clear change the emission state, and can pass the call on to emitters on
 * descendant objects. Step does the simulation: it ages, moves and removes particles, then works
 * out how many are due and has Spawn fill free slots. It runs from Advance, or from Simulate once
 * automatic advance is off. Draw turns the living particles into one batch of quads, and
 * WorldBounds measures them on demand.
 */
#include "engine/render/ParticleEmitter.h"
#include "engine/core/SceneObject.h"
#include "engine/render/GeometryScratch.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteFactory.h"
#include <algorithm>
#include <cmath>

namespace td {

namespace {
// Each emitter has its own stream of the seeded source, so effects never shift the game's
// random sequence; emitters are numbered in the order they are made.
std::uint32_t g_emitters = 0;
constexpr std::uint32_t kFirstEmitterStream = 0x1000;
} // namespace

ParticleEmitter::ParticleEmitter(int capacity) {
    pool_.resize(static_cast<std::size_t>(std::max(1, capacity)));
    // Draw writes four vertices and six indices per particle, so 128 particles need 512 and 768.
    GeometryScratch::Shared().Reserve(pool_.size() * 4, pool_.size() * 6);
    // The stream depends on creation order: making an extra emitter earlier gives each later one
    // different random numbers.
    rng_ = RandomStream(kFirstEmitterStream + g_emitters++);
}

float ParticleEmitter::Rand01() {
    return rng_.Value01();
}

template <class F> void ParticleEmitter::ForEachChild(F&& fn) {
    // Walks the descendants without collecting them in a list.
    struct Walk {
        // Depth first, starting below the given object, so emitters on the object itself are not
        // visited.
        static void Visit(SceneObject* o, F& f) {
            for (SceneObject* ch : o->Children()) {
                for (auto& c : ch->Components())
                    if (auto* e = dynamic_cast<ParticleEmitter*>(c.get())) f(*e);
                Visit(ch, f);
            }
        }
    };
    if (ObjectPtr()) Walk::Visit(ObjectPtr(), fn);
}

void ParticleEmitter::OnEnable() {
    Renderer::OnEnable();
    if (playOnEnable) {
        // Makes Play take its restart branch, so the clock and carry begin at zero even if the
        // emitter was already running. Living particles stay.
        playing_ = false;
        Play(false);
    }
}

void ParticleEmitter::Play(bool withChildren) {
    if (!playing_ || !emitting_) {
        playing_ = true;
        emitting_ = true;
        cycleTime_ = 0;
        emitCarry_ = 0;
    }
    // The walk already reaches every depth, so each child is called without its own children;
    // otherwise deeper emitters would be called repeatedly.
    if (withChildren) ForEachChild([](ParticleEmitter& e) { e.Play(false); });
}

void ParticleEmitter::Stop(bool withChildren, bool clear) {
    // Without clear, playing_ stays set until Step finds the pool empty, so living particles can
    // finish.
    emitting_ = false;
    if (clear) {
        count_ = 0;
        playing_ = false;
        bounds_ = {};
        boundsStale_ = false;
    }
    if (withChildren) ForEachChild([clear](ParticleEmitter& e) { e.Stop(false, clear); });
}

void ParticleEmitter::Clear(bool withChildren) {
    // Emission state is untouched: a playing emitter goes on filling the emptied pool.
    count_ = 0;
    bounds_ = {};
    boundsStale_ = false;
    if (withChildren) ForEachChild([](ParticleEmitter& e) { e.Clear(false); });
}

void ParticleEmitter::Emit(int n) {
    Spawn(n);
}

void ParticleEmitter::Simulate(float delta, bool withChildren, bool restart) {
    manual_ = true;
    if (restart) {
        count_ = 0;
        playing_ = false;
        Play(false);
    }
    // Without restart, a stopped emitter still moves its living particles here but emits nothing
    // new.
    Step(delta);
    if (withChildren)
        ForEachChild([delta, restart](ParticleEmitter& e) { e.Simulate(delta, false, restart); });
}

void ParticleEmitter::Advance(float deltaTime, float unscaledDeltaTime) {
    // An emitter with nothing alive and nothing to emit has nothing to step.
    if (count_ == 0 && !playing_) return;
    if (!manual_) Step(unscaled_ ? unscaledDeltaTime : deltaTime);
}

Vec2 ParticleEmitter::ParticlePosition(int i) const {
    return i >= 0 && i < count_ ? pool_[static_cast<std::size_t>(i)].pos : Vec2{};
}

void ParticleEmitter::Spawn(int n) {
    if (!ObjectPtr() || n <= 0) return;
    const SceneObject& o = Object();
    // Local-space particles are born around zero with up as +y, because Draw applies the object's
    // transform later.
    const Vec2 origin = worldSpace ? o.Position().xy() : Vec2{};
    const Vec2 up = worldSpace ? o.Up() : Vec2{0, 1};
    const float baseAngle = std::atan2(up.y, up.x);
    // A full pool drops the rest: with 100 of 128 slots in use, a burst of 50 makes 28.
    for (int k = 0; k < n && count_ < Capacity(); ++k) {
        // The slot may hold a dead particle's values, so every field must be set below.
        Particle& p = pool_[static_cast<std::size_t>(count_++)];
        float angle, dist;
        if (shape == EmitterShape::Cone) {
            angle = baseAngle + (Rand01() * 2 - 1) * coneAngle * kDeg2Rad;
            dist = radius * Rand01();
        } else {
            angle = Rand01() * 2 * kPi;
            // The square root spreads particles evenly over the disc: a draw of 0.25 gives half
            // the radius, and that inner disc holds a quarter of the area.
            dist = fromEdge ? radius : radius * std::sqrt(Rand01());
        }
        Vec2 dir{std::cos(angle), std::sin(angle)};
        Vec2 offset = dir * dist;
        // A cone's particles start on a line across the up axis, up to radius to either side.
        if (shape == EmitterShape::Cone) offset = Vec2{-up.y, up.x} * ((Rand01() * 2 - 1) * radius);
        p.pos = origin + offset;
        p.vel = dir * Pick(startSpeed);
        p.age = 0;
        // The lower limit keeps Draw's division of age by life away from zero.
        p.life = std::max(0.01f, Pick(startLifetime));
        p.size = Pick(startSize);
        p.rot = Pick(startRotation);
        p.spin = Pick(angularVelocity);
        p.color = Color::Lerp(startColorA, startColorB, Rand01());
    }
}

void ParticleEmitter::Step(float dt) {
    if (dt < 0) dt = 0;
    // Age and move; the dead swap with the last living particle.
    const float damp = drag > 0 ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
    for (int i = 0; i < count_;) {
        Particle& p = pool_[static_cast<std::size_t>(i)];
        p.age += dt;
        if (p.age >= p.life) {
            // i stays put, so the particle moved into this slot is stepped next.
            p = pool_[static_cast<std::size_t>(--count_)];
            continue;
        }
        // Damping stops at zero, so a long step cannot reverse the motion. Drag 2 over 0.1 s keeps
        // 0.8 of the speed.
        p.vel = (p.vel + gravity * dt) * damp;
        p.pos += p.vel * dt;
        p.rot += p.spin * dt;
        ++i;
    }

    if (playing_ && emitting_) {
        // Bursts fire when the cycle's clock passes their time: [from, to).
        auto burstsIn = [this](float from, float to) {
            int n = 0;
            for (const ParticleBurst& b : bursts)
                for (int c = 0; c < std::max(1, b.cycles); ++c) {
                    float t = b.time + c * b.interval;
                    if (t >= from && t < to) n += b.count;
                }
            return n;
        };
        const float cycle = std::max(duration, 1e-3f);
        const float before = cycleTime_;
        cycleTime_ += dt;
        emitCarry_ += rateOverTime * dt;
        // The fraction carries over: rate 10 at 0.016 s adds 0.16 a step, so the seventh step
        // reaches 1.12, emits one and keeps 0.12.
        int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        n += burstsIn(before, std::min(cycleTime_, cycle));
        if (cycleTime_ >= cycle) {
            if (looping) {
                // With duration 1, a step of 0.1 from 0.95 checks bursts in [0.95, 1), wraps to
                // 0.05, then checks [0, 0.05).
                cycleTime_ = std::fmod(cycleTime_, cycle);
                n += burstsIn(0, cycleTime_);
            } else {
                emitting_ = false;
            }
        }
        // Spawning after the move means newborn particles are first aged in the next step.
        Spawn(n);
    }
    if (playing_ && !emitting_ && count_ == 0) playing_ = false;

    // The covered rectangle is worked out when drawing asks for it; a local-space emitter's
    // rectangle follows the object from where it stands now.
    boundsStale_ = count_ > 0;
    if (!boundsStale_) {
        bounds_ = {};
    } else if (!worldSpace && ObjectPtr()) {
        boundsOrigin_ = Object().Position().xy();
    }
}

bool ParticleEmitter::WorldBounds(Rect& out) const {
    if (boundsStale_) {
        boundsStale_ = false;
        bounds_ = {};
        if (count_ > 0) {
            Vec2 lo = pool_[0].pos, hi = lo;
            float big = 0;
            for (int i = 0; i < count_; ++i) {
                const Particle& p = pool_[static_cast<std::size_t>(i)];
                lo = {std::min(lo.x, p.pos.x), std::min(lo.y, p.pos.y)};
                hi = {std::max(hi.x, p.pos.x), std::max(hi.y, p.pos.y)};
                // The margin is the full size, though quads reach half of it each way, so a turned
                // quad's corners still fit.
                big = std::max(big, p.size * std::max(1.0f, sizeOverLifeEnd) + p.vel.Length() * stretch);
            }
            if (!worldSpace && ObjectPtr()) {
                lo += boundsOrigin_;
                hi += boundsOrigin_;
                big *= 1.5f; // the object's rotation and scale are not followed exactly here
            }
            bounds_ = {lo.x - big, lo.y - big, hi.x - lo.x + 2 * big, hi.y - lo.y + 2 * big};
        }
    }
    out = bounds_;
    return true;
}

void ParticleEmitter::Draw(RenderContext& ctx) {
    if (count_ == 0) return;
    if (!sprite) sprite = SpriteFactory::Instance().Get("particle");
    if (!sprite || !sprite->texture) return;
    const Sprite& s = *sprite;
    const float tw = static_cast<float>(s.texture->Width()), th = static_cast<float>(s.texture->Height());
    // uv0 takes the bottom edge of the sprite's rectangle, since image rows run downwards while
    // particle y points up.
    const Vec2 uv0{s.rect.x / tw, (s.rect.y + s.rect.h) / th}, uv1{(s.rect.x + s.rect.w) / tw, s.rect.y / th};
    const Affine2D local = worldSpace ? Affine2D{} : Object().LocalToWorld();
    std::vector<Vertex>& verts = GeometryScratch::Shared().verts;
    std::vector<int>& indices = GeometryScratch::Shared().indices;
    verts.clear();
    indices.clear();
    for (int i = 0; i < count_; ++i) {
        const Particle& p = pool_[static_cast<std::size_t>(i)];
        const float t = p.age / p.life;
        const float size = p.size * math::LerpUnclamped(1.0f, sizeOverLifeEnd, t) * 0.5f;
        Color c = p.color * Color::Lerp(colorOverLifeStart, colorOverLifeEnd, t);
        if (size <= 0 || c.a <= 0.002f) continue;
        Vec2 ax, ay;
        if (stretch > 0) {
            float speed = p.vel.Length();
            Vec2 d = speed > 1e-4f ? p.vel / speed : Vec2{1, 0};
            // Half the added length goes to each end: half size 0.1, speed 4 and stretch 0.1 give
            // 0.3, a total of 0.6.
            ax = d * (size + speed * stretch * 0.5f);
            ay = Vec2{-d.y, d.x} * size;
        } else {
            float r = p.rot * kDeg2Rad;
            ax = Vec2{std::cos(r), std::sin(r)} * size;
            ay = Vec2{-ax.y, ax.x};
        }
        Vec2 c0 = local.Apply(p.pos - ax - ay), c1 = local.Apply(p.pos + ax - ay),
             c2 = local.Apply(p.pos + ax + ay), c3 = local.Apply(p.pos - ax + ay);
        int b = static_cast<int>(verts.size());
        verts.push_back({c0, c, uv0});
        verts.push_back({c1, c, {uv1.x, uv0.y}});
        verts.push_back({c2, c, uv1});
        verts.push_back({c3, c, {uv0.x, uv1.y}});
        indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    // DrawGeometry copies the vertices into its own batch, so the next emitter can reuse the
    // shared scratch.
    ctx.device.DrawGeometry(s.texture.get(), verts.data(), static_cast<int>(verts.size()), indices.data(),
                            static_cast<int>(indices.size()), blend);
}

} // namespace td
