/*
 * Keeps a tree of objects whose world placement is worked out on demand from local values and
 * cached until something moves. World setters convert to local values through the parent, then
 * clear the caches of the whole subtree, advance its move stamps and tell watching components.
 * Changes to hierarchy, active state or components also mark the object and its ancestors for the
 * next layout pass. Active state flows downwards, each object combining its own flag with its
 * parent's result.
 */
#include "engine/core/SceneObject.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include <algorithm>
#include <cmath>

namespace td {

// Scales first, then rotates, then translates. With 90 degrees and scale (2, 1), the point (1, 0)
// becomes (2, 0), then (0, 2), then has t added.
Affine2D Affine2D::TRS(Vec2 t, float degrees, Vec2 s) {
    float r = degrees * kDeg2Rad;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
}

Affine2D Affine2D::Inverse() const {
    float det = Det();
    // A placement squashed flat, such as one with a zero scale, has no inverse; the identity
    // stands in and avoids a division by zero.
    if (std::fabs(det) < 1e-12f) return {};
    float id = 1.0f / det;
    Affine2D r{d * id, -b * id, -c * id, a * id, 0, 0};
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

Rect Affine2D::Bounds(Rect r) const {
    // After a rotation any corner may be the extreme one: a 2 by 1 rectangle at the origin turned
    // by 90 degrees gives {-1, 0, 1, 2}.
    const Vec2 c[4] = {Apply({r.x, r.y}), Apply({r.x + r.w, r.y}), Apply({r.x + r.w, r.y + r.h}),
                       Apply({r.x, r.y + r.h})};
    float x0 = c[0].x, x1 = x0, y0 = c[0].y, y1 = y0;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
    if (layer_ == layer) return;
    layer_ = layer;
    if (watchers_) TellWatchers();
}

void SceneObject::SetLayerRecursive(int layer) {
    SetLayer(layer);
    for (auto* c : children_)
        c->SetLayerRecursive(layer);
}

void SceneObject::NoteLayoutChange() {
    engine_->NoteLayoutChange();
    // The invariant is that an object out of date has all its ancestors marked too, which lets the
    // walk below stop at the first marked one.
    layoutWatch_ |= kLayoutOutOfDate;
    // Ancestors out of date have theirs marked already.
    for (SceneObject* p = parent_; p && !(p->layoutWatch_ & kLayoutOutOfDate); p = p->parent_)
        p->layoutWatch_ |= kLayoutOutOfDate;
}

void SceneObject::SetActive(bool on) {
    if (activeSelf_ == on || destroyed_) return;
    if (WatchedStructure()) NoteLayoutChange();
    activeSelf_ = on;
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Every child already agrees with this object's state: when it stays, nothing below changes.
    if (now == activeInHierarchy_) return;
    // Set before the engine refreshes the object and before the children are visited, since both
    // must see the new state.
    activeInHierarchy_ = now;
    if (now && parkedTweens_) engine_->Tweens().Wake(*this);
    engine_->RefreshObject(this);
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->UpdateActiveInHierarchy(activeInHierarchy_);
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

SceneObject* SceneObject::Root() {
    SceneObject* o = this;
    while (o->parent_)
        o = o->parent_;
    return o;
}

namespace {
// The setter is passed in because scene_ is private: a lambda written inside a member function may
// assign it, this free function may not.
void SetSceneRecursive(SceneObject* o, Scene* s, void (*setter)(SceneObject*, Scene*)) {
    setter(o, s);
    for (auto* c : o->Children())
        SetSceneRecursive(c, s, setter);
}
} // namespace

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == parent_ || destroyed_) return;
    if (parent == this || (parent && parent->IsChildOf(this))) {
        Log::Error("Cannot parent \"" + name_ + "\" under its own descendant");
        return;
    }
    // The old parent loses a child, the new one gains one: both trees are laid out again.
    if (parent_ && parent_->WatchedStructure()) parent_->NoteLayoutChange();
    const bool layoutMoves = WatchedStructure() || (parent && parent->WatchedStructure());
    Vec3 wp{};
    float wr = 0;
    Vec3 ws{};
    // Read before relinking, while the world placement still comes from the old parent.
    if (worldPositionStays) {
        wp = Position();
        wr = Rotation();
        ws = LossyScale();
    }
    if (parent_) {
        auto& sib = parent_->children_;
        for (std::size_t i = 0; i < sib.size(); ++i)
            if (sib[i] == this) {
                sib.erase(sib.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
        if (parent->scene_ != scene_)
            SetSceneRecursive(this, parent->scene_, [](SceneObject* o, Scene* s) { o->scene_ = s; });
    }
    if (worldPositionStays) {
        Vec3 ps = parent ? parent->LossyScale() : Vec3{1, 1, 1};
        auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-6f ? a / b : a; };
        // The local scale is the world scale divided by the new parent's: 3 under a parent of 2
        // gives 1.5. A parent scale near zero leaves the world value undivided.
        localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
        localValid_ = false;
        SetRotation(wr);
        SetPosition(wp);
    }
    MarkMoved();
    // Done after relinking so that the marks climb the new parent's chain; the old parent was
    // marked above.
    if (layoutMoves) NoteLayoutChange();
    UpdateActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
}

int SceneObject::SiblingIndex() const {
    if (!parent_) return 0;
    for (std::size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i] == this) return static_cast<int>(i);
    return 0;
}

void SceneObject::SetSiblingIndex(int index) {
    if (!parent_) return;
    if (parent_->WatchedStructure()) parent_->NoteLayoutChange();
    auto& sib = parent_->children_;
    int cur = SiblingIndex();
    sib.erase(sib.begin() + cur);
    // The index counts positions after removal: moving A to 2 in A, B, C leaves B, C and then
    // appends A. Values out of range go to the nearest end.
    if (index < 0) index = 0;
    if (index > static_cast<int>(sib.size())) index = static_cast<int>(sib.size());
    sib.insert(sib.begin() + index, this);
}

SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* cur = this;
    // Each turn consumes one name and takes the first live child that matches, without going back
    // to try a later namesake. An empty path gives the object itself.
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto* c : cur->children_)
            if (!c->destroyed_ && c->name_ == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(cur);
}

void SceneObject::KeepWorld() const {
    // Each ancestor's matrix goes on the left, so the object's own placement applies first. The z
    // values are simply added, untouched by scale or rotation.
    Affine2D m = LocalMatrix();
    for (const SceneObject* p = parent_; p; p = p->parent_)
        m = p->LocalMatrix() * m;
    float z = 0;
    for (const SceneObject* p = this; p; p = p->parent_)
        z += p->localPos_.z;
    world_ = m;
    worldZ_ = z;
    placementCache_ |= kWorldKept;
}

void SceneObject::SetPosition(Vec3 p) {
    PlaceAt(p);
    MarkMoved();
}

// Writes only the local position; the caller must follow with MarkMoved, or cached world
// placements stay old. A change of z alone does not disturb layout.
void SceneObject::PlaceAt(Vec3 p) {
    if (parent_) {
        Vec2 l = parent_->WorldToLocal().Apply(p.xy());
        if ((layoutWatch_ & kWatchPosition) && (l.x != localPos_.x || l.y != localPos_.y)) NoteLayoutChange();
        localPos_ = {l.x, l.y, p.z - parent_->Position().z};
    } else {
        if ((layoutWatch_ & kWatchPosition) && (p.x != localPos_.x || p.y != localPos_.y)) NoteLayoutChange();
        localPos_ = p;
    }
}

namespace {
// With 30 degrees and scale (-1, 1), a and b are both negative, and atan2 alone would give -150;
// negating both gives 30 back.
float RotationOf(const Affine2D& m) {
    // A mirrored placement is read as a reflection of x followed by the rotation.
    float deg = m.Det() < 0 ? std::atan2(-m.b, -m.a) * kRad2Deg : std::atan2(m.b, m.a) * kRad2Deg;
    return deg;
}
} // namespace

float SceneObject::Rotation() const {
    return RotationOf(LocalToWorld());
}

void SceneObject::SetRotation(float deg) {
    TurnTo(deg);
    MarkMoved();
}

void SceneObject::TurnTo(float deg) {
    if (parent_) {
        Affine2D pm = parent_->LocalToWorld();
        float pr = RotationOf(pm);
        // A mirrored parent reverses the sense of turning: if it reads 0 degrees, a world angle of
        // 30 needs a local -30.
        localRot_ = pm.Det() < 0 ? pr - deg : deg - pr;
    } else {
        localRot_ = deg;
    }
}

// The parent's placement does not depend on this object's, so placing and then turning reads it
// the same as two separate moves would.
void SceneObject::SetPose(Vec3 p, float deg) {
    PlaceAt(p);
    TurnTo(deg);
    MarkMoved();
}

Vec3 SceneObject::LossyScale() const {
    Affine2D m = LocalToWorld();
    float sx = std::sqrt(m.a * m.a + m.b * m.b);
    float sy = std::sqrt(m.c * m.c + m.d * m.d);
    // The sign goes on x to match RotationOf, so an object flipped in y reads as flipped in x and
    // turned by half a circle.
    if (m.Det() < 0) sx = -sx;
    float sz = 1;
    for (const SceneObject* p = this; p; p = p->parent_)
        sz *= p->localScale_.z;
    return {sx, sy, sz};
}

Vec2 SceneObject::Right() const {
    float r = Rotation() * kDeg2Rad;
    return {std::cos(r), std::sin(r)};
}

Vec2 SceneObject::Up() const {
    float r = Rotation() * kDeg2Rad;
    return {-std::sin(r), std::cos(r)};
}

// Applies the world rotation alone: scale, mirroring and position play no part, so the length is
// kept.
Vec2 SceneObject::TransformDirection(Vec2 local) const {
    float r = Rotation() * kDeg2Rad;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs * local.x - sn * local.y, sn * local.x + cs * local.y};
}

void SceneObject::TellSubtree() {
    if (watchers_) TellWatchers();
    for (SceneObject* c : children_)
        c->MarkSubtreeMoved();
}

// Leaves localValid_ alone, because an ancestor's move does not alter this object's local matrix.
// TellSubtree calls back here for each child, which carries the change to the leaves.
void SceneObject::MarkSubtreeMoved() {
    ++moveStamp_;
    placementCache_ = 0;
    TellSubtree();
}

void SceneObject::TellWatchers() {
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (components_[i]->watchesPlacement_) components_[i]->PlacementChanged();
}

void SceneObject::AttachComponent(Component* c) {
    c->object_ = this;
    // A remembered "not found" would hide the new component, so the answers are dropped before the
    // engine registers it.
    ForgetLookups();
    if (WatchedStructure()) NoteLayoutChange();
    engine_->RegisterComponent(c);
}

} // namespace td
