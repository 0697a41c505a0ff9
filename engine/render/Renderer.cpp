/*
 * Keeps two process-wide lists of enabled renderers, one of all and one of those that advance, so
 * that a frame can walk them without searching scenes. Each renderer remembers its index in both
 * lists, which lets it leave in constant time.
 */
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayers.h"

namespace td {

namespace {
std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> r = [] {
        std::vector<Renderer*> v;
        v.reserve(1024);
        return v;
    }();
    return r;
}
std::vector<Renderer*>& AdvancingRegistry() {
    static std::vector<Renderer*> r = [] {
        std::vector<Renderer*> v;
        v.reserve(256);
        return v;
    }();
    return r;
}
// Grows with each construction and is not reset, so a later renderer has a higher number.
std::uint32_t g_nextSeq = 0;
} // namespace

Renderer::Renderer() : layer_(SortingLayers::DefaultId()), seq_(g_nextSeq++) {}

Renderer::~Renderer() {
    Unregister();
}

const std::vector<Renderer*>& Renderer::Enabled() {
    return Registry();
}

const std::vector<Renderer*>& Renderer::Advancing() {
    return AdvancingRegistry();
}

std::string_view Renderer::SortingLayerName() const {
    return SortingLayers::NameOf(layer_);
}

void Renderer::SetSortingLayer(std::string_view name) {
    layer_ = SortingLayers::IdOf(name);
}

void Renderer::SetSortingLayerId(int id) {
    // An id outside the current table falls back to the default layer without a warning.
    layer_ = id >= 0 && id < SortingLayers::Count() ? id : SortingLayers::DefaultId();
}

void Renderer::OnEnable() {
    Register();
}

void Renderer::OnDisable() {
    Unregister();
}

void Renderer::Register() {
    // A slot of -1 means unregistered, which makes repeated calls harmless here and in Unregister.
    if (slot_ >= 0) return;
    auto& r = Registry();
    slot_ = static_cast<int>(r.size());
    r.push_back(this);
    if (Advances()) {
        auto& a = AdvancingRegistry();
        advancingSlot_ = static_cast<int>(a.size());
        a.push_back(this);
    }
}

void Renderer::Unregister() {
    if (slot_ < 0) return;
    auto& r = Registry();
    Renderer* last = r.back();
    // The last entry fills the gap: removing A from [A, B, C] leaves [C, B], and C's slot becomes
    // 0. This is why the lists have no lasting order.
    r[static_cast<std::size_t>(slot_)] = last;
    last->slot_ = slot_;
    r.pop_back();
    // Must follow the swap, since the last entry may be this very renderer.
    slot_ = -1;
    // Tests the stored slot, not Advances(): from the base destructor a virtual call would no
    // longer reach the subclass.
    if (advancingSlot_ >= 0) {
        auto& a = AdvancingRegistry();
        Renderer* lastAdvancing = a.back();
        a[static_cast<std::size_t>(advancingSlot_)] = lastAdvancing;
        lastAdvancing->advancingSlot_ = advancingSlot_;
        a.pop_back();
        advancingSlot_ = -1;
    }
}

} // namespace td
