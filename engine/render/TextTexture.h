#pragma once
// A block of text rasterised once into a texture and kept until its text or
// style changes. Glyphs are white on transparent; colour and alpha are applied
// when the texture is drawn, so colour fades never re-rasterise.
//
// Used by the world text renderer, the device's immediate DrawText and the UI
// toolkit's texts.
#include "engine/render/Fonts.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"
#include <string>
#include <string_view>
#include <vector>

namespace td {

struct TextStyle {
    FontFace face = FontFace::Title;
    float pixelSize = 32;          // em size of the raster in pixels
    HAlign align = HAlign::Center; // lines inside the block
    float wrapWidth = 0;           // pixels; 0: lines break only at '\n'
    float lineSpacing = 1;         // times the font's line height
    bool richText = true;          // size mark-up on
    bool operator==(const TextStyle&) const = default;
};

class TextTexture {
public:
    // Changes what is drawn; an unchanged text and style cost one comparison.
    void Set(std::string_view text, const TextStyle& style);
    const std::string& Text() const { return text_; }
    const TextStyle& Style() const { return style_; }

    // The block's texture, rasterising first when something changed; null for
    // an empty text or when no font is available.
    const TexturePtr& Get();
    // The block's size in pixels: laid out (measured) when needed, drawn only when Get asks.
    IntSize BlockSize();
    // Pixels from the block's top to the first line's baseline.
    float FirstBaseline();
    // How often the block was rasterised (the cache's effect is visible in tests).
    int RasterCount() const { return rasterCount_; }

private:
    struct Piece {
        std::uint32_t begin, length;
        int px;
        int width;
        bool space, newline;
    };
    struct Segment {
        std::uint32_t begin, length;
        int px;
        int line;
        int x;     // from the line's start
        int width; // measured as one piece; -1 once pieces are merged into it
    };
    struct Line {
        int width = 0, ascent = 0, descent = 0, skip = 0;
        int baseline = 0;
    };
    void Layout();
    void Paint();
    int Measure(TTF_Font* font, int px, std::uint32_t begin, std::uint32_t length);

    std::string text_;
    TextStyle style_;
    TexturePtr tex_;
    IntSize size_;
    float baseline_ = 0;
    bool dirty_ = true;                   // the layout is out of date
    bool unpainted_ = true;               // the pixels are
    FontFace drawFace_ = FontFace::Title; // the face the layout chose for the text's letters
    int rasterCount_ = 0;
    std::string scratch_;
    std::vector<Piece> pieces_;
    std::vector<Segment> segments_;
    std::vector<Line> lines_;
};

} // namespace td
