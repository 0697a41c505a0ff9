#pragma once
// A texture: pixels kept in main memory and uploaded to the render device on
// first use (so art can be made before a device exists, and tests can build
// sprites without one), or a render target that lives on the device only.
#include "engine/render/Image.h"
#include "engine/render/RenderTypes.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct SDL_Texture;

namespace td {

class RenderDevice;

class Texture {
public:
    static std::shared_ptr<Texture> FromImage(Image image, std::string_view name = {});
    // A picture painted on first use (drawn or read), of a size known up front. Once it is on a
    // device its main-memory copy is dropped; a new device has it painted again.
    using Painter = std::function<Image()>;
    static std::shared_ptr<Texture> Painted(int width, int height, Painter painter,
                                            std::string_view name = {});
    bool IsPainted() const { return !painter_ || !image_.Empty() || native_; }
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return w_; }
    int Height() const { return h_; }
    IntSize Size() const { return {w_, h_}; }
    const std::string& Name() const { return name_; }
    bool IsRenderTarget() const { return target_; }

    // The pixels in main memory; empty for render targets (read those back through the device).
    const Image& Pixels() const;
    // New pixels; uploaded at the next use, in place when the size is unchanged.
    void SetPixels(Image image);
    // Hands the pixel storage back to a caller that will refill it and set it again, so
    // redrawing a texture of the same or a smaller size reuses its memory.
    Image TakePixels() { return std::move(image_); }
    // Bilinear sampling when scaled (default); off for pixel-exact art.
    void SetLinearFilter(bool on);
    bool LinearFilter() const { return linear_; }

    // The backend texture on `device`, uploading or re-creating it when needed; null on failure.
    SDL_Texture* Native(RenderDevice& device);

private:
    friend class RenderDevice;
    Texture() = default;
    void Release();

    void PaintIfNeeded() const;

    mutable Image image_;
    Painter painter_;
    std::string name_;
    int w_ = 0, h_ = 0;
    SDL_Texture* native_ = nullptr;
    RenderDevice* device_ = nullptr;
    bool dirty_ = true;
    bool target_ = false;
    bool linear_ = true;
    std::uint8_t copyModes_ = 0; // how the device has copied it: with or without modulation
    bool filterDirty_ = true;
};

using TexturePtr = std::shared_ptr<Texture>;

} // namespace td
