/*
 * Works on an image in main memory, packed 32-bit ARGB pixels stored row after row in one vector.
 * Blurring and shrinking sum the four channels as integers, while tinting goes through float
 * colours by way of FromArgb and ToArgb. Resize, BoxBlur and Tint change the image itself;
 * Downscaled returns a new one. SavePng uses stb_image_write if its header is there at build time
 * and SDL_image otherwise, and either way logs a failure and returns false.
 */
#include "engine/render/Image.h"
#include "engine/core/Log.h"
#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>
#include <string>
#include <vector>
#if __has_include(<stb_image_write.h>)
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#define TD_HAVE_STB_WRITE 1
#endif

namespace td {

void Image::Resize(int w, int h, std::uint32_t fill) {
    w_ = w > 0 ? w : 0;
    h_ = h > 0 ? h : 0;
    // Refills the whole image, keeping no old pixels. Negative sizes have become 0 by now, so the
    // vector's length matches w_ times h_.
    px_.assign(static_cast<std::size_t>(w_) * h_, fill);
}

std::uint32_t Image::ToArgb(Color c) {
    // Clamps, then rounds to the nearest step: 0.5 gives 127.5 + 0.5, so 128. A byte read by
    // FromArgb therefore comes back unchanged.
    auto ch = [](float v) { return static_cast<std::uint32_t>(math::Clamp01(v) * 255.0f + 0.5f); };
    return ch(c.a) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

Color Image::FromArgb(std::uint32_t p) {
    constexpr float k = 1.0f / 255.0f;
    return {((p >> 16) & 0xff) * k, ((p >> 8) & 0xff) * k, (p & 0xff) * k, (p >> 24) * k};
}

Color Image::GetColor(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return Color::Clear();
    return FromArgb(At(x, y));
}

namespace {
// One horizontal running-sum pass over rows of `src` into `dst`, per channel.
void BlurRows(const std::uint32_t* src, std::uint32_t* dst, int w, int h, int r, int stride, int step) {
    // src and dst must be different buffers: the pixel leaving the window is read after its place
    // in the output has been written.
    const int n = 2 * r + 1;
    for (int row = 0; row < h; ++row) {
        const std::uint32_t* s = src + static_cast<std::ptrdiff_t>(row) * stride;
        std::uint32_t* d = dst + static_cast<std::ptrdiff_t>(row) * stride;
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            // Beyond the ends the edge pixel is repeated, so the window holds n samples everywhere
            // and borders do not darken.
            i = i < 0 ? 0 : (i >= w ? w - 1 : i);
            std::uint32_t p = s[static_cast<std::ptrdiff_t>(i) * step];
            for (int c = 0; c < 4; ++c)
                sum[c] += sign * static_cast<int>((p >> (c * 8)) & 0xff);
        };
        for (int i = -r; i <= r; ++i)
            add(i, 1);
        for (int x = 0; x < w; ++x) {
            std::uint32_t out = 0;
            for (int c = 0; c < 4; ++c)
                out |= static_cast<std::uint32_t>(sum[c] / n) << (c * 8);
            d[static_cast<std::ptrdiff_t>(x) * step] = out;
            // Slides the window by one, so the cost per pixel does not grow with r. For r = 1 and
            // values 0, 30, 60, 90 the sums are 30, 90, 180, 240 and the results 10, 30, 60, 80.
            add(x + r + 1, 1);
            add(x - r, -1);
        }
    }
}
} // namespace

void Image::BoxBlur(int radius, int passes) {
    if (Empty() || radius <= 0) return;
    std::vector<std::uint32_t> tmp(px_.size());
    // Each pass goes through tmp and ends in px_, ready for the next one. Repeated box passes come
    // close to a Gaussian blur.
    for (int p = 0; p < passes; ++p) {
        BlurRows(px_.data(), tmp.data(), w_, h_, radius, w_, 1);
        // Columns: treat each column as a row with a stride of one pixel.
        BlurRows(tmp.data(), px_.data(), h_, w_, radius, 1, w_);
    }
}

void Image::Tint(Color c) {
    for (auto& p : px_) {
        Color v = FromArgb(p);
        p = ToArgb(v * c);
    }
}

Image Image::Downscaled(int factor) const {
    if (factor <= 1 || Empty()) return *this;
    // Leftover columns and rows are dropped: 10x7 at factor 4 becomes 2x1, without columns 8 and 9
    // and rows 4 to 6.
    Image out(std::max(1, w_ / factor), std::max(1, h_ / factor));
    for (int y = 0; y < out.h_; ++y)
        for (int x = 0; x < out.w_; ++x) {
            unsigned sum[4] = {0, 0, 0, 0};
            unsigned cnt = 0;
            for (int j = 0; j < factor; ++j)
                for (int i = 0; i < factor; ++i) {
                    int sx = x * factor + i, sy = y * factor + j;
                    // Takes effect only when a side is shorter than the factor. A 3x8 image at
                    // factor 4 becomes 1x2, and each result averages cnt = 12 pixels, not 16.
                    if (sx >= w_ || sy >= h_) continue;
                    std::uint32_t p = At(sx, sy);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (p >> (c * 8)) & 0xff;
                    ++cnt;
                }
            std::uint32_t o = 0;
            for (int c = 0; c < 4; ++c)
                o |= (sum[c] / (cnt ? cnt : 1)) << (c * 8);
            out.Set(x, y, o);
        }
    return out;
}

bool Image::SavePng(std::string_view path) const {
    if (Empty()) {
        Log::Error("render: nothing to save as PNG (empty image)");
        return false;
    }
#ifdef TD_HAVE_STB_WRITE
    // Rows are stored unfiltered: tools that compare our screenshots byte by byte then see the
    // pixels themselves, not the differences between neighbours.
    std::vector<unsigned char> rgba(px_.size() * 4);
    for (std::size_t i = 0; i < px_.size(); ++i) {
        const std::uint32_t p = px_[i];
        // PNG wants the bytes in the order R, G, B, A; shifting gives that on any byte order of
        // the machine.
        rgba[i * 4 + 0] = static_cast<unsigned char>(p >> 16);
        rgba[i * 4 + 1] = static_cast<unsigned char>(p >> 8);
        rgba[i * 4 + 2] = static_cast<unsigned char>(p);
        rgba[i * 4 + 3] = static_cast<unsigned char>(p >> 24);
    }
    stbi_write_force_png_filter = 0;
    // A string_view need not end in a zero, which fopen relies on.
    const std::string file(path);
    // Encoded in memory and written with every write checked: a full disk is a failure, not
    // a picture cut short without a word.
    std::vector<unsigned char> png;
    const int encoded = stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<unsigned char>*>(context);
            const auto* bytes = static_cast<const unsigned char*>(data);
            out->insert(out->end(), bytes, bytes + size);
        },
        &png, w_, h_, 4, rgba.data(), w_ * 4);
    std::FILE* f = encoded ? std::fopen(file.c_str(), "wb") : nullptr;
    bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Buffered bytes may reach the disk only on closing, so its result counts too. The file is
    // closed even after a short write.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) {
        Log::Error("render: cannot write PNG \"" + file + "\"");
        return false;
    }
    return true;
#else
    // The surface borrows px_ without copying it, and freeing the surface leaves the pixels alone.
    // The const_cast is there because SDL takes a non-const pointer; saving only reads.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(px_.data()), w_, h_, 32,
                                                        Pitch(), SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        Log::Error(std::string("render: cannot wrap image for PNG: ") + SDL_GetError());
        return false;
    }
    std::string p(path);
    int rc = IMG_SavePNG(s, p.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        Log::Error("render: cannot write PNG \"" + p + "\": " + IMG_GetError());
        return false;
    }
    return true;
#endif
}

} // namespace td
