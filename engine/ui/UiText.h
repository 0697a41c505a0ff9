#pragma once
// A UI text: League Spartan or Inter at a size in canvas units, aligned inside
// its rectangle, wrapped at its width, with size mark-up ("x<size=80%>2").
// Text that does not fit never breaks the layout: it shrinks (down to a
// minimum size) or is cut with an ellipsis, as chosen; shrinking falls back to
// the ellipsis at the minimum size. The block is rasterised at the screen's
// pixel size and kept until the text, style, rectangle or screen scale changes;
// colour and alpha changes only change how it is drawn.
#include "engine/render/Fonts.h"
#include "engine/render/TextTexture.h"
#include "engine/ui/UiGraphic.h"
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace td {

enum class TextOverflow : std::uint8_t {
    Overflow, // drawn beyond the rectangle
    Ellipsis, // cut to fit, ending in "…"
    Shrink,   // smaller until it fits, then cut
};

class UiText : public UiGraphic {
public:
    UiText();
    explicit UiText(std::string_view text, float fontSize = 40, FontFace face = FontFace::Body);

    // What it says now (a text from the tables is looked up again after a language change).
    const std::string& Text() const {
        Resolve();
        return text_;
    }
    // A text given as it is shown (it stays when the language changes).
    void SetText(std::string_view t);
    // A text from the language tables: the current language's text of the id, looked up
    // again whenever the language changes.
    void SetTextId(std::string_view id);
    const std::string& TextId() const { return textId_; }
    FontFace Font() const { return face_; }
    void SetFont(FontFace f) { face_ = f; }
    float FontSize() const { return size_; }
    void SetFontSize(float s) { size_ = s > 1 ? s : 1; }
    // Smallest size Shrink may use; 0: half the font size.
    void SetMinFontSize(float s) { minSize_ = s; }
    TextAlign Alignment() const { return align_; }
    void SetAlignment(TextAlign a) { align_ = a; }
    void SetAlignment(HAlign h, VAlign v = VAlign::Middle) { align_ = {h, v}; }
    bool Wrap() const { return wrap_; }
    void SetWrap(bool on) { wrap_ = on; }
    TextOverflow Overflow() const { return overflow_; }
    void SetOverflow(TextOverflow o) { overflow_ = o; }
    void SetLineSpacing(float s) { lineSpacing_ = s; }
    bool RichText() const { return rich_; }
    void SetRichText(bool on) { rich_ = on; }

    // After fitting, at the last canvas scale: what is drawn and at which size.
    const std::string& ShownText();
    float ShownFontSize();
    bool IsTruncated();
    // It did not fit: cut with an ellipsis, or shrunk to its minimum size and still larger than
    // its rectangle (a text left to overflow counts when it is wider than the rectangle).
    bool DoesNotFit();
    // Fits the text at a canvas scale without drawing it (layout checks of headless runs).
    void FitAt(float scale) { Refresh(scale); }
    // The fitted block's size in canvas units.
    Vec2 BlockSize();
    // Size of the whole text at its font size when laid out in maxWidth (0: no wrap), in canvas units.
    Vec2 PreferredSize(float maxWidth = 0);
    int RasterCount() const { return block_.RasterCount(); }

    // A caret before the byte offset (single-line texts: the text scrolls to keep it in view).
    void SetCaret(int byteOffset, bool visible, Color color);
    void HideCaret() { caret_ = -1; }
    // Canvas units from the text's start to a byte offset, at the shown size.
    float AdvanceTo(int byteOffset);

    void Draw(UiDrawContext& ctx) override;
    void DrawShadow(UiDrawContext& ctx) override;

    // Screen scale used when nothing has been drawn yet (tests, layout before the first frame).
    static void SetDefaultScale(float s) { defaultScale_ = s; }

private:
    void Refresh(float scale);
    bool Fits(Vec2 availPx);
    TextStyle StyleFor(float px, float wrapPx) const;
    void DrawBlock(UiDrawContext& ctx, Color c, Vec2 offset);

    void Resolve() const;

    mutable std::string text_;
    std::string textId_;
    mutable unsigned textRevision_ = 0;
    std::string shown_;
    FontFace face_ = FontFace::Body;
    float size_ = 40;
    float minSize_ = 0;
    TextAlign align_{HAlign::Center, VAlign::Middle};
    bool wrap_ = true;
    TextOverflow overflow_ = TextOverflow::Shrink;
    float lineSpacing_ = 1;
    bool rich_ = true;

    TextTexture block_;
    float shownSize_ = 0;
    bool truncated_ = false;
    // What the block was fitted for.
    std::string fitText_;
    FontFace fitFace_ = FontFace::Count;
    float fitSize_ = -1, fitMin_ = -1, fitScale_ = -1, fitLine_ = -1, fitW_ = -1, fitH_ = -1;
    TextAlign fitAlign_{};
    bool fitWrap_ = false, fitRich_ = false;
    TextOverflow fitOverflow_ = TextOverflow::Overflow;
    float lastScale_ = 0;

    int caret_ = -1;
    bool caretVisible_ = false;
    Color caretColor_ = Color::White();
    float scrollPx_ = 0;
    std::string scratch_;
    std::vector<std::uint32_t> cuts_;

    static inline float defaultScale_ = 0.5f;
};

} // namespace td
