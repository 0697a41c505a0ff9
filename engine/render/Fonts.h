#pragma once
// The game's type faces, found on the system at run time. League Spartan for
// numbers, words and titles; Inter for running text; DejaVu when either is
// missing. Without any font a clear error is logged once and text is simply not
// drawn.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace td {

enum class FontFace : std::uint8_t {
    Title,    // League Spartan Bold: numbers, words, buttons, titles
    Heavy,    // League Spartan ExtraBold: the big feedback words and banners
    Body,     // Inter Regular: running text
    BodyBold, // Inter SemiBold: emphasis in running text, small labels
    Fallback, // DejaVu Sans Bold
    // League Spartan draws Latin only: texts in other scripts (Cyrillic) are set in these.
    TitleCover, // Inter Bold
    HeavyCover, // Inter ExtraBold
    Count
};

class Fonts {
public:
    // The open font of a face, falling back to DejaVu; null when no font is found.
    // Its size is whatever the last caller set with SetSize.
    static TTF_Font* Get(FontFace face);
    // The open font for a text in a face: the face's own, or its cover face when the face lacks
    // a glyph of the text (and the cover has them all); null when no font is found.
    static TTF_Font* GetFor(FontFace face, std::string_view utf8);
    // The face GetFor's font is of: the face itself, its cover face, or the fallback.
    static FontFace FaceFor(FontFace face, std::string_view utf8);
    // The first code point of a text that the font GetFor picks cannot draw; 0 when it draws
    // them all (and when no font is found at all, which is reported elsewhere).
    static std::uint32_t MissingGlyph(FontFace face, std::string_view utf8);
    // Sets the pixel size of a font from Get; cheap when the size is already set.
    static void SetSize(TTF_Font* font, int px);
    // The face opened at `px` pixels, kept open with a few other sizes: texts of different sizes
    // each keep their glyphs, where setting one font's size empties its glyph cache every time.
    // Use it before the next call (a rarely used size is closed to make room).
    static TTF_Font* At(FontFace face, int px);
    // The file behind a face (after fallback); empty when none.
    static const std::string& PathOf(FontFace face);

    // Replaces the folders searched (recursively) after the known install paths
    // and closes open fonts; with knownPaths false only `dirs` are searched.
    static void SetSearchPaths(std::vector<std::string> dirs, bool knownPaths = true);
    // Back to the system's fonts.
    static void ResetSearchPaths();
    // Closes every font (and SDL_ttf).
    static void Shutdown();
};

} // namespace td
