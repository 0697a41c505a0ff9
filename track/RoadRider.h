#pragma once
// What the track needs of the things that use it, so it never names them: a
// car riding the pieces, and the effects played while the track runs through
// a colour-level transition.
class RoadObject;

class RoadRider {
public:
    virtual ~RoadRider() = default;
    // The racing slot (0 for the player's car).
    virtual int RiderSlot() const = 0;
    // The rope is out to a pin during the current hold.
    virtual bool HoldsRope() const = 0;
    // The car rides onto the transition's first piece, its middle, and its last piece.
    virtual void TransitionStart(RoadObject* road) = 0;
    virtual void TransitionMid() = 0;
    virtual void TransitionEnd() = 0;
    // The factory chose another active pin.
    virtual void PinChanged() = 0;
};

class TransitionEffect {
public:
    virtual ~TransitionEffect() = default;
    // The player's car entered the transition's first piece (its road), its middle, and its last.
    virtual void OnTransitionStart(RoadObject* road) { (void)road; }
    virtual void OnTransitionMid() {}
    virtual void OnTransitionEnd() {}
};
