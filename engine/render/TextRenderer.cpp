/*
 * Turns a string into a cached texture block and places it in the object's local space. Draw
 * brings a table text up to date, picks a raster density, hands text and style to the block, then
 * fits and aligns the resulting rectangle. WorldBounds reports that rectangle, so there are no
 * bounds until a draw has got past its early exits.
 */
#include "engine/render/TextRenderer.h"
#include "engine/content/Language.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderDevice.h"
#include <algorithm>

namespace td {

namespace {
constexpr float kMinRasterPx = 6;
constexpr float kMaxRasterPx = 300;
} // namespace

bool TextRenderer::WorldBounds(Rect& out) const {
    if (!laidOut_) return false;
    const Rect b = Object().LocalToWorld().Bounds(local_);
    // The shadow and a scale tween may reach a little further.
    const float pad = size_ * 0.25f;
    out = {b.x - pad, b.y - pad, b.w + 2 * pad, b.h + 2 * pad};
    return true;
}

void TextRenderer::SetTextId(std::string_view id) {
    if (id != textId_) textId_.assign(id.data(), id.size());
    textRevision_ = 0;
    Resolve();
}

// Const because Text() calls it too, hence the mutable text and revision. Matching revisions skip
// the lookup.
void TextRenderer::Resolve() const {
    if (textId_.empty() || textRevision_ == Language::Revision()) return;
    textRevision_ = Language::Revision();
    const std::string& t = Language::Text(textId_);
    if (t != text_) text_.assign(t);
}

void TextRenderer::Draw(RenderContext& ctx) {
    Resolve();
    if (text_.empty() || size_ <= 0 || (color_.a <= 0 && shadowColor_.a <= 0)) return;
    // Raster at the camera's density; zooms within 25% reuse the block.
    float want = std::clamp(size_ * ctx.pixelsPerUnit, kMinRasterPx, kMaxRasterPx) / size_;
    // A kept density of 100 serves wants from 80 to 125; at 126 the block is rastered anew.
    if (rasterPpu_ <= 0 || want > rasterPpu_ * 1.25f || want < rasterPpu_ * 0.8f) rasterPpu_ = want;
    TextStyle style;
    style.face = face_;
    style.pixelSize = size_ * rasterPpu_;
    style.align = align_.h;
    style.lineSpacing = lineSpacing_;
    style.richText = rich_;
    style.wrapWidth = wrap_ && !autoSize_ && rect_.x > 0 ? rect_.x * rasterPpu_ : 0;
    block_.Set(text_, style);
    const TexturePtr& tex = block_.Get();
    if (!tex) return;
    IntSize bs = block_.BlockSize();
    float w = bs.w / rasterPpu_, h = bs.h / rasterPpu_;
    if (autoSize_ && rect_.x > 0 && rect_.y > 0) {
        // The smaller ratio keeps proportions: an 8x1 block in a 4x1 rectangle gets 0.5 and
        // becomes 4x0.5. Small blocks grow.
        float k = std::min(rect_.x / w, rect_.y / h);
        w *= k;
        h *= k;
    }
    squeezed_ = maxWidth_ > 0 && w > maxWidth_;
    if (squeezed_) {
        h *= maxWidth_ / w;
        w = maxWidth_;
    }
    const Vec2 box = rect_;
    // With a zero rectangle, left alignment starts at 0 and right alignment ends there.
    float x = align_.h == HAlign::Left     ? -box.x * 0.5f
              : align_.h == HAlign::Center ? -w * 0.5f
                                           : box.x * 0.5f - w;
    float y = align_.v == VAlign::Top      ? box.y * 0.5f - h
              : align_.v == VAlign::Middle ? -h * 0.5f
                                           : -box.y * 0.5f;
    local_ = {x, y, w, h};
    laidOut_ = true;
    Affine2D m = Object().LocalToWorld();
    if (shadowColor_.a > 0) {
        Affine2D s = m;
        // Added to the world translation, so the object's rotation and scale leave the offset
        // unchanged.
        s.tx += shadowOffset_.x;
        s.ty += shadowOffset_.y;
        Color sc = shadowColor_;
        sc.a *= color_.a;
        ctx.device.DrawTexture(tex.get(), s, local_, sc, BlendMode::Alpha);
    }
    ctx.device.DrawTexture(tex.get(), m, local_, color_, blend_);
}

} // namespace td
