/*
 * Moves values and object properties along easing curves, using pooled records named by index and
 * generation. A facade call packs its target value into four floats and starts a record, and the
 * returned handle's setters then adjust it before the first step. Each step advances the listed
 * records: the starting value is read when the delay has run out, the eased mix is written to the
 * object and the update handlers, and the end of a run either loops or releases the record.
 * Release just marks a record dead, and compaction later returns its slot to the free list.
 */
#include "engine/core/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tweenable.h"
#include <cmath>

namespace td {
namespace {

// Returns the first live component that implements I. The search runs anew on each apply, so a
// component destroyed in mid-tween is skipped instead of being reached through a kept pointer.
template <class I> I* FindOn(SceneObject* obj) {
    if (!obj) return nullptr;
    for (auto& c : obj->Components())
        if (!c->IsDestroyed())
            if (auto* i = dynamic_cast<I*>(c.get())) return i;
    return nullptr;
}

// Number of float lanes a kind really uses. The interpolation ignores it and mixes all four; it
// decides whether a colour handler gets a real alpha.
int Width(TweenKind k) {
    switch (k) {
    case TweenKind::Value:
    case TweenKind::Rotate:
    case TweenKind::RotateShake:
    case TweenKind::Alpha:
        return 1;
    case TweenKind::Size:
        return 2;
    case TweenKind::Vector:
    case TweenKind::Move:
    case TweenKind::MoveLocal:
    case TweenKind::Scale:
        return 3;
    case TweenKind::ColorValue:
    case TweenKind::ObjectColor:
        return 4;
    }
    return 1;
}

// Needs a current engine. IsActive and Stop test for one first, so a handle can still be asked or
// stopped when there is none.
TweenManager& Mgr() {
    return Engine::Current().Tweens();
}

} // namespace

// ---- handle ----
#define TD_TWEEN_SET(body)                                                                                   \
    if (TweenRecord* r = Mgr().Get(*this)) {                                                                 \
        body;                                                                                                \
    }                                                                                                        \
    return *this

// Like the setters below, this looks the record up through the handle and does nothing when the
// tween has ended, yet still returns the handle so that a chain goes on.
TweenHandle& TweenHandle::SetEase(Ease e) {
    TD_TWEEN_SET(r->ease = e);
}
TweenHandle& TweenHandle::SetDelay(float s) {
    // A delay given to a running tween sets pending again, which pauses it. It then goes on from
    // its elapsed time without reading the starting value again, because started stays true.
    TD_TWEEN_SET(r->delay = s > 0 ? s : 0; r->pending = r->pending || r->delay > 0);
}
TweenHandle& TweenHandle::SetTime(float s) {
    // Elapsed time is kept, so changing the duration in mid-run shifts the progress: 0.5 s into a
    // 1 s tween is half way, but a quarter of the way once the duration is 2 s. Zero finishes at
    // the next advance.
    TD_TWEEN_SET(r->duration = s > 0 ? s : 0);
}
TweenHandle& TweenHandle::SetLoop(LoopType type, int count) {
    // Any negative count is endless, and such a tween is parked while its object is inactive.
    TD_TWEEN_SET(r->loop = type; r->loopsLeft = count);
}
TweenHandle& TweenHandle::SetIgnoreTimeScale(bool on) {
    TD_TWEEN_SET(r->ignoreTimeScale = on);
}
TweenHandle& TweenHandle::SetUseFixedUpdate(bool on) {
    TD_TWEEN_SET(r->useFixedUpdate = on);
}
TweenHandle& TweenHandle::SetName(std::string_view name) {
    // Just the hash is kept, so lookups by name compare integers, and two names with equal hashes
    // count as one.
    TD_TWEEN_SET(r->nameHash = TweenManager::HashName(name));
}
TweenHandle& TweenHandle::SetFrom(float v) {
    // fromSet keeps the start from being read off the object. The other lanes stay at the zero
    // given by Start, so SetFrom(2) on a position tween begins at (2, 0, 0).
    TD_TWEEN_SET(r->from[0] = v; r->fromSet = true);
}
TweenHandle& TweenHandle::SetFrom(Vec3 v) {
    TD_TWEEN_SET(r->from[0] = v.x; r->from[1] = v.y; r->from[2] = v.z; r->fromSet = true);
}
TweenHandle& TweenHandle::SetFrom(Color c) {
    TD_TWEEN_SET(r->from[0] = c.r; r->from[1] = c.g; r->from[2] = c.b; r->from[3] = c.a; r->fromSet = true);
}
TweenHandle& TweenHandle::SetRelative(bool on) {
    // Read once, when the starting value is captured; changing it after that has no effect.
    TD_TWEEN_SET(r->relative = on);
}
TweenHandle& TweenHandle::SetOnUpdate(SmallFunction<void(float)> fn) {
    // The flag spares tweens without update handlers a visit to the separate handler block on
    // every step.
    TD_TWEEN_SET(r->handlers->onFloat = std::move(fn); r->hasUpdateHandlers = true);
}
TweenHandle& TweenHandle::SetOnUpdateVec3(SmallFunction<void(Vec3)> fn) {
    TD_TWEEN_SET(r->handlers->onVec3 = std::move(fn); r->hasUpdateHandlers = true);
}
TweenHandle& TweenHandle::SetOnUpdateColor(SmallFunction<void(Color)> fn) {
    TD_TWEEN_SET(r->handlers->onColor = std::move(fn); r->hasUpdateHandlers = true);
}
TweenHandle& TweenHandle::SetOnComplete(SmallFunction<void()> fn) {
    TD_TWEEN_SET(r->handlers->onComplete = std::move(fn));
}
#undef TD_TWEEN_SET

bool TweenHandle::IsActive() const {
    return Engine::HasCurrent() && Mgr().Get(*this) != nullptr;
}
void TweenHandle::Stop(bool complete) {
    if (Engine::HasCurrent()) Mgr().Stop(*this, complete);
}

// ---- manager ----
TweenManager::TweenManager() {
    active_.reserve(1024);
    free_.reserve(1024);
    parked_.reserve(1024);
}

std::uint32_t TweenManager::HashName(std::string_view name) {
    // 32-bit FNV-1a. A result of 0 becomes 1 because nameHash 0 marks a tween without a name,
    // which therefore matches no name, not even an empty one.
    std::uint32_t h = 2166136261u;
    for (char ch : name)
        h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
    return h ? h : 1;
}

// Takes a slot from the free list, or else the next unused one, and resets the record to its
// defaults. The tween is listed at once, but nothing is read from the object until it first
// advances.
TweenHandle TweenManager::Start(TweenKind kind, SceneObject* target, const float* to, float duration) {
    std::uint32_t idx;
    if (!free_.empty()) {
        idx = free_.back();
        free_.pop_back();
    } else {
        idx = count_++;
        // A chunk is added when the index passes the last one: with 256 records per chunk, slot
        // 256 gives 256 >> 8 = 1, which needs a second chunk. Its records are then numbered 256 to
        // 511.
        if ((idx >> kChunkBits) >= chunks_.size()) {
            chunks_.push_back(std::make_unique<TweenRecord[]>(kChunk));
            handlerChunks_.push_back(std::make_unique<TweenHandlers[]>(kChunk));
            for (std::uint32_t i = 0; i < kChunk; ++i) {
                chunks_.back()[i].handlers = &handlerChunks_.back()[i];
                chunks_.back()[i].index = (idx & ~(kChunk - 1)) + i;
            }
        }
    }
    TweenRecord& r = At(idx);
    // The generation is left out of the reset below. Release raised it, which is what makes
    // handles to the slot's earlier tween fail in Get.
    std::uint32_t gen = r.generation;
    r.kind = kind;
    r.target = target;
    for (int i = 0; i < 4; ++i) {
        r.to[i] = to[i];
        r.from[i] = 0;
    }
    r.duration = duration > 0 ? duration : 0;
    r.delay = 0;
    r.elapsed = 0;
    r.shakeFrequency = 8;
    r.loopsLeft = 0;
    r.nameHash = 0;
    r.ease = Ease::OutExpo;
    r.loop = LoopType::None;
    r.alive = true;
    r.started = r.fromSet = r.relative = r.reversed = false;
    // Sends the first advance through the start path even without a delay, so that the starting
    // value is captured.
    r.pending = true;
    r.ignoreTimeScale = r.useFixedUpdate = false;
    r.hasUpdateHandlers = false;
    r.parked = false;
    r.listed = true;
    r.handlers->onFloat.reset();
    r.handlers->onVec3.reset();
    r.handlers->onColor.reset();
    r.handlers->onComplete.reset();
    active_.push_back(idx);
    return TweenHandle{idx, gen};
}

TweenRecord* TweenManager::Get(TweenHandle h) {
    // Also catches a default-constructed handle, whose index is the largest 32-bit value.
    if (h.Index() >= count_) return nullptr;
    TweenRecord& r = At(h.Index());
    return (r.alive && r.generation == h.Generation()) ? &r : nullptr;
}

// The record must have a target and not be parked already: the target's counter has to match the
// number of its parked tweens, since StopAll skips the parked list when it is zero.
void TweenManager::Park(std::uint32_t idx) {
    TweenRecord& r = At(idx);
    r.parked = true;
    ++r.target->parkedTweens_;
    parked_.push_back(idx);
    dirty_ = true; // it leaves the stepped list at the next compaction
}

// The old entry in parked_ stays until the next compaction, so readers of that list must test the
// parked flag.
void TweenManager::Unpark(TweenRecord& r) {
    r.parked = false;
    --r.target->parkedTweens_;
    parkedStale_ = true;
    // A tween parked since the last compaction is still in active_. Adding it again would step it
    // twice per frame.
    if (!r.listed) {
        r.listed = true;
        active_.push_back(r.index);
    }
}

void TweenManager::Wake(SceneObject& target) {
    // Unparking appends to active_ and leaves parked_ untouched, so this loop can run over it
    // directly.
    for (std::uint32_t idx : parked_) {
        TweenRecord& r = At(idx);
        if (r.parked && r.target == &target) Unpark(r);
    }
}

// Ends the tween for all handles at once by raising the generation, but leaves the slot and its
// handlers in place until compaction. That is why callers can still take onComplete out of the
// record afterwards.
void TweenManager::Release(TweenRecord& r) {
    if (!r.alive) return;
    // Must come before target is cleared, because Unpark lowers the target's counter.
    if (r.parked) Unpark(r); // back in the stepped list, whose compaction frees it
    r.alive = false;
    ++r.generation;
    r.target = nullptr;
    dirty_ = true;
}

void TweenManager::Stop(TweenHandle h, bool complete) {
    TweenRecord* r = Get(h);
    if (!r) return;
    if (complete) {
        // A tween still in its delay has no starting value yet. Without the capture, a relative
        // move of 2 from position 5 would end at 2 instead of 7.
        if (!r->started) CaptureFrom(*r);
        r->started = true;
        // The end is that of the current leg: a ping-pong tween on its way back lands on its
        // starting value.
        Apply(*r, r->reversed ? 0.0f : 1.0f);
        Release(*r);
        if (r->handlers->onComplete) {
            // The function is moved out of the record first, so clearing the record's handlers
            // during the call cannot destroy the function that is running.
            auto fn = std::move(r->handlers->onComplete);
            fn();
        }
        return;
    }
    Release(*r);
}

// A null target matches tweens of every object, and the number stopped is returned. A tween found
// in both lists counts once, since it is no longer alive on the second walk.
int TweenManager::StopByName(SceneObject* target, std::string_view name) {
    std::uint32_t hash = HashName(name);
    int n = 0;
    // Releasing a parked tween puts it back in the stepped list: those are walked last.
    for (std::size_t i = 0; i < parked_.size(); ++i) {
        TweenRecord& r = At(parked_[i]);
        if (r.alive && r.parked && r.nameHash == hash && (!target || r.target == target)) {
            Release(r);
            ++n;
        }
    }
    for (std::size_t i = 0; i < active_.size(); ++i) {
        TweenRecord& r = At(active_[i]);
        if (r.alive && r.nameHash == hash && (!target || r.target == target)) {
            Release(r);
            ++n;
        }
    }
    return n;
}

// Unlike StopByName, a null target here matches just the tweens that have no object.
int TweenManager::StopAll(SceneObject* target) {
    int n = 0;
    if (target && target->parkedTweens_)
        for (std::size_t i = 0; i < parked_.size(); ++i) {
            TweenRecord& r = At(parked_[i]);
            if (r.alive && r.parked && r.target == target) {
                Release(r);
                ++n;
            }
        }
    for (std::size_t i = 0; i < active_.size(); ++i) {
        TweenRecord& r = At(active_[i]);
        if (r.alive && r.target == target) {
            Release(r);
            ++n;
        }
    }
    return n;
}

void TweenManager::StopEverything() {
    // Parked tweens go first because releasing them appends to active_, which the second loop then
    // walks to its new end.
    for (std::size_t i = 0; i < parked_.size(); ++i)
        Release(At(parked_[i]));
    for (std::size_t i = 0; i < active_.size(); ++i)
        Release(At(active_[i]));
    Compact();
}

// Tweens still waiting out a delay count, and so do parked ones, though they are not being
// stepped.
bool TweenManager::IsTweening(const SceneObject* target) const {
    for (auto idx : active_)
        if (At(idx).alive && At(idx).target == target) return true;
    for (auto idx : parked_)
        if (At(idx).alive && At(idx).parked && At(idx).target == target) return true;
    return false;
}

bool TweenManager::IsTweening(const SceneObject* target, std::string_view name) const {
    std::uint32_t hash = HashName(name);
    for (auto idx : active_) {
        const TweenRecord& r = At(idx);
        if (r.alive && r.target == target && r.nameHash == hash) return true;
    }
    for (auto idx : parked_) {
        const TweenRecord& r = At(idx);
        if (r.alive && r.parked && r.target == target && r.nameHash == hash) return true;
    }
    return false;
}

std::size_t TweenManager::ActiveCount() const {
    std::size_t n = 0;
    for (auto idx : active_)
        n += At(idx).alive;
    // A tween parked since the last compaction sits in both lists; the listed test keeps it from
    // being counted twice.
    for (auto idx : parked_)
        n += At(idx).alive && At(idx).parked && !At(idx).listed;
    return n;
}

// Cleans both lists in place and in order. The write position never passes the read position, so
// [4, 7, 9] with 7 gone becomes [4, 9] without extra storage.
void TweenManager::Compact() {
    if (parkedStale_) {
        parkedStale_ = false;
        std::size_t w = 0;
        for (std::size_t i = 0; i < parked_.size(); ++i)
            if (At(parked_[i]).parked) parked_[w++] = parked_[i];
        parked_.resize(w);
    }
    if (!dirty_) return;
    std::size_t w = 0;
    for (std::size_t i = 0; i < active_.size(); ++i) {
        auto idx = active_[i];
        if (At(idx).alive && !At(idx).parked)
            active_[w++] = idx;
        else if (At(idx).alive) {
            At(idx).listed = false; // parked: it waits in the other list
        } else {
            // This is the one place where a slot becomes reusable. Its index leaves active_ in the
            // same pass, so a reused slot cannot be listed twice, and clearing the handlers lets
            // go of whatever they captured.
            TweenRecord& r = At(idx);
            r.listed = false;
            r.handlers->onFloat.reset();
            r.handlers->onVec3.reset();
            r.handlers->onColor.reset();
            r.handlers->onComplete.reset();
            free_.push_back(idx);
        }
    }
    active_.resize(w);
    dirty_ = false;
}

// Runs once per tween, after the delay, so a delayed tween starts from where its object is by
// then. Without an object or a matching component, the start stays at zero unless SetFrom gave
// one.
void TweenManager::CaptureFrom(TweenRecord& r) {
    SceneObject* o = r.target;
    auto set3 = [&](Vec3 v) {
        r.from[0] = v.x;
        r.from[1] = v.y;
        r.from[2] = v.z;
    };
    if (!r.fromSet && o) {
        switch (r.kind) {
        case TweenKind::Move:
            set3(o->Position());
            break;
        case TweenKind::MoveLocal:
            set3(o->LocalPosition());
            break;
        case TweenKind::Scale:
            set3(o->LocalScale());
            break;
        case TweenKind::Rotate:
        case TweenKind::RotateShake:
            r.from[0] = o->LocalRotation();
            break;
        case TweenKind::Size:
            if (auto* s = FindOn<ISizable>(o)) {
                Vec2 v = s->GetSize();
                r.from[0] = v.x;
                r.from[1] = v.y;
            }
            break;
        case TweenKind::ObjectColor:
        case TweenKind::Alpha:
            if (auto* c = FindOn<IColorable>(o)) {
                Color col = c->GetColor();
                if (r.kind == TweenKind::Alpha) {
                    r.from[0] = col.a;
                } else {
                    r.from[0] = col.r;
                    r.from[1] = col.g;
                    r.from[2] = col.b;
                    r.from[3] = col.a;
                }
            }
            break;
        default:
            break;
        }
    }
    // Turns an offset into an end value: from 5 and to 2 give 7. A shake is left out because its
    // to[0] is an amplitude, not a place to arrive at.
    if (r.relative && r.kind != TweenKind::RotateShake)
        for (int i = 0; i < 4; ++i)
            r.to[i] += r.from[i];
}

inline void TweenManager::Apply(TweenRecord& r, float e) {
    // All four lanes at once, whatever the kind uses: no branch per field.
    float v[4];
    // e is not clamped, so a curve that leaves 0..1 overshoots the ends. From 10 to 20, an e of
    // 0.25 gives 12.5.
    for (int i = 0; i < 4; ++i)
        v[i] = r.from[i] + (r.to[i] - r.from[i]) * e;
    SceneObject* o = r.target;
    // The placements stay in the stepping loop; the rest go out of line.
    switch (r.kind) {
    case TweenKind::Value:
    case TweenKind::Vector:
    case TweenKind::ColorValue:
        break;
    case TweenKind::Move:
        if (o) o->SetPosition(Vec3{v[0], v[1], v[2]});
        break;
    case TweenKind::MoveLocal:
        if (o) o->SetLocalPosition(Vec3{v[0], v[1], v[2]});
        break;
    case TweenKind::Scale:
        if (o) o->SetLocalScale(Vec3{v[0], v[1], v[2]});
        break;
    case TweenKind::Rotate:
        if (o) o->SetLocalRotation(v[0]);
        break;
    default:
        ApplyToComponent(r, e, v);
        break;
    }
    // Handlers run after the object has been written, so they see its new state. They may also
    // stop this tween, which is why Finish tests alive after applying.
    if (r.hasUpdateHandlers) CallUpdateHandlers(r, v);
}

void TweenManager::ApplyToComponent(TweenRecord& r, float e, float* v) {
    SceneObject* o = r.target;
    switch (r.kind) {
    case TweenKind::RotateShake: {
        // to[0] holds the amplitude; the swing dies out with the eased progress.
        float t = r.elapsed;
        float decay = 1.0f - e;
        v[0] = r.from[0] + r.to[0] * decay * std::sin(2 * kPi * r.shakeFrequency * t);
        // An e above 1 would make the decay negative and start the swing again; this pins the
        // angle to its start.
        if (e >= 1.0f) v[0] = r.from[0];
        if (o) o->SetLocalRotation(v[0]);
        break;
    }
    case TweenKind::Size:
        if (auto* s = FindOn<ISizable>(o)) s->SetSize(Vec2{v[0], v[1]});
        break;
    case TweenKind::ObjectColor:
        if (auto* c = FindOn<IColorable>(o)) c->SetColor(Color{v[0], v[1], v[2], v[3]});
        break;
    case TweenKind::Alpha:
        // The colour is read afresh at each step, so red, green and blue changes made elsewhere
        // during the fade are kept.
        if (auto* c = FindOn<IColorable>(o)) c->SetColor(c->GetColor().WithAlpha(v[0]));
        break;
    default:
        break;
    }
}

void TweenManager::CallUpdateHandlers(TweenRecord& r, const float* v) {
    if (r.handlers->onFloat) r.handlers->onFloat(v[0]);
    if (r.handlers->onVec3) r.handlers->onVec3(Vec3{v[0], v[1], v[2]});
    // Kinds with fewer than four lanes have no alpha, so the handler gets an opaque colour.
    if (r.handlers->onColor) r.handlers->onColor(Color{v[0], v[1], v[2], Width(r.kind) == 4 ? v[3] : 1.0f});
}

void TweenManager::Advance(TweenRecord& r, float dt) {
    if (r.pending) [[unlikely]] {
        if (r.delay > 0) {
            r.delay -= dt;
            if (r.delay > 0) return;
            // The time left over from the delay goes into the run: a delay of 0.1 with a step of
            // 0.25 leaves -0.15, so the tween advances by 0.15.
            dt = -r.delay;
            r.delay = 0;
        }
        if (!r.started) {
            r.started = true;
            CaptureFrom(r);
        }
        r.pending = false;
    }
    r.elapsed += dt;
    // A zero duration counts as complete, which also avoids dividing by zero.
    const float t = r.duration > 0 ? r.elapsed / r.duration : 1.0f;
    if (t < 1.0f) [[likely]] {
        const float e = Evaluate(r.ease, t);
        // The way back starts at the end value and follows the same curve from its beginning,
        // rather than playing the curve backwards.
        Apply(r, r.reversed ? 1.0f - e : e);
        return;
    }
    Finish(r);
}

void TweenManager::Finish(TweenRecord& r) {
    Apply(r, r.reversed ? 0.0f : 1.0f);
    if (!r.alive) return; // a handler stopped it
    bool more = false;
    // A Restart count of 2 gives three runs: the first, then two more as loopsLeft goes 2, 1, 0.
    if (r.loop == LoopType::Restart && r.loopsLeft != 0) {
        if (r.loopsLeft > 0) --r.loopsLeft;
        more = true;
    } else if (r.loop == LoopType::PingPong) {
        if (!r.reversed) {
            more = true;
        } else if (r.loopsLeft != 0) {
            // One is taken off per return leg. A count of 2 goes out, back (1 left), out, back (0
            // left) and stops; a negative count is never lowered and so never ends.
            if (r.loopsLeft > 0) --r.loopsLeft;
            more = r.loopsLeft != 0;
        }
        if (more) r.reversed = !r.reversed;
    }
    if (more) {
        // Time past the end is carried over so that loops don't drift: 1.25 s into a 1 s run
        // starts the next at 0.25. A step spanning several runs still uses up one loop.
        r.elapsed = r.duration > 0 ? std::fmod(r.elapsed - r.duration, r.duration) : 0;
        return;
    }
    // Released before the completion handler runs, so the handler already sees this tween as
    // inactive.
    Release(r);
    if (r.handlers->onComplete) {
        auto fn = std::move(r.handlers->onComplete);
        fn();
    }
}

void TweenManager::Step(float scaledDt, float unscaledDt, bool fixedPhase) {
    Compact();
    // The count is fixed here, so tweens started or woken by handlers wait for the next step.
    // Handlers may make active_ reallocate, hence the access by index; r stays valid because
    // records never move.
    const std::size_t n = active_.size();
    for (std::size_t i = 0; i < n; ++i) {
        TweenRecord& r = At(active_[i]);
        if (!r.alive || r.useFixedUpdate != fixedPhase) continue;
        // An endless loop on an object that is switched off (a pooled coin's shine) waits for it
        // to come back: it never completes, and its steps would change only what nobody sees.
        if (r.loopsLeft < 0 && r.loop != LoopType::None && r.target && !r.target->ActiveInHierarchy()) {
            if (!r.parked) Park(active_[i]);
            continue;
        }
        Advance(r, r.ignoreTimeScale ? unscaledDt : scaledDt);
    }
    Compact();
}

// ---- facade ----
namespace {
// Unused lanes are passed as zero, since Start reads four floats whatever the kind.
TweenHandle StartOn(TweenKind kind, SceneObject* target, float a, float b, float c, float d, float time) {
    float to[4] = {a, b, c, d};
    return Mgr().Start(kind, target, to, time);
}
} // namespace

TweenHandle Tween::Value(SceneObject* owner, float from, float to, float time) {
    // Value kinds have no object property to capture, so the start is given explicitly.
    return StartOn(TweenKind::Value, owner, to, 0, 0, 0, time).SetFrom(from);
}
TweenHandle Tween::Value(SceneObject* owner, Vec3 from, Vec3 to, float time) {
    return StartOn(TweenKind::Vector, owner, to.x, to.y, to.z, 0, time).SetFrom(from);
}
TweenHandle Tween::Value(SceneObject* owner, Color from, Color to, float time) {
    return StartOn(TweenKind::ColorValue, owner, to.r, to.g, to.b, to.a, time).SetFrom(from);
}
TweenHandle Tween::Move(SceneObject* obj, Vec3 to, float time) {
    return StartOn(TweenKind::Move, obj, to.x, to.y, to.z, 0, time);
}
TweenHandle Tween::MoveLocal(SceneObject* obj, Vec3 to, float time) {
    return StartOn(TweenKind::MoveLocal, obj, to.x, to.y, to.z, 0, time);
}
TweenHandle Tween::Scale(SceneObject* obj, Vec3 to, float time) {
    return StartOn(TweenKind::Scale, obj, to.x, to.y, to.z, 0, time);
}
TweenHandle Tween::Rotate(SceneObject* obj, float toDegrees, float time) {
    return StartOn(TweenKind::Rotate, obj, toDegrees, 0, 0, 0, time);
}
TweenHandle Tween::RotateShake(SceneObject* obj, float amplitude, float time, float frequency) {
    TweenHandle h = StartOn(TweenKind::RotateShake, obj, amplitude, 0, 0, 0, time);
    // Set after Start, which resets both fields. Linear easing makes the shake die out evenly; the
    // default OutExpo would take most of the swing away early on.
    if (TweenRecord* r = Mgr().Get(h)) {
        r->shakeFrequency = frequency;
        r->ease = Ease::Linear;
    }
    return h;
}
TweenHandle Tween::Size(SceneObject* obj, Vec2 to, float time) {
    return StartOn(TweenKind::Size, obj, to.x, to.y, 0, 0, time);
}
TweenHandle Tween::ColorTo(SceneObject* obj, Color to, float time) {
    return StartOn(TweenKind::ObjectColor, obj, to.r, to.g, to.b, to.a, time);
}
TweenHandle Tween::Alpha(SceneObject* obj, float to, float time) {
    return StartOn(TweenKind::Alpha, obj, to, 0, 0, 0, time);
}
int Tween::StopByName(SceneObject* obj, std::string_view name) {
    return Mgr().StopByName(obj, name);
}
int Tween::StopAll(SceneObject* obj) {
    return Mgr().StopAll(obj);
}
bool Tween::IsTweening(const SceneObject* obj) {
    return Mgr().IsTweening(obj);
}
bool Tween::IsTweening(const SceneObject* obj, std::string_view name) {
    return Mgr().IsTweening(obj, name);
}

} // namespace td
