#pragma once
// A picture in main memory: 32-bit pixels laid out as SDL's ARGB8888
// (0xAARRGGBB), straight alpha, rows top to bottom. The sprite factory paints
// into these, textures upload them and read-back fills them.
#include "engine/core/Math.h"
#include <cstdint>
#include <string_view>
#include <vector>

namespace td {

class Image {
public:
    Image() = default;
    Image(int w, int h, std::uint32_t fill = 0) { Resize(w, h, fill); }

    void Resize(int w, int h, std::uint32_t fill = 0);
    int Width() const { return w_; }
    int Height() const { return h_; }
    bool Empty() const { return w_ <= 0 || h_ <= 0; }
    // Room for this many pixels, so growing up to it later keeps the storage.
    void Reserve(std::size_t pixels) { px_.reserve(pixels); }
    std::size_t Capacity() const { return px_.capacity(); }
    std::uint32_t* Data() { return px_.data(); }
    const std::uint32_t* Data() const { return px_.data(); }
    int Pitch() const { return w_ * 4; }

    std::uint32_t At(int x, int y) const { return px_[static_cast<std::size_t>(y) * w_ + x]; }
    void Set(int x, int y, std::uint32_t argb) { px_[static_cast<std::size_t>(y) * w_ + x] = argb; }
    // Out-of-range reads answer transparent black.
    Color GetColor(int x, int y) const;
    void SetColor(int x, int y, Color c) { Set(x, y, ToArgb(c)); }

    // Separable box blur, repeated `passes` times (three passes look Gaussian).
    void BoxBlur(int radius, int passes = 3);
    // Every pixel's colour multiplied by c (the popup backdrop darkening).
    void Tint(Color c);
    // A smaller copy, each output pixel the mean of a factor x factor block.
    Image Downscaled(int factor) const;

    // Writes a PNG; false (logged) when the file cannot be written.
    bool SavePng(std::string_view path) const;

    static std::uint32_t ToArgb(Color c);
    static Color FromArgb(std::uint32_t argb);

private:
    int w_ = 0, h_ = 0;
    std::vector<std::uint32_t> px_;
};

} // namespace td
