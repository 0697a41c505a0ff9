/*
 * Turns a string or a language id into a raster block fitted to the object's rectangle, and draws
 * it with an optional shadow and caret. Refresh is the hub: it resolves the id, rebuilds the block
 * when an input has changed, then shrinks or cuts the text to fit. Draw and DrawShadow record the
 * canvas scale before calling it, and the size and fit queries reuse that scale, so they measure
 * what was drawn. Sizes are kept in canvas units and multiplied by the scale for the raster.
 */
#include "engine/ui/UiText.h"
#include "engine/content/Language.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/UiRect.h"
#include <SDL_ttf.h>
#include <cmath>

namespace td {

namespace {
constexpr float kBlockPad = 2; // the raster's transparent border, per side
constexpr const char* kEllipsis = "\xE2\x80\xA6";
} // namespace

UiText::UiText() {
    // Keeps a label from taking the press meant for the graphic beneath it.
    raycastTarget_ = false;
}

UiText::UiText(std::string_view text, float fontSize, FontFace face) : text_(text), face_(face) {
    raycastTarget_ = false;
    SetFontSize(fontSize);
}

void UiText::SetText(std::string_view t) {
    // Literal text must drop the id, or Resolve would overwrite it at the next language revision.
    textId_.clear();
    if (t != text_) text_.assign(t.data(), t.size());
}

void UiText::SetTextId(std::string_view id) {
    if (id != textId_) textId_.assign(id.data(), id.size());
    // If the remembered revision still matched the current one, Resolve would skip the lookup for
    // the new id.
    textRevision_ = 0;
    Resolve();
}

void UiText::Resolve() const {
    // An empty id marks literal text. Otherwise the table is asked once per revision, so calling
    // this on each refresh stays cheap.
    if (textId_.empty() || textRevision_ == Language::Revision()) return;
    textRevision_ = Language::Revision();
    const std::string& t = Language::Text(textId_);
    if (t != text_) text_.assign(t);
}

TextStyle UiText::StyleFor(float px, float wrapPx) const {
    TextStyle st;
    st.face = face_;
    st.pixelSize = px;
    st.align = align_.h;
    st.wrapWidth = wrapPx;
    st.lineSpacing = lineSpacing_;
    st.richText = rich_;
    return st;
}

// Compares raster pixels without the border, allowing one pixel of rounding: a block 104 wide
// holds 100 of text and still fits 99.5.
bool UiText::Fits(Vec2 avail) {
    const IntSize s = block_.BlockSize();
    return s.w - 2 * kBlockPad <= avail.x + 1 && s.h - 2 * kBlockPad <= avail.y + 1;
}

void UiText::Refresh(float scale) {
    Resolve();
    if (scale <= 0) scale = defaultScale_;
    const UiRect* r = GetRect();
    const Vec2 rs = r ? r->Size() : Vec2{};
    // Each setting that affects the raster or the fit belongs both in this comparison and in the
    // copies below; one left out would leave a stale block on screen.
    if (fitText_ == text_ && fitFace_ == face_ && fitSize_ == size_ && fitMin_ == minSize_ &&
        fitScale_ == scale && fitLine_ == lineSpacing_ && fitW_ == rs.x && fitH_ == rs.y &&
        fitAlign_ == align_ && fitWrap_ == wrap_ && fitRich_ == rich_ && fitOverflow_ == overflow_)
        return;
    fitText_ = text_;
    fitFace_ = face_;
    fitSize_ = size_;
    fitMin_ = minSize_;
    fitScale_ = scale;
    fitLine_ = lineSpacing_;
    fitW_ = rs.x;
    fitH_ = rs.y;
    fitAlign_ = align_;
    fitWrap_ = wrap_;
    fitRich_ = rich_;
    fitOverflow_ = overflow_;

    float px = size_ * scale;
    const float wrapPx = wrap_ && rs.x > 0 ? rs.x * scale : 0;
    const Vec2 avail = rs * scale;
    shown_ = text_;
    truncated_ = false;
    block_.Set(shown_, StyleFor(px, wrapPx));
    shownSize_ = size_;
    // With no usable rectangle there is nothing to fit to, so the full text stays at full size and
    // counts as not truncated.
    if (overflow_ == TextOverflow::Overflow || rs.x <= 0 || rs.y <= 0 || text_.empty()) return;

    if (overflow_ == TextOverflow::Shrink) {
        // Without a minimum the floor is half the size: 40 at scale 1 steps through 36, 32.4, 29.2
        // and so on, and the last step is clamped to 20.
        const float minPx = (minSize_ > 0 ? minSize_ : size_ * 0.5f) * scale;
        while (!Fits(avail) && px > minPx + 0.01f) {
            px = std::max(minPx, px * 0.9f);
            block_.Set(shown_, StyleFor(px, wrapPx));
        }
        shownSize_ = px / scale;
    }
    if (Fits(avail)) return;

    // Cut at character boundaries outside mark-up tags; keep the longest start that fits with "…".
    cuts_.clear();
    bool inTag = false;
    for (std::uint32_t i = 0; i < text_.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text_[i]);
        if (c == '<') inTag = true;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so no cut lands inside one. For
        // "a<b>é</b>" the cuts are 0 and 4.
        if (!inTag && (c & 0xC0) != 0x80) cuts_.push_back(i);
        if (c == '>') inTag = false;
    }
    // Keeps the first k characters at the size shrinking has reached. Trailing blanks go first, so
    // "one two" cut after the space reads "one…".
    auto tryCut = [&](std::size_t k) {
        std::uint32_t end = k < cuts_.size() ? cuts_[k] : static_cast<std::uint32_t>(text_.size());
        while (end > 0 && (text_[end - 1] == ' ' || text_[end - 1] == '\n'))
            --end;
        shown_.assign(text_, 0, end);
        shown_ += kEllipsis;
        block_.Set(shown_, StyleFor(px, wrapPx));
        return Fits(avail);
    };
    // Binary search for the largest k that fits. Rounding mid up matters: with lo 2 and hi 3,
    // rounding down would try 2 forever.
    std::size_t lo = 0, hi = cuts_.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (tryCut(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    // The last probe may have been one that failed, so the chosen cut is built again. If nothing
    // fits, k is 0 and the ellipsis stands alone.
    tryCut(lo);
    truncated_ = true;
}

const std::string& UiText::ShownText() {
    Refresh(lastScale_);
    return shown_;
}

float UiText::ShownFontSize() {
    Refresh(lastScale_);
    return shownSize_;
}

bool UiText::IsTruncated() {
    Refresh(lastScale_);
    return truncated_;
}

// Truncation answers for the fitting modes. Overflow never cuts, so its width is compared here;
// its height is not checked.
bool UiText::DoesNotFit() {
    Refresh(lastScale_);
    if (truncated_) return true;
    if (text_.empty() || overflow_ != TextOverflow::Overflow) return false;
    const UiRect* r = GetRect();
    if (!r || r->Size().x <= 0) return false;
    const float scale = fitScale_ > 0 ? fitScale_ : defaultScale_;
    const IntSize s = block_.BlockSize();
    return (s.w - 2 * kBlockPad) / scale > r->Size().x + 1;
}

Vec2 UiText::BlockSize() {
    Refresh(lastScale_);
    const float scale = fitScale_ > 0 ? fitScale_ : defaultScale_;
    const IntSize s = block_.BlockSize();
    return {s.w / scale, s.h / scale};
}

// Measures the whole text at full size in a separate block, leaving the displayed one and its
// cached fit untouched.
Vec2 UiText::PreferredSize(float maxWidth) {
    const float scale = lastScale_ > 0 ? lastScale_ : defaultScale_;
    TextTexture probe;
    probe.Set(text_, StyleFor(size_ * scale, maxWidth > 0 ? maxWidth * scale : 0));
    const IntSize s = probe.BlockSize();
    return {(s.w - 2 * kBlockPad) / scale, (s.h - 2 * kBlockPad) / scale};
}

void UiText::SetCaret(int byteOffset, bool visible, Color color) {
    caret_ = byteOffset;
    caretVisible_ = visible;
    caretColor_ = color;
}

// Measures the start of the shown text at the raster's pixel size, then converts to canvas units.
// Offsets past the end are clamped; a missing font or failed measurement gives 0.
float UiText::AdvanceTo(int byteOffset) {
    Refresh(lastScale_);
    const float scale = fitScale_ > 0 ? fitScale_ : defaultScale_;
    if (byteOffset <= 0) return 0;
    TTF_Font* font = Fonts::At(Fonts::FaceFor(face_, shown_),
                               std::max(4, static_cast<int>(std::lround(shownSize_ * scale))));
    if (!font) return 0;
    scratch_.assign(shown_, 0, std::min<std::size_t>(static_cast<std::size_t>(byteOffset), shown_.size()));
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, scratch_.c_str(), &w, &h) != 0) return 0;
    return w / scale;
}

void UiText::DrawBlock(UiDrawContext& ctx, Color c, Vec2 offset) {
    const UiRect* rt = GetRect();
    if (!rt) return;
    const Rect r = rt->LocalRect();
    // Canvas units per raster pixel: at scale 2 a block 300 pixels wide covers 150 units.
    const float upp = 1.0f / (fitScale_ > 0 ? fitScale_ : ctx.canvasScale);
    const IntSize bs = block_.BlockSize();
    const float bw = bs.w * upp, bh = bs.h * upp;

    TextAlign align = align_;
    Vec2 anchor{align.h == HAlign::Left     ? r.x
                : align.h == HAlign::Center ? r.x + r.w * 0.5f
                                            : r.x + r.w,
                align.v == VAlign::Bottom   ? r.y
                : align.v == VAlign::Middle ? r.y + r.h * 0.5f
                                            : r.y + r.h};
    // A single line with a caret scrolls sideways to keep the caret in view.
    const bool scrolling = caret_ >= 0 && !wrap_ && bw - 2 * kBlockPad * upp > r.w;
    float caretX = 0;
    if (caret_ >= 0) caretX = AdvanceTo(caret_);
    if (scrolling) {
        const float visible = r.w;
        const float total = bw - 2 * kBlockPad * upp;
        // The scroll, in canvas units, persists between draws and moves only when the caret leaves
        // the view. With 100 visible of 250, a caret at 180 scrolls to 80; moving it back to 50
        // scrolls to 50.
        if (caretX - scrollPx_ > visible) scrollPx_ = caretX - visible;
        if (caretX - scrollPx_ < 0) scrollPx_ = caretX;
        scrollPx_ = math::Clamp(scrollPx_, 0, total - visible);
        align.h = HAlign::Left;
        anchor.x = r.x - scrollPx_ - kBlockPad * upp;
    } else {
        scrollPx_ = 0;
    }
    anchor += offset;
    // At rest (no turn, no scale beyond the canvas's) the block lands on whole pixels, so glyphs stay crisp.
    const Affine2D& m = ctx.toScreen;
    if (m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0 && bs.w > 0) {
        const float left = align.h == HAlign::Left     ? anchor.x
                           : align.h == HAlign::Center ? anchor.x - bw * 0.5f
                                                       : anchor.x - bw;
        const float top = align.v == VAlign::Top      ? anchor.y
                          : align.v == VAlign::Middle ? anchor.y + bh * 0.5f
                                                      : anchor.y + bh;
        const Vec2 sp = m.Apply({left, top});
        // The block's corner is rounded, not the anchor, because a centred block of odd width has
        // its edge half a pixel off. The pixel shift is divided by the scale to return to local
        // units.
        anchor.x += (std::round(sp.x) - sp.x) / m.a;
        anchor.y += (std::round(sp.y) - sp.y) / m.d;
    }
    UiDrawContext::ClipState prev{};
    if (scrolling) prev = ctx.PushClip(r);
    if (block_.Get()) ctx.device.DrawText(block_, anchor, align, c, upp);
    // The offset test keeps a displaced shadow from drawing a second caret.
    if (caret_ >= 0 && caretVisible_ && offset == Vec2{}) {
        const float left = align.h == HAlign::Left     ? anchor.x
                           : align.h == HAlign::Center ? anchor.x - bw * 0.5f
                                                       : anchor.x - bw;
        const float x = left + (bs.w > 0 ? kBlockPad * upp : 0) + caretX;
        // Based on the font size, so the caret keeps its height even when the block is empty.
        const float h = shownSize_ * 1.15f;
        const float cy = align.v == VAlign::Top      ? anchor.y - (bh > 0 ? bh : h) * 0.5f
                         : align.v == VAlign::Middle ? anchor.y
                                                     : anchor.y + (bh > 0 ? bh : h) * 0.5f;
        const float w = std::max(2.5f, shownSize_ * 0.07f);
        const Vec2 p[4] = {{x, cy - h / 2}, {x + w, cy - h / 2}, {x + w, cy + h / 2}, {x, cy + h / 2}};
        const Vec2 t[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        Color cc = caretColor_;
        cc.a *= ctx.alpha;
        ctx.device.DrawQuad(nullptr, p, t, cc);
    }
    if (scrolling) ctx.PopClip(prev);
}

void UiText::Draw(UiDrawContext& ctx) {
    lastScale_ = ctx.canvasScale;
    Refresh(ctx.canvasScale);
    const Color c = DrawColor(ctx.alpha);
    // The caret has its own colour, so fully faded text is still processed while a caret is set.
    if (c.a <= 0.002f && caret_ < 0) return;
    DrawBlock(ctx, c, {});
}

void UiText::DrawShadow(UiDrawContext& ctx) {
    if (!shadow_) return;
    lastScale_ = ctx.canvasScale;
    Refresh(ctx.canvasScale);
    Color c = shadowColor_;
    // Multiplying by the text's own alpha and tint makes the shadow fade along with it.
    c.a *= ctx.alpha * color_.a * tint_.a;
    if (c.a <= 0.002f) return;
    DrawBlock(ctx, c, shadowOffset_);
}

} // namespace td
