/*
 * Turns an image's settings into device draw calls in the graphic's own space. Draw fits the
 * rectangle, works out the colour and picks a path: a radial fan, a sprite or a procedural panel,
 * the last two sharing DrawSliced for stretchable borders. DrawShadow reuses the sprite and panel
 * paths for hard or sprite-shaped shadows, and otherwise stretches a blurred texture behind the
 * shape. Those paths read members such as the fill and the gradient while drawing.
 */
#include "engine/ui/UiImage.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteMesh.h"
#include "engine/ui/UiArt.h"
#include "engine/ui/UiRect.h"
#include <cmath>

namespace td {

namespace {

// uv rectangle (0..1, top-left origin) of a sprite's pixels.
Rect SpriteUv(const Sprite& s) {
    // Without a texture the divisor is 1, which avoids dereferencing null.
    const float tw = s.texture ? static_cast<float>(s.texture->Width()) : 1.0f;
    const float th = s.texture ? static_cast<float>(s.texture->Height()) : 1.0f;
    return {s.rect.x / tw, s.rect.y / th, s.rect.w / tw, s.rect.h / th};
}

} // namespace

// Lays the sprite out at r's size divided by k, then scales it by k, so the outside matches r
// while the borders follow unitsPerPixel. With 100 pixels per unit and 0.5 units per pixel, k is
// 50: a width of 400 is laid out as 8 and scaled back to 400.
void UiImage::DrawSliced(UiDrawContext& ctx, const Sprite& s, Rect r, float unitsPerPixel, DrawMode mode,
                         Color c, bool gradient, unsigned corners) {
    const float k = s.pixelsPerUnit * unitsPerPixel;
    if (k <= 0 || !s.texture) return;
    const Affine2D placement = Affine2D::TRS({r.x + s.pivot.x * r.w, r.y + s.pivot.y * r.h}, 0, {k, k});
    const Vec2 size{r.w / k, r.h / k};
    // One colour and untouched corners can go to the device in a single call; a gradient or a
    // square corner needs its own colours or uvs per piece.
    if (!gradient && corners == AllCorners) {
        ctx.device.DrawSprite(s, placement, size, mode, c, blend_);
        return;
    }
    const Color bottom = gradient ? c * gradientBottom_ : c;
    const Rect local = SpriteMesh::LocalRect(s, size);
    // The texture's middle is solid: a square corner samples it instead of the rounded corner.
    const float tw = static_cast<float>(s.texture->Width()), th = static_cast<float>(s.texture->Height());
    const Vec2 solid{(s.rect.x + s.rect.w * 0.5f) / tw, (s.rect.y + s.rect.h * 0.5f) / th};
    SpriteMesh::ForEachPiece(s, local, mode, false, false, [&](const SpritePiece& q) {
        const Vec2 p[4] = {placement.Apply(q.p0), placement.Apply({q.p1.x, q.p0.y}), placement.Apply(q.p1),
                           placement.Apply({q.p0.x, q.p1.y})};
        Vec2 t[4] = {q.uv0, {q.uv1.x, q.uv0.y}, q.uv1, {q.uv0.x, q.uv1.y}};
        if (corners != AllCorners) {
            // The small tolerance absorbs rounding in the piece edges. The first match below wins,
            // so a piece spanning the full width at the bottom counts as bottom-left.
            const bool left = q.p0.x <= local.x + 1e-4f, right = q.p1.x >= local.x + local.w - 1e-4f;
            const bool low = q.p0.y <= local.y + 1e-4f, high = q.p1.y >= local.y + local.h - 1e-4f;
            const unsigned bit = low && left     ? BottomLeft
                                 : low && right  ? BottomRight
                                 : high && right ? TopRight
                                 : high && left  ? TopLeft
                                                 : 0u;
            if (bit && !(corners & bit))
                for (Vec2& uv : t)
                    uv = solid;
        }
        Color cs[4];
        // Colours come from the height within the whole of r, not within the piece, so the
        // gradient runs on without steps across the slices. A zero height takes the top colour.
        for (int i = 0; i < 4; ++i)
            cs[i] = Color::Lerp(bottom, c, r.h > 0 ? math::Clamp01((p[i].y - r.y) / r.h) : 1);
        ctx.device.DrawQuad(s.texture.get(), p, t, cs, blend_);
    });
}

Vec2 UiImage::GetSize() const {
    const UiRect* r = GetRect();
    return r ? r->Size() : Vec2{};
}

void UiImage::SetSize(Vec2 s) {
    if (UiRect* r = GetRect()) r->SetSize(s);
}

Rect UiImage::DrawRect() const {
    const UiRect* rt = GetRect();
    Rect r = rt ? rt->LocalRect() : Rect{};
    // The positive size checks guard the divisions below. A square sprite in a 200 by 100
    // rectangle becomes 100 wide and moves 50 right, staying centred.
    if (preserveAspect_ && sprite_ && sprite_->rect.w > 0 && sprite_->rect.h > 0 && r.w > 0 && r.h > 0) {
        const float aspect = sprite_->rect.w / sprite_->rect.h;
        if (r.w / r.h > aspect) {
            const float w = r.h * aspect;
            r.x += (r.w - w) * 0.5f;
            r.w = w;
        } else {
            const float h = r.w / aspect;
            r.y += (r.h - h) * 0.5f;
            r.h = h;
        }
    }
    return r;
}

void UiImage::Draw(UiDrawContext& ctx) {
    Rect r = DrawRect();
    if (r.w <= 0 || r.h <= 0) return;
    const Color c = DrawColor(ctx.alpha);
    if (c.a <= 0.002f) return;
    if (fill_ != FillMethod::None && fillAmount_ <= 0) return;
    // A full radial fill falls through to the ordinary paths, so a panel regains its rounded
    // corners and gradient at 1.
    if (fill_ == FillMethod::Radial360 && fillAmount_ < 1) {
        DrawRadial(ctx, sprite_.get(), r, c);
        return;
    }
    if (sprite_) {
        DrawSpriteIn(ctx, *sprite_, r, c);
    } else {
        DrawPanel(ctx, r, c, gradient_);
    }
}

void UiImage::DrawPanel(UiDrawContext& ctx, Rect r, Color c, bool gradient) {
    if (fill_ == FillMethod::Horizontal || fill_ == FillMethod::Vertical) {
        // Shrink rather than crop, so a rounded bar keeps its round ends.
        if (fill_ == FillMethod::Horizontal) {
            const float w = r.w * fillAmount_;
            if (fillFromEnd_) r.x += r.w - w;
            r.w = w;
        } else {
            const float h = r.h * fillAmount_;
            if (fillFromEnd_) r.y += r.h - h;
            r.h = h;
        }
    }
    // Taken after the fill has shrunk r, so the two corners always fit: a 200 by 20 bar of radius
    // 10 filled to 0.05 is 10 wide and gets radius 5.
    const float radius = std::min(cornerRadius_, std::min(r.w, r.h) * 0.5f);
    if (radius < 0.5f) {
        const Vec2 p[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
        const Vec2 t[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        // The points run from bottom-left anticlockwise, so the first two take the bottom colour.
        const Color b = gradient ? c * gradientBottom_ : c;
        const Color cs[4] = {b, b, c, c};
        ctx.device.DrawQuad(nullptr, p, t, cs, blend_);
        return;
    }
    DrawSliced(ctx, *UiArt::RoundedPanel(), r, radius / UiArt::kPanelRadius, DrawMode::Sliced, c, gradient,
               corners_);
}

void UiImage::DrawSpriteIn(UiDrawContext& ctx, const Sprite& s, Rect r, Color c) {
    const bool sliced = mode_ != DrawMode::Simple;
    if (fill_ == FillMethod::Horizontal || fill_ == FillMethod::Vertical) {
        // A sliced or tiled sprite shrinks its rectangle and keeps its borders; a simple one cuts
        // rectangle and uv by the same share, so the picture is cropped without being squeezed.
        if (sliced) {
            if (fill_ == FillMethod::Horizontal) {
                const float w = r.w * fillAmount_;
                if (fillFromEnd_) r.x += r.w - w;
                r.w = w;
            } else {
                const float h = r.h * fillAmount_;
                if (fillFromEnd_) r.y += r.h - h;
                r.h = h;
            }
        } else {
            Rect uv = SpriteUv(s);
            if (fill_ == FillMethod::Horizontal) {
                const float w = r.w * fillAmount_, uw = uv.w * fillAmount_;
                if (fillFromEnd_) {
                    r.x += r.w - w;
                    uv.x += uv.w - uw;
                }
                r.w = w;
                uv.w = uw;
            } else {
                // With the whole texture filled to 0.25 from the bottom, uv.y becomes 0.75; from
                // the top uv.y stays 0 and the rectangle moves up instead.
                const float h = r.h * fillAmount_, uh = uv.h * fillAmount_;
                // uv runs down the texture: the bottom part of the picture is the end of the uv range.
                if (!fillFromEnd_) uv.y += uv.h - uh;
                if (fillFromEnd_) r.y += r.h - h;
                r.h = h;
                uv.h = uh;
            }
            ctx.device.DrawTexture(s.texture.get(), Affine2D{}, r, c, blend_, uv);
            return;
        }
    }
    if (!sliced) {
        ctx.device.DrawTexture(s.texture.get(), Affine2D{}, r, c, blend_, SpriteUv(s));
        return;
    }
    DrawSliced(ctx, s, r, sliceScale_ > 0 ? sliceScale_ : 1.0f, mode_, c, gradient_);
}

// Draws the sweep as a fan of triangles around the centre, starting at the top (90 degrees).
// Besides the start and end it needs at most four corners, so there are up to 6 angles and 15
// vertices, within both arrays.
void UiImage::DrawRadial(UiDrawContext& ctx, const Sprite* s, Rect r, Color c) {
    const Vec2 centre{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    const float hw = r.w * 0.5f, hh = r.h * 0.5f;
    // The angle of the top-right corner, from which the other corners follow by symmetry: 45
    // degrees for a square.
    const float phi = std::atan2(hh, hw) * kRad2Deg;
    const float sweep = 360.0f * fillAmount_;
    const float dir = fillAnticlockwise_ ? 1.0f : -1.0f;
    const float start = 90.0f, end = start + dir * sweep;

    float angles[8];
    int n = 0;
    angles[n++] = start;
    // Corners in sweep order, so every fan edge runs along one side of the rectangle.
    const float cw[4] = {phi, -phi, -180 + phi, -180 - phi};
    const float ccw[4] = {180 - phi, 180 + phi, 360 - phi, 360 + phi};
    // Angles run on past 180 instead of wrapping, so a plain comparison with the end works. A
    // square filled clockwise to 0.5 ends at -90 and keeps 45 and -45, giving 90, 45, -45, -90.
    for (int i = 0; i < 4; ++i) {
        const float a = fillAnticlockwise_ ? ccw[i] : cw[i];
        if (fillAnticlockwise_ ? a < end : a > end) angles[n++] = a;
    }
    angles[n++] = end;

    const Rect uv = s ? SpriteUv(*s) : Rect{0, 0, 1, 1};
    auto vertexAt = [&](Vec2 p) {
        const float u = uv.x + (p.x - r.x) / r.w * uv.w;
        // Own space has y up while v runs down the texture, hence the flip.
        const float v = uv.y + (1 - (p.y - r.y) / r.h) * uv.h;
        return Vertex{p, c, {u, v}};
    };
    auto edgePoint = [&](float deg) {
        const float rad = deg * kDeg2Rad;
        const Vec2 d{std::cos(rad), std::sin(rad)};
        // Distance along the ray to the vertical sides, and next to the horizontal ones; the
        // nearer is the edge. A ray almost parallel to a pair of sides gets a huge distance, so
        // the other pair decides.
        const float tx = std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e30f;
        const float ty = std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e30f;
        return centre + d * std::min(tx, ty);
    };
    Vertex verts[8 * 3];
    int count = 0;
    const Vertex vc = vertexAt(centre);
    Vec2 prev = edgePoint(angles[0]);
    for (int i = 1; i < n; ++i) {
        const Vec2 next = edgePoint(angles[i]);
        verts[count++] = vc;
        verts[count++] = vertexAt(prev);
        verts[count++] = vertexAt(next);
        prev = next;
    }
    ctx.device.DrawGeometry(s ? s->texture.get() : nullptr, verts, count, nullptr, 0, blend_);
}

void UiImage::DrawShadow(UiDrawContext& ctx) {
    if (!shadow_) return;
    Rect r = DrawRect();
    if (r.w <= 0 || r.h <= 0) return;
    Color c = shadowColor_;
    // The graphic's own alpha and tint count too, so the shadow fades along with what casts it.
    c.a *= ctx.alpha * color_.a * tint_.a;
    if (c.a <= 0.002f) return;
    if (sprite_ || shadowSoftness_ <= 0) {
        // A sprite casts its own silhouette; a hard shadow is the shape itself.
        r.x += shadowOffset_.x;
        r.y += shadowOffset_.y;
        const bool g = gradient_;
        // DrawSpriteIn reads the gradient from the member, so it is switched off for this draw and
        // restored after; otherwise a sliced sprite's shadow would be tinted by it.
        gradient_ = false;
        if (sprite_)
            DrawSpriteIn(ctx, *sprite_, r, c);
        else
            DrawPanel(ctx, r, c, false);
        gradient_ = g;
        return;
    }
    // The blurred shape's corners are 1.5 times its blur: a rounder shape (a pill) blurs wider, so
    // its shadow is round too rather than a box with small corners.
    const float radius = std::min(cornerRadius_, std::min(r.w, r.h) * 0.5f);
    // The cap of a third keeps the slice borders, 2.5 times s each, inside the grown height or
    // width: at 3s the shape grows to 5s, exactly two borders. A 300 by 100 pill of softness 24
    // gets s = 33.3.
    const float s = std::min(std::max(shadowSoftness_, radius / 1.5f), std::min(r.w, r.h) / 3);
    // The shape sits kShadowSpread pixels inside its texture, which is s units at this scale, so
    // growing r by s on each side lines it up before the offset.
    const Rect sr{r.x - s + shadowOffset_.x, r.y - s + shadowOffset_.y, r.w + 2 * s, r.h + 2 * s};
    DrawSliced(ctx, *UiArt::Shadow(), sr, s / UiArt::kShadowSpread, DrawMode::Sliced, c, false);
}

} // namespace td
