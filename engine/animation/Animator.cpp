/*
 * Plays keyframed clips on an object tree through a small state machine. Update drives Step, which
 * advances the time, fires clip events, samples the tracks and takes at most one ready transition.
 * State changes go through Enter, which raises the exit and enter hooks. Hooks may call Play, so
 * enterSerial_ counts entries and lets running code notice that its state has been replaced.
 * Parameters share float storage and outlive state changes, except that a taken transition clears
 * its triggers.
 */
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Tweenable.h"
#include <algorithm>
#include <cmath>
#include <string>

namespace td {

// ---- AnimationClip ----

AnimationClip& AnimationClip::Key(AnimProperty property, float time, float value, Ease ease) {
    return Key({}, property, time, value, ease);
}

AnimationClip& AnimationClip::Key(std::string_view childPath, AnimProperty property, float time, float value,
                                  Ease ease) {
    // There is one track per pair of path and property; later keys for the same pair join it.
    Track* track = nullptr;
    for (auto& t : tracks_)
        if (t.property == property && t.path == childPath) track = &t;
    if (!track) {
        tracks_.push_back(Track{std::string(childPath), property, {}});
        track = &tracks_.back();
    }
    // Keys stay sorted whatever order they are added in. A key at an existing time goes after it,
    // which makes a step: with values 0 and then 5 both at time 1, the curve runs towards 0 and
    // jumps to 5 at 1.
    auto at = std::upper_bound(track->keys.begin(), track->keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    track->keys.insert(at, Keyframe{time, value, ease});
    return *this;
}

AnimationClip& AnimationClip::AddEvent(float time, std::string_view name) {
    events_.push_back(NamedEvent{time, std::string(name)});
    return *this;
}

AnimationClip& AnimationClip::SetSampler(Sampler sampler) {
    sampler_ = std::move(sampler);
    return *this;
}

AnimationClip& AnimationClip::SetLoop(bool loop) {
    loop_ = loop;
    return *this;
}

AnimationClip& AnimationClip::SetDuration(float seconds) {
    duration_ = seconds;
    return *this;
}

float AnimationClip::Duration() const {
    // A set length of zero or more wins, even over later keys. Otherwise the latest key or event
    // decides: keys up to 0.5 and an event at 0.8 give 0.8.
    if (duration_ >= 0) return duration_;
    float d = 0;
    for (auto& t : tracks_)
        if (!t.keys.empty()) d = std::max(d, t.keys.back().time);
    for (auto& e : events_)
        d = std::max(d, e.time);
    return d;
}

// Needs at least one key; Sample skips empty tracks before calling.
float AnimationClip::Evaluate(const Track& track, float time) {
    const auto& k = track.keys;
    if (time <= k.front().time) return k.front().value;
    for (std::size_t i = 1; i < k.size(); ++i)
        if (time < k[i].time) {
            // The strict comparison above means this key lies after time and the previous one does
            // not, so the divisor is positive. Easing comes from the key being approached. With
            // linear keys (0, 10) and (2, 20), time 0.5 gives t 0.25 and value 12.5.
            float t = (time - k[i - 1].time) / (k[i].time - k[i - 1].time);
            return math::LerpUnclamped(k[i - 1].value, k[i].value, td::Evaluate(k[i].ease, t));
        }
    return k.back().value;
}

// ---- transitions ----

AnimatorTransitionRef& AnimatorTransitionRef::IfTrigger(std::string_view param) {
    // A refused AddTransition returns index -1, which turns the whole chain of calls into no-ops.
    if (index_ >= 0)
        animator_->AddCondition(index_, param, Animator::ParamType::Trigger, AnimCompare::Equals, 1);
    return *this;
}
AnimatorTransitionRef& AnimatorTransitionRef::IfBool(std::string_view param, bool value) {
    if (index_ >= 0)
        animator_->AddCondition(index_, param, Animator::ParamType::Bool, AnimCompare::Equals,
                                value ? 1.f : 0.f);
    return *this;
}
AnimatorTransitionRef& AnimatorTransitionRef::IfInt(std::string_view param, AnimCompare op, int value) {
    if (index_ >= 0)
        animator_->AddCondition(index_, param, Animator::ParamType::Int, op, static_cast<float>(value));
    return *this;
}
AnimatorTransitionRef& AnimatorTransitionRef::IfFloat(std::string_view param, AnimCompare op, float value) {
    if (index_ >= 0) animator_->AddCondition(index_, param, Animator::ParamType::Float, op, value);
    return *this;
}
AnimatorTransitionRef& AnimatorTransitionRef::AfterExitTime(float normalizedTime) {
    if (index_ >= 0) animator_->transitions_[index_].exitTime = normalizedTime;
    return *this;
}
AnimatorTransitionRef& AnimatorTransitionRef::AllowSelf(bool on) {
    if (index_ >= 0) animator_->transitions_[index_].allowSelf = on;
    return *this;
}

// ---- building ----

void Animator::AddState(std::string_view name, AnimationClip clip) {
    maxTracks_ = std::max(maxTracks_, clip.tracks_.size());
    // Sized once here so that entering a state during play never allocates.
    targets_.reserve(maxTracks_);
    colorables_.reserve(maxTracks_);
    int i = FindState(name);
    // Replacing a clip in place keeps the indices held by transitions valid. For the current state
    // the targets are looked up again, because they must match the new clip's tracks one for one.
    if (i >= 0) {
        states_[i].clip = std::move(clip);
        if (i == current_) ResolveTargets();
        return;
    }
    states_.push_back(State{std::string(name), std::move(clip)});
}

void Animator::SetEntryState(std::string_view name) {
    int i = FindState(name);
    if (i < 0) {
        Log::Warning("Animator: no state '" + std::string(name) + "' to enter on");
        return;
    }
    entry_ = i;
}

AnimatorTransitionRef Animator::AddTransition(std::string_view from, std::string_view to) {
    // Here -1 stands for any state, but it is also FindState's miss, so the check below compares
    // the name as well.
    int f = from == kAnyState ? -1 : FindState(from);
    int t = FindState(to);
    if ((f < 0 && from != kAnyState) || t < 0) {
        Log::Warning("Animator: transition between unknown states '" + std::string(from) + "' and '" +
                     std::string(to) + "'");
        return {this, -1};
    }
    transitions_.push_back(Transition{f, t, {}});
    // The handle carries an index because a pointer into the vector would dangle once it grows.
    return {this, static_cast<int>(transitions_.size()) - 1};
}

// Returns the parameter's index, or -1 on a type conflict. Declaring a known name again with the
// same type overwrites its current value.
int Animator::DeclareParam(std::string_view name, ParamType type, float value) {
    int i = FindParam(name);
    if (i >= 0) {
        if (params_[i].type != type) {
            Log::Warning("Animator: parameter '" + std::string(name) + "' declared with two types");
            return -1;
        }
        params_[i].value = value;
        return i;
    }
    params_.push_back(Param{std::string(name), type, value});
    return static_cast<int>(params_.size()) - 1;
}

void Animator::AddBool(std::string_view name, bool value) {
    DeclareParam(name, ParamType::Bool, value ? 1.f : 0.f);
}
void Animator::AddInteger(std::string_view name, int value) {
    // Whole numbers are exact in a float up to 16777216; larger ones may be rounded.
    DeclareParam(name, ParamType::Int, static_cast<float>(value));
}
void Animator::AddFloat(std::string_view name, float value) {
    DeclareParam(name, ParamType::Float, value);
}
void Animator::AddTrigger(std::string_view name) {
    DeclareParam(name, ParamType::Trigger, 0);
}

void Animator::AddCondition(int transition, std::string_view param, ParamType type, AnimCompare op,
                            float value) {
    int p = FindParam(param);
    // A condition may name a parameter before it is declared; it is then created with value 0, so
    // a trigger starts unset.
    if (p < 0) p = DeclareParam(param, type, 0);
    if (params_[p].type != type) {
        Log::Warning("Animator: condition on '" + std::string(param) + "' uses the wrong type");
        return;
    }
    transitions_[transition].conditions.push_back(Condition{p, op, value});
}

// ---- parameters ----

int Animator::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

int Animator::FindParam(std::string_view name) const {
    for (std::size_t i = 0; i < params_.size(); ++i)
        if (params_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The result points into params_, so it holds only until another parameter is added.
const Animator::Param* Animator::ParamFor(std::string_view name, ParamType type, const char* what) const {
    int i = FindParam(name);
    if (i >= 0 && params_[i].type == type) return &params_[i];
    Log::Warning(std::string("Animator: no ") + what + " parameter '" + std::string(name) + "' on " +
                 (ObjectPtr() ? Object().Name() : std::string("?")));
    return nullptr;
}

Animator::Param* Animator::ParamFor(std::string_view name, ParamType type, const char* what) {
    // The cast is legal because this overload is called on a non-const animator.
    return const_cast<Param*>(static_cast<const Animator*>(this)->ParamFor(name, type, what));
}

bool Animator::SetTrigger(std::string_view name) {
    Param* p = ParamFor(name, ParamType::Trigger, "trigger");
    // The trigger stays set until a transition that tests it is taken or ResetTrigger clears it.
    if (p) p->value = 1;
    return p != nullptr;
}
bool Animator::ResetTrigger(std::string_view name) {
    Param* p = ParamFor(name, ParamType::Trigger, "trigger");
    if (p) p->value = 0;
    return p != nullptr;
}
bool Animator::SetBool(std::string_view name, bool value) {
    Param* p = ParamFor(name, ParamType::Bool, "bool");
    if (p) p->value = value ? 1.f : 0.f;
    return p != nullptr;
}
bool Animator::SetInteger(std::string_view name, int value) {
    Param* p = ParamFor(name, ParamType::Int, "integer");
    if (p) p->value = static_cast<float>(value);
    return p != nullptr;
}
bool Animator::SetFloat(std::string_view name, float value) {
    Param* p = ParamFor(name, ParamType::Float, "float");
    if (p) p->value = value;
    return p != nullptr;
}
bool Animator::GetBool(std::string_view name) const {
    const Param* p = ParamFor(name, ParamType::Bool, "bool");
    return p && p->value != 0;
}
int Animator::GetInteger(std::string_view name) const {
    const Param* p = ParamFor(name, ParamType::Int, "integer");
    return p ? static_cast<int>(p->value) : 0;
}
float Animator::GetFloat(std::string_view name) const {
    const Param* p = ParamFor(name, ParamType::Float, "float");
    return p ? p->value : 0.f;
}
bool Animator::IsTriggerSet(std::string_view name) const {
    const Param* p = ParamFor(name, ParamType::Trigger, "trigger");
    return p && p->value != 0;
}

// ---- playback ----

const std::string& Animator::CurrentStateName() const {
    static const std::string none;
    // The name is empty before the first entry and also while an exit hook runs.
    return current_ >= 0 ? states_[current_].name : none;
}

float Animator::NormalizedTime() const {
    if (current_ < 0) return 0;
    float d = states_[current_].clip.Duration();
    // The time is not wrapped, so 3 seconds into a looping 2 second clip reads 1.5. A clip without
    // length counts as finished.
    return d > 0 ? time_ / d : 1.f;
}

bool Animator::Play(std::string_view state, float normalizedTime) {
    int i = FindState(state);
    if (i < 0) {
        Log::Warning("Animator: no state '" + std::string(state) + "' to play");
        return false;
    }
    // A start of 0.5 in a 2 second clip enters at 1 second.
    Enter(i, normalizedTime * states_[i].clip.Duration());
    return true;
}

void Animator::Enter(int state, float time) {
    // Each entry takes a new number; finding a different one after a hook means a nested Enter has
    // already finished the job.
    const unsigned serial = ++enterSerial_;
    if (current_ >= 0) {
        // No state is current while its exit hook runs, so a Play() from the hook does not leave it twice.
        const int leaving = current_;
        current_ = -1;
        OnStateExit.Invoke(states_[leaving].name);
        if (serial != enterSerial_) return; // the hook played another state
    }
    current_ = state;
    time_ = time;
    // Tells the next Step to include events placed exactly at the entry time.
    freshState_ = true;
    ResolveTargets();
    // The pose is applied before the enter hook, so listeners already see the new state's first
    // frame.
    Sample();
    OnStateEnter.Invoke(states_[state].name);
}

void Animator::ResolveTargets() {
    const AnimationClip& clip = states_[current_].clip;
    targets_.clear();
    colorables_.clear();
    // Both lists get one entry per track, null included, so that Sample can use the track's index
    // for all three. Paths are looked up only here, so a child added later is not picked up until
    // the state is entered again.
    for (const auto& track : clip.tracks_) {
        SceneObject* obj =
            ObjectPtr() ? (track.path.empty() ? ObjectPtr() : Object().Find(track.path)) : nullptr;
        IColorable* colorable = nullptr;
        // Alpha goes to the first live component that can be coloured; other properties need only
        // the object.
        if (obj && track.property == AnimProperty::Alpha)
            for (auto& c : obj->Components())
                if (!c->IsDestroyed())
                    if ((colorable = dynamic_cast<IColorable*>(c.get()))) break;
        targets_.push_back(obj);
        colorables_.push_back(colorable);
    }
}

void Animator::Sample() {
    const AnimationClip& clip = states_[current_].clip;
    const float d = clip.Duration();
    // A looping clip wraps, so 2.5 seconds in a 1 second clip samples at 0.5; a non-looping one
    // holds its final pose.
    const float t = d <= 0 ? 0 : clip.loop_ ? std::fmod(time_, d) : std::min(time_, d);
    for (std::size_t i = 0; i < clip.tracks_.size(); ++i) {
        SceneObject* obj = targets_[i];
        const auto& track = clip.tracks_[i];
        // Targets were cached on entry and may have been destroyed since.
        if (!obj || obj->IsDestroyed() || track.keys.empty()) continue;
        const float v = AnimationClip::Evaluate(track, t);
        // Position and scale are read afresh for each track, so separate X and Y tracks on one
        // object keep each other's result.
        Vec3 p = obj->LocalPosition();
        Vec3 s = obj->LocalScale();
        switch (track.property) {
        case AnimProperty::PositionX:
            obj->SetLocalPosition({v, p.y, p.z});
            break;
        case AnimProperty::PositionY:
            obj->SetLocalPosition({p.x, v, p.z});
            break;
        case AnimProperty::ScaleX:
            obj->SetLocalScale({v, s.y, s.z});
            break;
        case AnimProperty::ScaleY:
            obj->SetLocalScale({s.x, v, s.z});
            break;
        case AnimProperty::Scale:
            obj->SetLocalScale({v, v, s.z});
            break;
        case AnimProperty::Rotation:
            obj->SetLocalRotation(v);
            break;
        case AnimProperty::Alpha:
            if (IColorable* c = colorables_[i]) c->SetColor(c->GetColor().WithAlpha(v));
            break;
        }
    }
    // The sampler runs after the tracks and can therefore override them. It receives the wrapped
    // time and the unwrapped normalized time.
    if (clip.sampler_ && ObjectPtr()) clip.sampler_(Object(), t, NormalizedTime());
}

void Animator::FireEvents(float from, float to, bool includeFrom) {
    const unsigned serial = enterSerial_;
    const AnimationClip& clip = states_[current_].clip;
    if (clip.events_.empty()) return;
    const float d = clip.Duration();
    // The window excludes its start and includes its end, so an event on the border of two frames
    // fires once. Steps 0 to 0.1 and 0.1 to 0.2 fire an event at 0.1 in the first only. A freshly
    // entered state also includes the start, or events at time 0 would be missed.
    auto due = [&](float at) { return (at > from || (includeFrom && at == from)) && at <= to; };
    if (!clip.loop_ || d <= 0) {
        for (const auto& e : clip.events_)
            if (due(e.time)) {
                OnClipEvent.Invoke(e.name);
                // The handler entered another state, so the remaining events of this clip no
                // longer apply.
                if (serial != enterSerial_) return;
            }
        return;
    }
    // A long frame on a short loop passes the same event several times; a bound keeps it sane.
    const long first = static_cast<long>(std::floor(from / d));
    const long last = std::min(static_cast<long>(std::floor(to / d)), first + 64);
    // Each pass shifts the events by whole loops. With length 0.5 and a step from 0.4 to 1.2, k
    // runs 0 to 2 and an event at 0.1 fires for 0.6 and 1.1.
    for (long k = first; k <= last; ++k)
        for (const auto& e : clip.events_)
            if (due(static_cast<float>(k) * d + e.time)) {
                OnClipEvent.Invoke(e.name);
                if (serial != enterSerial_) return;
            }
}

void Animator::Step(float dt) {
    if (states_.empty()) return;
    if (current_ < 0) Enter(entry_, 0); // states were added after the component was enabled
    // Taken after the possible entry above, so that entry is not mistaken for a handler's change.
    const unsigned serial = enterSerial_;
    const float from = time_;
    time_ += dt * speed_;
    const bool fresh = freshState_;
    freshState_ = false;
    FireEvents(from, time_, fresh);
    if (serial != enterSerial_ || current_ < 0) return; // an event handler moved on
    Sample();

    // Transitions from any state go first, then the current state's, each list in the order added.
    for (int pass = 0; pass < 2; ++pass)
        for (const Transition& t : transitions_) {
            // Without the self check, an any-state transition whose bool stays true would restart
            // its target on each step.
            const bool applies =
                pass == 0 ? (t.from < 0 && (t.to != current_ || t.allowSelf)) : t.from == current_;
            if (!applies || !Ready(t)) continue;
            // Triggers are used up only by the transition that is taken, and before Enter, so one
            // set again by a hook survives.
            for (const Condition& c : t.conditions)
                if (params_[c.param].type == ParamType::Trigger) params_[c.param].value = 0;
            Enter(t.to, 0);
            // One transition per step. Returning at once also avoids reading the list after hooks
            // that may have changed it.
            return;
        }
}

bool Animator::Ready(const Transition& t) const {
    // A negative exit time means no time gate. With 0.9 on a 2 second clip the transition waits
    // until 1.8 seconds.
    if (t.exitTime >= 0 && NormalizedTime() < t.exitTime) return false;
    for (const Condition& c : t.conditions) {
        const Param& p = params_[c.param];
        switch (p.type) {
        case ParamType::Trigger:
            if (p.value == 0) return false;
            break;
        case ParamType::Bool:
            // Bools match by being zero or non-zero, not by exact value.
            if ((p.value != 0) != (c.value != 0)) return false;
            break;
        case ParamType::Int:
        case ParamType::Float: {
            // The last branch covers the remaining operator, less than.
            bool ok = c.op == AnimCompare::Equals     ? p.value == c.value
                      : c.op == AnimCompare::NotEqual ? p.value != c.value
                      : c.op == AnimCompare::Greater  ? p.value > c.value
                                                      : p.value < c.value;
            if (!ok) return false;
            break;
        }
        }
    }
    // A transition without conditions is ready as soon as its time gate opens.
    return true;
}

void Animator::OnEnable() {
    // Enabling starts over from the entry state; parameters keep their values.
    current_ = -1;
    // With no current state set, Enter raises no exit hook here. An animator without states yet is
    // entered by Step later.
    if (!states_.empty()) Enter(entry_, 0);
}

void Animator::Update() {
    // The unscaled clock keeps an animation running while game time is slowed or stopped.
    Step(unscaled_ ? Time::unscaledDeltaTime() : Time::deltaTime());
}

} // namespace td
