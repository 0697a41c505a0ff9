#pragma once
// A scene object: name, tag, physics layer, active flag, hierarchy, 2-D
// placement (position with z, rotation about z in degrees, scale; x scale -1
// mirrors) and the components that hang on it.
#include "engine/core/BlockPool.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace td {

class Scene;
class Engine;

// One address per component type: the key of an object's remembered look-ups.
template <class T> inline constexpr char kComponentKey = 0;

// A 2-D affine placement: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    float Det() const { return a * d - b * c; }
    Affine2D operator*(const Affine2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine2D Inverse() const;
    // The axis-aligned hull of a rectangle after the map.
    Rect Bounds(Rect r) const;
    static Affine2D TRS(Vec2 t, float degrees, Vec2 s);
};

class SceneObject {
public:
    ~SceneObject();
    // From the engine's block pool: a scene built again reuses the memory of the last one.
    static void* operator new(std::size_t n) { return BlockAlloc(n); }
    static void operator delete(void* p, std::size_t n) noexcept { BlockFree(p, n); }
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string_view n) { name_ = n; }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string_view t) { tag_ = t; }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int Layer() const { return layer_; }
    void SetLayer(int layer);
    void SetLayerRecursive(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);
    bool IsDestroyed() const { return destroyed_; }

    SceneObject* Parent() const { return parent_; }
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    const BlockVector<SceneObject*>& Children() const { return children_; }
    std::size_t ChildCount() const { return children_.size(); }
    // Room for n children, so that parenting objects here later takes no allocation.
    void ReserveChildren(std::size_t n) { children_.reserve(n); }
    SceneObject* Child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    // Finds a descendant by a '/'-separated path of names ("Body/Wheel").
    SceneObject* Find(std::string_view path) const;
    SceneObject* Root();
    Scene* GetScene() const { return scene_; }
    bool IsChildOf(const SceneObject* ancestor) const;

    // Local placement.
    Vec3 LocalPosition() const { return localPos_; }
    void SetLocalPosition(Vec3 p) {
        if ((layoutWatch_ & kWatchPosition) && (p.x != localPos_.x || p.y != localPos_.y)) NoteLayoutChange();
        localPos_ = p;
        MarkMoved();
    }
    float LocalRotation() const { return localRot_; }
    void SetLocalRotation(float deg) {
        localRot_ = deg;
        MarkMoved();
    }
    // SetLocalPosition and SetLocalRotation as one move: the subtree hears of it once.
    void SetLocalPose(Vec3 p, float deg) {
        if ((layoutWatch_ & kWatchPosition) && (p.x != localPos_.x || p.y != localPos_.y)) NoteLayoutChange();
        localPos_ = p;
        localRot_ = deg;
        MarkMoved();
    }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        MarkMoved();
    }

    // The local placement as a matrix (kept until the object is moved: no sine and cosine per call).
    const Affine2D& LocalMatrix() const {
        if (!localValid_) {
            local_ = Affine2D::TRS(localPos_.xy(), localRot_, {localScale_.x, localScale_.y});
            localValid_ = true;
        }
        return local_;
    }

    // World placement, kept (with its inverse) until this object or an ancestor is moved.
    Affine2D LocalToWorld() const {
        if (!(placementCache_ & kWorldKept)) KeepWorld();
        return world_;
    }
    Affine2D WorldToLocal() const {
        if (!(placementCache_ & kInverseKept)) {
            if (!(placementCache_ & kWorldKept)) KeepWorld();
            inverse_ = world_.Inverse();
            placementCache_ |= kInverseKept;
        }
        return inverse_;
    }
    Vec3 Position() const {
        if (!(placementCache_ & kWorldKept)) KeepWorld();
        return {world_.tx, world_.ty, worldZ_};
    }
    void SetPosition(Vec3 p);
    void SetPosition(Vec2 p) { SetPosition(Vec3{p, Position().z}); }
    float Rotation() const;
    void SetRotation(float deg);
    // SetPosition and SetRotation as one move (the same placement, bit for bit): the subtree
    // hears of it once.
    void SetPose(Vec3 p, float deg);
    // Absolute world scale per axis, x negative when the world placement mirrors.
    Vec3 LossyScale() const;
    Vec2 TransformPoint(Vec2 local) const { return LocalToWorld().Apply(local); }
    Vec2 InverseTransformPoint(Vec2 world) const { return WorldToLocal().Apply(world); }
    Vec2 TransformDirection(Vec2 local) const;
    // The object's +x and +y axes in the world, unit length.
    Vec2 Right() const;
    Vec2 Up() const;
    void Translate(Vec3 delta) { SetPosition(Position() + delta); }
    // Changes every time this object or one of its ancestors is moved.
    unsigned MoveStamp() const { return moveStamp_; }

    // ---- layout bookkeeping ----
    // A UI layout pass notes what it read of each object it visited: its structure (children,
    // components and their enabled flags, active flag, parent, sibling order) and, for objects
    // whose position the pass itself decides or passes on, the position. A change to a watched
    // part, or NoteLayoutChange, marks the object and its ancestors out of date and moves the
    // engine's layout stamp; the next pass visits only what is out of date.
    enum LayoutWatch : unsigned char { kWatchStructure = 1, kWatchPosition = 2 };
    void NoteLayoutChange();
    bool LayoutOutOfDate() const { return (layoutWatch_ & kLayoutOutOfDate) != 0; }
    // The pass has visited the object: it watches `bits` from now on and is up to date.
    void LaidOut(unsigned char bits) { layoutWatch_ = bits; }
    unsigned char LayoutWatchBits() const { return layoutWatch_ & (kWatchStructure | kWatchPosition); }

    template <class T, class... A> T* AddComponent(A&&... args);
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const BlockVector<std::unique_ptr<Component>>& Components() const { return components_; }

    Engine& GetEngine() const { return *engine_; }

private:
    friend class Engine;
    friend class Scene;
    friend class Component;
    friend class TweenManager;
    SceneObject(Engine& e, std::string_view name) : engine_(&e), name_(name) {}
    void AttachComponent(Component* c);
    void UpdateActiveInHierarchy(bool parentActive);
    // A move changes the placement of the whole subtree: its stamps change with it, so that reading
    // a stamp (the physics world does so for every queued collider) is one load.
    void MarkMoved() {
        localValid_ = false;
        placementCache_ = 0;
        ++moveStamp_;
        if (watchers_ || !children_.empty()) TellSubtree();
    }
    void MarkSubtreeMoved();
    // The local position or rotation that puts the object at a world position or rotation.
    void PlaceAt(Vec3 p);
    void TurnTo(float deg);
    // Works out the world placement the way it always has (the local matrices multiplied from
    // the object up to the root, z summed the same way), so what is kept is bit for bit what
    // each read used to compute.
    void KeepWorld() const;
    static constexpr unsigned char kWorldKept = 1, kInverseKept = 2;
    void TellSubtree();
    void TellWatchers();
    static constexpr unsigned char kLayoutOutOfDate = 4;
    bool WatchedStructure() const { return (layoutWatch_ & kWatchStructure) != 0; }
    // The components changed: what GetComponent found may no longer hold.
    void ForgetLookups() {
        for (Lookup& l : lookups_)
            l.key = nullptr;
    }

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool pendingDestroy_ = false;
    unsigned char layoutWatch_ = kLayoutOutOfDate; // a new object has never been laid out
    SceneObject* parent_ = nullptr;
    BlockVector<SceneObject*> children_;
    Scene* scene_ = nullptr;
    Vec3 localPos_{};
    float localRot_ = 0;
    Vec3 localScale_{1, 1, 1};
    unsigned moveStamp_ = 0;
    mutable Affine2D local_{};
    mutable bool localValid_ = false;
    mutable unsigned char placementCache_ = 0; // kWorldKept | kInverseKept
    mutable float worldZ_ = 0;
    mutable Affine2D world_{};
    mutable Affine2D inverse_{};
    unsigned watchers_ = 0;     // components that asked to hear of moves and layer changes
    unsigned parkedTweens_ = 0; // endless tweens waiting for this object to be active again
    BlockVector<std::unique_ptr<Component>> components_;
    // The last few GetComponent answers (found or not), kept until a component comes or goes:
    // layout, drawing and physics ask the same objects for the same types every frame.
    struct Lookup {
        const void* key = nullptr;
        void* found = nullptr;
    };
    mutable Lookup lookups_[3];
    mutable unsigned char nextLookup_ = 0;
};

template <class T, class... A> T* SceneObject::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    components_.push_back(std::move(c));
    AttachComponent(raw);
    return raw;
}

template <class T> T* SceneObject::GetComponent() const {
    const void* key = &kComponentKey<T>;
    for (const Lookup& l : lookups_)
        if (l.key == key) return static_cast<T*>(l.found);
    T* found = nullptr;
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = dynamic_cast<T*>(c.get())) {
                found = t;
                break;
            }
    Lookup& l = lookups_[nextLookup_];
    nextLookup_ = static_cast<unsigned char>((nextLookup_ + 1) % std::size(lookups_));
    l.key = key;
    l.found = found;
    return found;
}

template <class T> T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* ch : children_)
        if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto* ch : children_)
        ch->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T> T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

} // namespace td
