#pragma once
// A particle emitter with a fixed pool: particles are born at a rate over time
// and in bursts, fly with a start speed under gravity and drag, and change
// colour and size over their life. Emitters on child objects follow Play, Stop
// and Clear when asked "with children".
//
// The render system advances every emitter by game time after LateUpdate.
// Simulate(delta) advances by a given delta instead and takes the emitter off
// automatic advance: that is how emitters keep animating on real time while the
// game is paused.
#include "engine/core/BlockPool.h"
#include "engine/core/Random.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include <cstdint>
#include <vector>

namespace td {

struct FloatRange {
    float min = 0, max = 0;
    constexpr FloatRange() = default;
    constexpr FloatRange(float v) : min(v), max(v) {}
    constexpr FloatRange(float lo, float hi) : min(lo), max(hi) {}
};

struct ParticleBurst {
    float time = 0; // seconds into the emitter's cycle
    int count = 10;
    int cycles = 1;        // how often it repeats
    float interval = 0.1f; // between repeats
};

enum class EmitterShape : std::uint8_t {
    Circle, // outward in every direction from a disc (or its rim)
    Cone,   // along the object's up axis, spread by the cone angle
};

class ParticleEmitter : public Renderer {
public:
    static constexpr int kDefaultCapacity = 128;
    explicit ParticleEmitter(int capacity = kDefaultCapacity);

    // ---- main ----
    float duration = 1;
    bool looping = true;
    bool playOnEnable = true;
    FloatRange startLifetime{1};
    FloatRange startSpeed{2};
    FloatRange startSize{0.2f};
    FloatRange startRotation{0};   // degrees
    FloatRange angularVelocity{0}; // degrees per second
    Color startColorA = Color::White();
    Color startColorB = Color::White(); // each particle picks between A and B
    Vec2 gravity{0, 0};                 // world units per second squared
    float drag = 0;                     // share of speed lost per second
    bool worldSpace = true;             // particles stay where they were born

    // ---- emission ----
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;

    // ---- shape ----
    EmitterShape shape = EmitterShape::Circle;
    float radius = 0;
    bool fromEdge = false;
    float coneAngle = 20; // half angle, degrees

    // ---- over life (multiplied with the start colour and size) ----
    Color colorOverLifeStart = Color::White();
    Color colorOverLifeEnd = Color::White().WithAlpha(0);
    float sizeOverLifeEnd = 1;
    // Stretches particles along their velocity: length += speed * stretch.
    float stretch = 0;

    // ---- look ----
    SpritePtr sprite; // null: the sprite factory's soft dot
    BlendMode blend = BlendMode::Alpha;

    // Single start colour (both ends of the range).
    void SetStartColor(Color c) { startColorA = startColorB = c; }
    Color StartColor() const { return startColorA; }
    void SetRateOverTime(float r) { rateOverTime = r > 0 ? r : 0; }
    float RateOverTime() const { return rateOverTime; }

    // ---- control ----
    void Play(bool withChildren = true);
    // Stops emitting; living particles finish their life unless clear is set.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    // Emits count particles now.
    void Emit(int count);
    // Advances by delta (unscaled time, a preview) and stops automatic advance.
    void Simulate(float delta, bool withChildren = true, bool restart = false);
    // Back to advancing with game time (or real time when unscaled is set).
    void SetAutoAdvance(bool on, bool unscaledTime = false) {
        manual_ = !on;
        unscaled_ = unscaledTime;
    }
    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const { return playing_ && emitting_; }
    bool IsAlive() const { return count_ > 0 || IsEmitting(); }
    int ParticleCount() const { return count_; }
    int Capacity() const { return static_cast<int>(pool_.size()); }
    Vec2 ParticlePosition(int i) const;

    // One step of the simulation.
    void Step(float dt);

    void OnEnable() override;
    void Advance(float deltaTime, float unscaledDeltaTime) override;
    bool Advances() const override { return true; }
    bool WorldBounds(Rect& out) const override;
    void Draw(RenderContext& ctx) override;

private:
    struct Particle {
        Vec2 pos, vel;
        float age, life;
        float size, rot, spin;
        Color color;
    };
    template <class F> void ForEachChild(F&& fn);
    void Spawn(int n);
    float Rand01();
    float Pick(FloatRange r) { return r.min + (r.max - r.min) * Rand01(); }

    // From the engine's block pool: a scene built again reuses the last scene's particle stores.
    BlockVector<Particle> pool_;
    int count_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    bool manual_ = false;
    bool unscaled_ = false;
    float cycleTime_ = 0;
    float emitCarry_ = 0;
    RandomStream rng_{0};
    // Worked out when asked for (drawing): a frame that is not drawn never needs them.
    mutable Rect bounds_{};
    mutable bool boundsStale_ = false;
    Vec2 boundsOrigin_{}; // a local-space emitter's object, where it stood at the last step
};

} // namespace td
