#pragma once
// Base of everything the render system draws in the world: sprites, texts,
// trails, particles. Enabled renderers register themselves, so collecting them
// each frame needs no search through the scene.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include <cstdint>
#include <string_view>
#include <vector>

namespace td {

class RenderDevice;
class Camera;

// What a renderer draws with. The device's transform maps world units to the
// target's pixels, so renderers submit world-space vertices.
struct RenderContext {
    RenderDevice& device;
    const Camera* camera = nullptr; // null when drawn outside a camera (UI, previews)
    Rect worldView;                 // the visible world rectangle (axis-aligned)
    float pixelsPerUnit = 1;        // target pixels per world unit
};

class Renderer : public Component {
public:
    ~Renderer() override;

    int SortingLayerId() const { return layer_; }
    std::string_view SortingLayerName() const;
    // Unknown names log a warning and draw on "Default".
    void SetSortingLayer(std::string_view name);
    void SetSortingLayerId(int id);
    int SortingOrder() const { return order_; }
    void SetSortingOrder(int order) { order_ = order; }

    // The world rectangle the renderer covers, for culling; false: always drawn.
    virtual bool WorldBounds(Rect& /*out*/) const { return false; }
    virtual void Draw(RenderContext& ctx) = 0;
    // Once a frame after LateUpdate, for renderers that evolve (trails, particles); only those
    // whose class says it Advances are called.
    virtual void Advance(float /*deltaTime*/, float /*unscaledDeltaTime*/) {}
    virtual bool Advances() const { return false; }

    // A soft picture (a blurred shape, a glow): when it lies under everything sharp, the render
    // system may draw it at a fraction of the resolution and stretch the result.
    void SetSoft(bool on) { soft_ = on; }
    bool Soft() const { return soft_; }

    // Creation order; ties in layer, order and depth draw in this order.
    std::uint32_t Sequence() const { return seq_; }

    // Every enabled renderer of every engine (the render system filters by engine).
    static const std::vector<Renderer*>& Enabled();
    // The enabled ones that Advance, in no particular order.
    static const std::vector<Renderer*>& Advancing();

    // Subclasses that override these call them first.
    void OnEnable() override;
    void OnDisable() override;

protected:
    Renderer();

private:
    void Register();
    void Unregister();
    int layer_;
    int order_ = 0;
    std::uint32_t seq_;
    int slot_ = -1;
    int advancingSlot_ = -1;
    bool soft_ = false;
};

} // namespace td
