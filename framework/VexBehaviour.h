#pragma once
// The base of the game's components: cached sibling lookups and a scale-in /
// scale-out animation for UI bindings.
#include "engine/core/Component.h"
#include "engine/core/Easing.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace td {
class RigidBody2D;
class SpriteRenderer;
class TrailRenderer;
class ParticleEmitter;
class Animator;
class UiImage;
class UiRect;
} // namespace td

namespace CorvidGames {

class VexBehaviour : public td::Component {
public:
    // Sibling components, looked up on first use and again only once the cached one has gone.
    // (The engine is 2-D only: there is no 3-D body or mesh renderer to cache.)
    td::RigidBody2D* rigidbody2D() const;
    td::SpriteRenderer* spriteRenderer() const;
    td::TrailRenderer* trailRenderer() const;
    td::ParticleEmitter* particleSystem() const;
    td::Animator* animator() const;
    td::UiImage* image() const;
    td::UiRect* rectTransform() const;

    void ScaleIn(float time) { ScaleIn(time, td::Vec3{1, 1, 1}); }
    void ScaleIn(float time, td::Vec3 scale);
    void ScaleOut(float time);

protected:
    // The sibling of type T, looked up once and looked up again only when the
    // cached one has gone.
    template <class T> T* Sibling(T*& cache) const {
        if (cache && StillHere(cache)) return cache;
        cache = GetComponent<T>();
        return cache;
    }

    td::Ease scaleInEase{};
    td::Ease scaleOutEase{};

private:
    mutable td::RigidBody2D* rigidbody2D_ = nullptr;
    mutable td::SpriteRenderer* spriteRenderer_ = nullptr;
    mutable td::TrailRenderer* trailRenderer_ = nullptr;
    mutable td::ParticleEmitter* particleSystem_ = nullptr;
    mutable td::Animator* animator_ = nullptr;
    mutable td::UiImage* image_ = nullptr;
    mutable td::UiRect* rectTransform_ = nullptr;

    bool StillHere(const td::Component* c) const {
        if (c->IsDestroyed()) return false;
        for (auto& own : Object().Components())
            if (own.get() == c) return true;
        return false;
    }
};

} // namespace CorvidGames
