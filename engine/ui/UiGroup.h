#pragma once
// Settings shared by a whole UI subtree: alpha (multiplied down the tree),
// whether its controls can be used, and whether its graphics catch pointers at
// all. A group that ignores parent groups starts the cascade afresh.
//
// Alpha tweens drive a group when it is the first colourable component of its object.
#include "engine/core/Component.h"
#include "engine/core/Tweenable.h"

namespace td {

class SceneObject;

class UiGroup : public Component, public IColorable {
public:
    float Alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = math::Clamp01(a); }
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
    bool IgnoreParentGroups() const { return ignoreParent_; }
    void SetIgnoreParentGroups(bool on) { ignoreParent_ = on; }

    Color GetColor() const override { return Color{1, 1, 1, alpha_}; }
    void SetColor(Color c) override { SetAlpha(c.a); }

    // The cascaded settings seen by an object: every enabled group on it and its ancestors.
    struct Effective {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effective Resolve(const SceneObject& obj);
    // Folds this group into the settings inherited from above.
    void Fold(Effective& e) const;

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParent_ = false;
};

// Clips the drawing and the pointer hits of its descendants to its rectangle
// (the screen-aligned hull when turned). The object's own graphic is not clipped;
// descendants lying wholly outside are not drawn at all.
class UiMask : public Component {};

} // namespace td
