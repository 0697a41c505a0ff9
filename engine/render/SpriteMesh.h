#pragma once
// Cuts a sprite into the pieces that cover a rectangle in simple, sliced or
// tiled mode. Shared by the sprite renderer and the device's DrawSprite (and so
// by UI images).
#include "engine/render/Sprite.h"

namespace td {

struct SpritePiece {
    Vec2 p0, p1;   // local corners, bottom-left and top-right (y up)
    Vec2 uv0, uv1; // texture uv at p0 and p1 (uv y runs down the texture)
};

class SpriteMesh {
public:
    // Most pieces along one axis (a tiled centre beyond this is stretched over the last tile).
    static constexpr int kMaxSegments = 66;

    // Calls emit(const SpritePiece&) for every piece covering `local`.
    template <class F>
    static void ForEachPiece(const Sprite& s, Rect local, DrawMode mode, bool flipX, bool flipY, F&& emit) {
        Seg xs[kMaxSegments], ys[kMaxSegments];
        int nx = Segments(s, local.x, local.w, mode, 0, xs);
        int ny = Segments(s, local.y, local.h, mode, 1, ys);
        const float tw = s.texture ? static_cast<float>(s.texture->Width()) : 1.0f;
        const float th = s.texture ? static_cast<float>(s.texture->Height()) : 1.0f;
        const bool skipCentre = s.hollow && mode != DrawMode::Simple;
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                if (skipCentre && xs[i].middle && ys[j].middle) continue;
                float sx0 = xs[i].s0, sx1 = xs[i].s1, sy0 = ys[j].s0, sy1 = ys[j].s1;
                if (flipX) {
                    sx0 = s.rect.w - sx0;
                    sx1 = s.rect.w - sx1;
                }
                if (flipY) {
                    sy0 = s.rect.h - sy0;
                    sy1 = s.rect.h - sy1;
                }
                SpritePiece p;
                p.p0 = {xs[i].d0, ys[j].d0};
                p.p1 = {xs[i].d1, ys[j].d1};
                p.uv0 = {(s.rect.x + sx0) / tw, (s.rect.y + s.rect.h - sy0) / th};
                p.uv1 = {(s.rect.x + sx1) / tw, (s.rect.y + s.rect.h - sy1) / th};
                emit(p);
            }
    }

    // The local rectangle a sprite of `size` occupies around its pivot.
    static Rect LocalRect(const Sprite& s, Vec2 size) {
        return {-s.pivot.x * size.x, -s.pivot.y * size.y, size.x, size.y};
    }

private:
    struct Seg {
        float d0, d1; // destination along the axis
        float s0, s1; // source pixels from the rect's left (x) or bottom (y) edge
        bool middle;  // between the borders
    };
    static int Segments(const Sprite& s, float start, float length, DrawMode mode, int axis, Seg* out);
};

} // namespace td
