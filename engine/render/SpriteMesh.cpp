#include "engine/render/SpriteMesh.h"
#include <cmath>

namespace td {

int SpriteMesh::Segments(const Sprite& s, float start, float length, DrawMode mode, int axis, Seg* out) {
    const float srcLen = axis == 0 ? s.rect.w : s.rect.h;
    const float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 100;
    // A negative length (mirrored size) is drawn as its positive extent; the caller mirrors.
    if (mode == DrawMode::Simple || srcLen <= 0) {
        out[0] = {start, start + length, 0, srcLen, true};
        return 1;
    }
    float b0 = axis == 0 ? s.border[0] : s.border[1];
    float b1 = axis == 0 ? s.border[2] : s.border[3];
    if (b0 + b1 > srcLen) b0 = b1 = srcLen * 0.5f;
    float d0 = b0 / ppu, d1 = b1 / ppu;
    const float len = std::fabs(length);
    const float sign = length < 0 ? -1.0f : 1.0f;
    // Borders that do not fit shrink together, as a pill does when made shorter than its caps.
    if (d0 + d1 > len && d0 + d1 > 0) {
        float k = len / (d0 + d1);
        d0 *= k;
        d1 *= k;
    }
    int n = 0;
    float pos = 0;
    if (b0 > 0) {
        out[n++] = {pos, pos + d0, 0, b0, false};
        pos += d0;
    }
    const float midSrc = srcLen - b0 - b1;
    const float midDst = len - d0 - d1;
    if (midDst > 1e-6f && midSrc > 0) {
        if (mode == DrawMode::Sliced) {
            out[n++] = {pos, pos + midDst, b0, b0 + midSrc, true};
            pos += midDst;
        } else {
            const float tile = midSrc / ppu;
            const int room = kMaxSegments - n - 1;
            float left = midDst;
            while (left > 1e-6f) {
                if (n >= room) {
                    // Out of pieces: stretch the rest over one last tile.
                    out[n++] = {pos, pos + left, b0, b0 + midSrc, true};
                    pos += left;
                    break;
                }
                float step = left < tile ? left : tile;
                out[n++] = {pos, pos + step, b0, b0 + midSrc * (step / tile), true};
                pos += step;
                left -= step;
            }
        }
    }
    if (b1 > 0) out[n++] = {pos, pos + d1, srcLen - b1, srcLen, false};
    for (int i = 0; i < n; ++i) {
        out[i].d0 = start + sign * out[i].d0;
        out[i].d1 = start + sign * out[i].d1;
    }
    return n;
}

} // namespace td
