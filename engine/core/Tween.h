#pragma once
// Tweens: a value, colour, vector, position, scale, rotation, size or alpha
// goes from A to B over a time along an easing curve. Defaults: 1 s, no
// delay, no loop, OutExpo, game time. Records are pooled; starting a tween
// allocates nothing once the pool has grown to the peak count in use.
//
//   Tween::MoveLocal(obj, {0, 2, 0}, 0.3f).SetEase(Ease::OutBack).SetOnComplete([] { ... });
//
// A handle carries the generation of its record: once the tween ends, the
// handle goes stale and never touches whatever reuses the record.
#include "engine/core/Easing.h"
#include "engine/core/Math.h"
#include "engine/core/SmallFunction.h"
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace td {

class SceneObject;

enum class LoopType : std::uint8_t { None, Restart, PingPong };

class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(std::uint32_t index, std::uint32_t gen) : index_(index), gen_(gen) {}

    TweenHandle& SetEase(Ease e);
    TweenHandle& SetDelay(float seconds);
    TweenHandle& SetTime(float seconds);
    // Restart: count further runs; PingPong: count there-and-back cycles. -1 loops forever.
    TweenHandle& SetLoop(LoopType type, int count = -1);
    TweenHandle& SetIgnoreTimeScale(bool on = true);
    TweenHandle& SetUseFixedUpdate(bool on = true);
    TweenHandle& SetName(std::string_view name);
    TweenHandle& SetFrom(float v);
    TweenHandle& SetFrom(Vec3 v);
    TweenHandle& SetFrom(Color c);
    // The target is an offset from the starting value.
    TweenHandle& SetRelative(bool on = true);
    TweenHandle& SetOnUpdate(SmallFunction<void(float)> fn);
    TweenHandle& SetOnUpdateVec3(SmallFunction<void(Vec3)> fn);
    TweenHandle& SetOnUpdateColor(SmallFunction<void(Color)> fn);
    TweenHandle& SetOnComplete(SmallFunction<void()> fn);

    bool IsActive() const;
    // Stops the tween where it is; with complete the end value is applied and the completion handler runs.
    void Stop(bool complete = false);
    std::uint32_t Index() const { return index_; }
    std::uint32_t Generation() const { return gen_; }

private:
    std::uint32_t index_ = 0xffffffffu;
    std::uint32_t gen_ = 0;
};

enum class TweenKind : std::uint8_t {
    Value,
    Vector,
    ColorValue,
    Move,
    MoveLocal,
    Scale,
    Rotate,
    RotateShake,
    Size,
    ObjectColor,
    Alpha
};

struct TweenHandlers {
    SmallFunction<void(float)> onFloat;
    SmallFunction<void(Vec3)> onVec3;
    SmallFunction<void(Color)> onColor;
    SmallFunction<void()> onComplete;
};

// What a step reads sits in the record's first cache line; the rest follows it.
struct alignas(64) TweenRecord {
    SceneObject* target = nullptr;
    float from[4] = {};
    float to[4] = {};
    float duration = 1, elapsed = 0;
    int loopsLeft = 0;
    TweenKind kind = TweenKind::Value;
    Ease ease = Ease::OutExpo;
    LoopType loop = LoopType::None;
    bool alive = false, reversed = false;
    bool ignoreTimeScale = false, useFixedUpdate = false;
    bool hasUpdateHandlers = false; // any of the update handlers, read without touching them
    bool pending = false;           // a delay to wait out or a start to make before stepping
    // ---- read when a tween starts, ends, parks or is looked up ----
    float delay = 0;
    float shakeFrequency = 8;
    std::uint32_t nameHash = 0;
    std::uint32_t generation = 1;
    bool started = false, fromSet = false, relative = false;
    bool parked = false;     // an endless loop waiting for its inactive object
    bool listed = false;     // in the manager's list of those stepped
    std::uint32_t index = 0; // its own slot
    // Kept apart from the fields read every step, so a step walks small records.
    TweenHandlers* handlers = nullptr;
};
static_assert(offsetof(TweenRecord, pending) < 64, "a step reads one cache line of its record");

class TweenManager {
public:
    TweenManager();
    TweenHandle Start(TweenKind kind, SceneObject* target, const float* to, float duration);
    TweenRecord* Get(TweenHandle h);
    void Stop(TweenHandle h, bool complete);
    int StopByName(SceneObject* target, std::string_view name);
    int StopAll(SceneObject* target);
    void StopEverything();
    bool IsTweening(const SceneObject* target) const;
    bool IsTweening(const SceneObject* target, std::string_view name) const;
    std::size_t ActiveCount() const;

    // Frame phase and physics phase; each tween runs in the one it was set up for. A tween that
    // loops for ever stands still while its object is inactive in the hierarchy.
    void Step(float scaledDt, float unscaledDt, bool fixedPhase);

    static std::uint32_t HashName(std::string_view name);
    // The object became active in the hierarchy: its parked tweens step again.
    void Wake(SceneObject& target);

private:
    void Park(std::uint32_t idx);
    void Unpark(TweenRecord& r);
    void Advance(TweenRecord& r, float dt);
    // The end of a run: the end value, then the next loop or the release.
    [[gnu::noinline]] void Finish(TweenRecord& r);
    void Apply(TweenRecord& r, float e);
    [[gnu::noinline]] void ApplyToComponent(TweenRecord& r, float e, float* v);
    [[gnu::noinline]] void CallUpdateHandlers(TweenRecord& r, const float* v);
    void CaptureFrom(TweenRecord& r);
    void Release(TweenRecord& r);
    void Compact();
    // Records live in fixed chunks so their addresses never move while handlers run.
    static constexpr std::uint32_t kChunkBits = 8;
    static constexpr std::uint32_t kChunk = 1u << kChunkBits;
    TweenRecord& At(std::uint32_t i) { return chunks_[i >> kChunkBits][i & (kChunk - 1)]; }
    const TweenRecord& At(std::uint32_t i) const { return chunks_[i >> kChunkBits][i & (kChunk - 1)]; }
    std::vector<std::unique_ptr<TweenRecord[]>> chunks_;
    std::vector<std::unique_ptr<TweenHandlers[]>> handlerChunks_;
    std::uint32_t count_ = 0;
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> active_;
    std::vector<std::uint32_t> parked_; // endless loops whose objects are inactive (some may be stale)
    bool parkedStale_ = false;
    bool dirty_ = false;
};

// The tween facility, on the current engine.
class Tween {
public:
    // owner may be null; tweens with an owner stop with it.
    static TweenHandle Value(SceneObject* owner, float from, float to, float time);
    static TweenHandle Value(SceneObject* owner, Vec3 from, Vec3 to, float time);
    static TweenHandle Value(SceneObject* owner, Color from, Color to, float time);
    static TweenHandle Move(SceneObject* obj, Vec3 to, float time);
    static TweenHandle MoveLocal(SceneObject* obj, Vec3 to, float time);
    static TweenHandle Scale(SceneObject* obj, Vec3 to, float time);
    static TweenHandle Rotate(SceneObject* obj, float toDegrees, float time);
    // Shakes the local rotation about its start by up to amplitude degrees, dying out over time.
    static TweenHandle RotateShake(SceneObject* obj, float amplitudeDegrees, float time, float frequency = 8);
    static TweenHandle Size(SceneObject* obj, Vec2 to, float time);
    static TweenHandle ColorTo(SceneObject* obj, Color to, float time);
    static TweenHandle Alpha(SceneObject* obj, float to, float time);

    static void Stop(TweenHandle h) { h.Stop(); }
    static int StopByName(SceneObject* obj, std::string_view name);
    static int StopAll(SceneObject* obj);
    static bool IsTweening(const SceneObject* obj);
    static bool IsTweening(const SceneObject* obj, std::string_view name);
};

} // namespace td
