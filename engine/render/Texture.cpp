/*
 * Ties pixels in main memory to an SDL texture on one device at a time. Native does the deferred
 * work: it creates the SDL texture, uploads when dirty_ is set and applies the filter when
 * filterDirty_ is set. SetPixels and Release only mark what the next Native call has to redo.
 */
#include "engine/render/Texture.h"
#include "engine/core/Log.h"
#include "engine/render/RenderDevice.h"
#include <SDL.h>

namespace td {

std::shared_ptr<Texture> Texture::FromImage(Image image, std::string_view name) {
    std::shared_ptr<Texture> t(new Texture());
    t->w_ = image.Width();
    t->h_ = image.Height();
    t->image_ = std::move(image);
    t->name_ = name;
    return t;
}

std::shared_ptr<Texture> Texture::Painted(int width, int height, Painter painter, std::string_view name) {
    std::shared_ptr<Texture> t(new Texture());
    t->w_ = width;
    t->h_ = height;
    t->painter_ = std::move(painter);
    t->name_ = name;
    return t;
}

void Texture::PaintIfNeeded() const {
    if (!painter_ || !image_.Empty()) return;
    image_ = painter_();
    if (image_.Width() != w_ || image_.Height() != h_)
        Log::Error("render: the picture \"" + name_ + "\" was painted at another size than announced");
}

const Image& Texture::Pixels() const {
    PaintIfNeeded();
    return image_;
}

Texture::~Texture() {
    Release();
}

void Texture::Release() {
    // The device forgets the texture while native_ still exists; only then is it destroyed.
    if (device_) {
        device_->ForgetTexture(this);
        if (native_) SDL_DestroyTexture(native_);
    }
    native_ = nullptr;
    device_ = nullptr;
    dirty_ = true;
}

void Texture::SetPixels(Image image) {
    if (target_) return;
    // Compared before w_ and h_ are overwritten: an SDL texture cannot change size, so a different
    // size needs a new one.
    if (image.Width() != w_ || image.Height() != h_)
        Release();
    else if (device_)
        device_->ForgetPreparedOf(this); // copies of the old pixels
    // With a painter left in place, Native would discard the new pixels after uploading them.
    painter_ = nullptr;
    w_ = image.Width();
    h_ = image.Height();
    image_ = std::move(image);
    dirty_ = true;
}

void Texture::SetLinearFilter(bool on) {
    if (linear_ != on) filterDirty_ = true;
    linear_ = on;
}

SDL_Texture* Texture::Native(RenderDevice& device) {
    if (w_ <= 0 || h_ <= 0) return nullptr;
    // device_ is set only once creation succeeds, so after a failure the next call tries again.
    if (device_ != &device) {
        Release();
        SDL_Renderer* r = device.NativeRenderer();
        if (!r) return nullptr;
        native_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888,
                                    target_ ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC, w_, h_);
        if (!native_) {
            Log::Error("render: cannot create texture \"" + name_ + "\": " + SDL_GetError());
            return nullptr;
        }
        device_ = &device;
        device.AdoptTexture(this);
        dirty_ = !target_;
        filterDirty_ = true;
    }
    if (dirty_ && !target_) {
        PaintIfNeeded();
        // The upload reads h_ rows from the image, so one of another size must not reach it.
        if (image_.Width() == w_ && image_.Height() == h_)
            SDL_UpdateTexture(native_, nullptr, image_.Data(), image_.Pitch());
        dirty_ = false;
        // A painted picture lives on the device from now on; it can be painted again.
        if (painter_) image_ = Image{};
    }
    if (filterDirty_) {
        SDL_SetTextureScaleMode(native_, linear_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        filterDirty_ = false;
    }
    return native_;
}

} // namespace td
