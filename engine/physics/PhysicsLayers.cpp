/*
 * Keeps one process-wide table of layer names and, for each layer, a bit mask of the layers it
 * meets. Games name layers and edit the matrix through the static methods, which check indexes
 * before touching the table. Each matrix change raises a version number, which physics worlds
 * compare at every step to decide whether to filter their contacts again. KeepAsDefaults saves a
 * copy of names and masks for ResetToDefaults to restore.
 */
#include "engine/physics/PhysicsLayers.h"
#include "engine/core/Log.h"
#include <string>

namespace td {

namespace {

struct Layers {
    std::string names[PhysicsLayers::kMaxLayers];
    std::uint32_t masks[PhysicsLayers::kMaxLayers] = {};
};

struct LayerTable : Layers {
    // Kept outside Layers so that restoring the defaults does not turn it back.
    unsigned version = 1;
    bool kept = false;
    Layers defaults;

    LayerTable() { Reset(); }

    // Writes both directions so the matrix stays symmetric: Set(1, 3, true) sets bit 3 in masks[1]
    // and bit 1 in masks[3]. Callers must pass indexes in range.
    void Set(int a, int b, bool on) {
        if (on) {
            masks[a] |= 1u << b;
            masks[b] |= 1u << a;
        } else {
            masks[a] &= ~(1u << b);
            masks[b] &= ~(1u << a);
        }
    }

    void Reset() {
        using L = PhysicsLayers;
        if (kept) {
            static_cast<Layers&>(*this) = defaults;
        } else {
            for (auto& n : names)
                n.clear();
            names[L::kDefault] = "Default";
            for (auto& m : masks)
                m = 0;
            for (int i = 0; i < L::kMaxLayers; ++i)
                Set(L::kDefault, i, true);
        }
        // Raised on a reset too, so worlds filter again with the restored masks.
        ++version;
    }
};

LayerTable& Table() {
    // Built on first use, so layers can be set up even during static initialization.
    static LayerTable t;
    return t;
}

bool InRange(int layer) {
    return layer >= 0 && layer < PhysicsLayers::kMaxLayers;
}

} // namespace

int PhysicsLayers::NameToLayer(std::string_view name) {
    auto& t = Table();
    for (int i = 0; i < kMaxLayers; ++i)
        if (!t.names[i].empty() && t.names[i] == name) return i;
    Log::Warning("Unknown physics layer \"" + std::string(name) + "\"");
    return -1;
}

std::string_view PhysicsLayers::LayerToName(int layer) {
    if (!InRange(layer)) return {};
    // The view points into the table, so it must not be kept across a reset.
    return Table().names[layer];
}

bool PhysicsLayers::DefineLayer(int layer, std::string_view name) {
    auto& t = Table();
    if (!InRange(layer) || name.empty()) {
        Log::Error("Physics layer " + std::to_string(layer) + " cannot be named \"" + std::string(name) +
                   "\"");
        return false;
    }
    if (!t.names[layer].empty()) {
        Log::Error("Physics layer " + std::to_string(layer) + " is already named \"" + t.names[layer] + "\"");
        return false;
    }
    // Names are unique, so NameToLayer has at most one match.
    for (auto& n : t.names)
        if (n == name) {
            Log::Error("Physics layer name \"" + std::string(name) + "\" is already in use");
            return false;
        }
    t.names[layer] = std::string(name);
    return true;
}

void PhysicsLayers::SetCollision(int a, int b, bool collide) {
    if (!InRange(a) || !InRange(b)) {
        Log::Error("Physics layers " + std::to_string(a) + " and " + std::to_string(b) + " are out of range");
        return;
    }
    auto& t = Table();
    t.Set(a, b, collide);
    ++t.version;
}

bool PhysicsLayers::ShouldCollide(int a, int b) {
    if (!InRange(a) || !InRange(b)) return false;
    return (Table().masks[a] >> b) & 1u;
}

std::uint32_t PhysicsLayers::CollisionMask(int layer) {
    return InRange(layer) ? Table().masks[layer] : 0u;
}

void PhysicsLayers::ResetToDefaults() {
    Table().Reset();
}

void PhysicsLayers::KeepAsDefaults() {
    auto& t = Table();
    t.defaults = static_cast<const Layers&>(t);
    t.kept = true;
}

unsigned PhysicsLayers::Version() {
    return Table().version;
}

} // namespace td
