#pragma once
// The base of the game's components: cached sibling lookups and a scale-in /
// scale-out animation for UI bindings.
#include "engine/core/Component.h"
#include "engine/core/Easing.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace CorvidGames {

class VexBehaviour : public td::Component {
public:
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
    bool StillHere(const td::Component* c) const {
        if (c->IsDestroyed()) return false;
        for (auto& own : Object().Components())
            if (own.get() == c) return true;
        return false;
    }
};

} // namespace CorvidGames
