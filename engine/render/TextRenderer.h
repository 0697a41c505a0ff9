#pragma once
// Text placed in the world (index numbers, feedback words, banners), with size
// mark-up. The block is rasterised once and kept until the text, font, size or
// wrapping changes; colour, alpha and scale changes only change how it is drawn.
//
// Placement: without a rectangle the alignment is around the object's origin
// (centre/middle: centred on it; left: starts at it). With a rectangle (the
// ISizable size, centred on the object) lines wrap at its width and the block
// is aligned inside it; with auto-size the block is scaled to fit it, so a size
// tween zooms the text.
#include "engine/core/Tweenable.h"
#include "engine/render/Fonts.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextTexture.h"
#include <string>
#include <string_view>

namespace td {

class TextRenderer : public Renderer, public ISizable, public IColorable {
public:
    TextRenderer() = default;
    explicit TextRenderer(std::string_view text, float fontSize = 1, FontFace face = FontFace::Title)
        : text_(text), size_(fontSize), face_(face) {}
    // Room for texts of n bytes, made now: a label that changes in play keeps its storage.
    void ReserveText(std::size_t n) { text_.reserve(n); }

    // What it says now (a text from the tables is looked up again after a language change).
    const std::string& Text() const {
        Resolve();
        return text_;
    }
    // A text given as it is shown. Storage grows with room to spare, so that a counter gaining a
    // digit keeps it.
    void SetText(std::string_view t) {
        textId_.clear();
        if (t == text_) return;
        if (t.size() > text_.capacity()) text_.reserve(t.size() + 16);
        text_.assign(t.data(), t.size());
    }
    // A text from the language tables, looked up again whenever the language changes.
    void SetTextId(std::string_view id);
    const std::string& TextId() const { return textId_; }
    FontFace Font() const { return face_; }
    void SetFont(FontFace f) { face_ = f; }
    // Em size in world units.
    float FontSize() const { return size_; }
    void SetFontSize(float s) { size_ = s > 0 ? s : 0; }
    TextAlign Alignment() const { return align_; }
    void SetAlignment(TextAlign a) { align_ = a; }
    void SetAlignment(HAlign h, VAlign v = VAlign::Middle) { align_ = {h, v}; }
    float LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s) { lineSpacing_ = s; }
    bool RichText() const { return rich_; }
    void SetRichText(bool on) { rich_ = on; }
    // The widest the block may be drawn (world units; 0: any width): a longer text is drawn
    // smaller to fit, never larger. Keeps a translation inside the screen.
    float MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(float w) { maxWidth_ = w > 0 ? w : 0; }
    // True when the last drawn block had to be made smaller to keep within MaxWidth.
    bool Squeezed() const { return squeezed_; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on) { autoSize_ = on; }
    bool Wrap() const { return wrap_; }
    void SetWrap(bool on) { wrap_ = on; }
    BlendMode GetBlendMode() const { return blend_; }
    void SetBlendMode(BlendMode b) { blend_ = b; }

    // A drop shadow drawn first, offset in world units; alpha 0 switches it off.
    void SetShadow(Color c, Vec2 offset) {
        shadowColor_ = c;
        shadowOffset_ = offset;
    }
    Color ShadowColor() const { return shadowColor_; }

    Color GetColor() const override { return color_; }
    void SetColor(Color c) override { color_ = c; }
    // The text rectangle (world units); zero: none.
    Vec2 GetSize() const override { return rect_; }
    void SetSize(Vec2 s) override { rect_ = s; }

    // The block as last laid out, in the object's local space (empty before the first draw).
    Rect LocalBounds() const { return local_; }
    // How often the block was rasterised.
    int RasterCount() const { return block_.RasterCount(); }

    bool WorldBounds(Rect& out) const override;
    void Draw(RenderContext& ctx) override;

private:
    void Resolve() const;

    mutable std::string text_;
    std::string textId_;
    mutable unsigned textRevision_ = 0;
    float size_ = 1;
    FontFace face_ = FontFace::Title;
    TextAlign align_;
    float lineSpacing_ = 1;
    bool rich_ = true;
    bool autoSize_ = false;
    float maxWidth_ = 0;
    bool squeezed_ = false;
    bool wrap_ = true;
    BlendMode blend_ = BlendMode::Alpha;
    Color color_ = Color::White();
    Color shadowColor_ = Color::Clear();
    Vec2 shadowOffset_{0.06f, -0.08f};
    Vec2 rect_{};
    float rasterPpu_ = 0;
    Rect local_{};
    bool laidOut_ = false;
    TextTexture block_;
};

} // namespace td
