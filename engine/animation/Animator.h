#pragma once
// A small animation state machine on a scene object.
//
// States play clips: keyframed properties of the object or of a child (local
// position, scale, rotation, alpha through IColorable), an optional per-sample
// callback and named events at points in time. Transitions move between states
// when their conditions hold (int/float comparisons, bools, triggers) and,
// optionally, once the state has played to an exit time. Transitions are
// instant (no blending), at most one per update. Game code listens to
// OnStateEnter / OnStateExit.
//
// The entry state starts when the component is enabled (or at its first update
// if its states were added later). Disabling and enabling again starts over from
// the entry state with the parameters kept; a disable runs no exit hook.
//
//   auto* anim = obj->AddComponent<Animator>();
//   AnimationClip pop;
//   pop.Key(AnimProperty::Scale, 0, 0).Key(AnimProperty::Scale, 0.25f, 1, Ease::OutBack);
//   anim->AddState("Hidden");
//   anim->AddState("Pop", std::move(pop));
//   anim->AddTransition("Hidden", "Pop").IfTrigger("Show");
//   anim->AddTransition("Pop", "Hidden").AfterExitTime(1);
#include "engine/core/Component.h"
#include "engine/core/Easing.h"
#include "engine/core/Event.h"
#include "engine/core/SmallFunction.h"
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace td {

class IColorable;

enum class AnimProperty : std::uint8_t { PositionX, PositionY, ScaleX, ScaleY, Scale, Rotation, Alpha };

class AnimationClip {
public:
    // Called at every sample with the target object, the time into the clip and the normalised time.
    using Sampler = SmallFunction<void(SceneObject&, float time, float normalized)>;

    // A keyframe on the animated object itself or on a descendant ("Body/Glow").
    // ease shapes the way from the previous key to this one.
    AnimationClip& Key(AnimProperty property, float time, float value, Ease ease = Ease::Linear);
    AnimationClip& Key(std::string_view childPath, AnimProperty property, float time, float value,
                       Ease ease = Ease::Linear);
    // Raised as Animator::OnClipEvent(name) each time playback passes the time.
    AnimationClip& AddEvent(float time, std::string_view name);
    AnimationClip& SetSampler(Sampler sampler);
    AnimationClip& SetLoop(bool loop = true);
    // Defaults to the last key or event time.
    AnimationClip& SetDuration(float seconds);

    float Duration() const;
    bool Loops() const { return loop_; }

private:
    friend class Animator;
    struct Keyframe {
        float time, value;
        Ease ease;
    };
    struct Track {
        std::string path;
        AnimProperty property;
        std::vector<Keyframe> keys; // sorted by time
    };
    struct NamedEvent {
        float time;
        std::string name;
    };
    static float Evaluate(const Track& track, float time);

    std::vector<Track> tracks_;
    std::vector<NamedEvent> events_;
    Sampler sampler_;
    float duration_ = -1;
    bool loop_ = false;
};

enum class AnimCompare : std::uint8_t { Equals, NotEqual, Greater, Less };

class Animator;

// Adds conditions to a transition; every condition must hold for it to fire.
class AnimatorTransitionRef {
public:
    AnimatorTransitionRef(Animator* a, int index) : animator_(a), index_(index) {}
    // Fires on the trigger and consumes it.
    AnimatorTransitionRef& IfTrigger(std::string_view param);
    AnimatorTransitionRef& IfBool(std::string_view param, bool value);
    AnimatorTransitionRef& IfInt(std::string_view param, AnimCompare op, int value);
    // Floats compare with Greater or Less.
    AnimatorTransitionRef& IfFloat(std::string_view param, AnimCompare op, float value);
    // Only once the state has played this far (1 = one pass of its clip).
    AnimatorTransitionRef& AfterExitTime(float normalizedTime);
    // For transitions from any state: also restart the state that is already playing.
    AnimatorTransitionRef& AllowSelf(bool on = true);

private:
    Animator* animator_;
    int index_;
};

class Animator : public Component {
public:
    // The name given as the source of a transition that may leave any state.
    static constexpr std::string_view kAnyState = "*";

    // ---- building (at scene construction, not during play) ----
    // The first state added is the entry state. Adding a name twice replaces its clip.
    void AddState(std::string_view name, AnimationClip clip = {});
    void SetEntryState(std::string_view name);
    // Empty result (index -1, conditions ignored) when a state is unknown.
    AnimatorTransitionRef AddTransition(std::string_view from, std::string_view to);
    // Declaring gives a default; parameters named in conditions are declared with 0/false.
    void AddBool(std::string_view name, bool value = false);
    void AddInteger(std::string_view name, int value = 0);
    void AddFloat(std::string_view name, float value = 0);
    void AddTrigger(std::string_view name);

    // ---- parameters: false (logged) for an unknown name or the wrong type ----
    bool SetTrigger(std::string_view name);
    bool ResetTrigger(std::string_view name);
    bool SetBool(std::string_view name, bool value);
    bool SetInteger(std::string_view name, int value);
    bool SetFloat(std::string_view name, float value);
    bool GetBool(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    bool IsTriggerSet(std::string_view name) const;

    // ---- playback ----
    // Jumps to the state at once (exit and enter hooks run); false for an unknown name.
    bool Play(std::string_view state, float normalizedTime = 0);
    const std::string& CurrentStateName() const;
    bool IsInState(std::string_view state) const { return CurrentStateName() == state; }
    bool HasState(std::string_view state) const { return FindState(state) >= 0; }
    // Time in the current state over its clip's duration; keeps growing past 1 (1 for an empty clip).
    float NormalizedTime() const;
    float StateTime() const { return time_; }
    // Runs on real time, so it keeps playing while the game is paused.
    void SetUnscaledTime(bool on = true) { unscaled_ = on; }
    bool UnscaledTime() const { return unscaled_; }
    void SetSpeed(float s) { speed_ = s; }

    Event<std::string_view> OnStateEnter;
    Event<std::string_view> OnStateExit;
    Event<std::string_view> OnClipEvent;

    // Moves time on by dt seconds (Update does this with the frame delta).
    void Step(float dt);

    void OnEnable() override;
    void Update() override;
    std::string TypeName() const override { return "Animator"; }

private:
    friend class AnimatorTransitionRef;
    enum class ParamType : std::uint8_t { Bool, Int, Float, Trigger };
    struct Param {
        std::string name;
        ParamType type;
        float value; // ints and bools are stored exactly in a float
    };
    struct Condition {
        int param;
        AnimCompare op;
        float value;
    };
    struct Transition {
        int from, to; // from -1: any state
        std::vector<Condition> conditions;
        float exitTime = -1;
        bool allowSelf = false;
    };
    struct State {
        std::string name;
        AnimationClip clip;
    };

    int FindState(std::string_view name) const;
    int FindParam(std::string_view name) const;
    int DeclareParam(std::string_view name, ParamType type, float value);
    Param* ParamFor(std::string_view name, ParamType type, const char* what);
    const Param* ParamFor(std::string_view name, ParamType type, const char* what) const;
    void AddCondition(int transition, std::string_view param, ParamType type, AnimCompare op, float value);
    bool Ready(const Transition& t) const;
    void Enter(int state, float time);
    void Sample();
    void FireEvents(float from, float to, bool includeFrom);
    void ResolveTargets();

    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::vector<Param> params_;
    std::vector<SceneObject*> targets_;   // per track of the current clip
    std::vector<IColorable*> colorables_; // per track, for alpha
    int entry_ = 0;
    int current_ = -1;
    unsigned enterSerial_ = 0; // tells Enter that a hook already moved to another state
    std::size_t maxTracks_ = 0;
    float time_ = 0;
    bool freshState_ = false; // events at the entry time are still due
    float speed_ = 1;
    bool unscaled_ = false;
};

} // namespace td
