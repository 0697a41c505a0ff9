/*
 * Finds font files on disk, opens them through SDL_ttf and hands out shared TTF_Font pointers. A
 * face leads to a file path, searched for once and replaced by the fallback face's path when
 * nothing is found, and the path leads to an open font. All of this lives in one State without
 * locking, so callers stay on one thread. It holds one resizable font per face and a small cache
 * keyed by file and size. Changing the search paths or shutting down closes both, so no pointer
 * may be kept across those calls.
 */
#include "engine/render/Fonts.h"
#include "engine/core/Log.h"
#include <SDL_ttf.h>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace td {

namespace {

struct FaceInfo {
    const char* label;
    const char* dir; // where the Debian package installs it
    // Tried in this order, null entries skipped; a later name may be another weight, as where
    // ExtraBold ends with Bold.
    const char* files[3];
};

// clang-format off
const FaceInfo kFaces[] = {
    {"League Spartan Bold", "/usr/share/fonts/opentype/league-spartan", {"LeagueSpartan-Bold.otf", "LeagueSpartan-Bold.ttf", nullptr}},
    {"League Spartan ExtraBold", "/usr/share/fonts/opentype/league-spartan", {"LeagueSpartan-ExtraBold.otf", "LeagueSpartan-Black.otf", "LeagueSpartan-Bold.otf"}},
    {"Inter Regular", "/usr/share/fonts/opentype/inter", {"Inter-Regular.otf", "Inter-Regular.ttf", nullptr}},
    {"Inter SemiBold", "/usr/share/fonts/opentype/inter", {"Inter-SemiBold.otf", "Inter-SemiBold.ttf", "Inter-Bold.otf"}},
    {"DejaVu Sans Bold", "/usr/share/fonts/truetype/dejavu", {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf", nullptr}},
    {"Inter Bold", "/usr/share/fonts/opentype/inter", {"Inter-Bold.otf", "Inter-Bold.ttf", "Inter-SemiBold.otf"}},
    {"Inter ExtraBold", "/usr/share/fonts/opentype/inter", {"Inter-ExtraBold.otf", "Inter-ExtraBold.ttf", "Inter-Bold.otf"}},
};
// clang-format on
constexpr int kFaceCount = static_cast<int>(FontFace::Count);
// Rows are looked up by the enum's value, so they must stand in FontFace order; this checks only
// their number.
static_assert(sizeof(kFaces) / sizeof(kFaces[0]) == kFaceCount);

struct State {
    bool ttfReady = false;
    bool ttfFailed = false;
    bool knownPaths = true;
    std::vector<std::string> dirs = DefaultDirs();
    // Set once a face has been searched for, found or not. Resolved with an empty path means there
    // is no font for it.
    bool resolved[kFaceCount] = {};
    std::string path[kFaceCount];
    TTF_Font* font[kFaceCount] = {};
    int px[kFaceCount] = {}; // the size each open font was last set to
    // Fonts opened at one size each (At): the file, the size, when last used. Room for the sizes
    // a run shows together (the score, the streak and its smaller "x", the drift words, the
    // hints, the HUD), so that a word popping up again finds its font and glyphs still open.
    struct Sized {
        std::string path;
        int px = 0;
        TTF_Font* font = nullptr;
        // The value of clock at the last use; the smallest one gives way first.
        unsigned long long used = 0;
    };
    static constexpr int kSizedFonts = 12;
    Sized sized[kSizedFonts];
    unsigned long long clock = 0;
    bool reportedNone = false;

    static std::vector<std::string> DefaultDirs() {
        std::vector<std::string> d = {"/usr/share/fonts", "/usr/local/share/fonts"};
        // Goes ahead of the system folders, though with knownPaths on Search still looks in a
        // face's own install folder before it.
        if (const char* env = std::getenv("TD_FONT_DIR")) d.insert(d.begin(), env);
        if (const char* home = std::getenv("HOME")) d.push_back(std::string(home) + "/.local/share/fonts");
        return d;
    }
};

State& S() {
    // Built on first use, which is also when the environment variables are read.
    static State s;
    return s;
}

std::string Search(const FaceInfo& f, const State& s) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The name counts more than the place: each name is looked for in all folders before the next
    // is tried, so LeagueSpartan-Bold.otf under the home folder wins over LeagueSpartan-Bold.ttf
    // in the install folder.
    for (const char* file : f.files) {
        if (!file) continue;
        if (s.knownPaths) {
            fs::path p = fs::path(f.dir) / file;
            if (fs::is_regular_file(p, ec)) return p.string();
        }
        for (const std::string& dir : s.dirs) {
            if (!fs::is_directory(dir, ec)) continue;
            fs::path direct = fs::path(dir) / file;
            if (fs::is_regular_file(direct, ec)) return direct.string();
            // The tree is walked only when the file is not directly in the folder. With an
            // error_code an unreadable folder does not throw; the walk ends and the search goes on
            // with the next folder.
            for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec),
                 end;
                 !ec && it != end; it.increment(ec))
                if (it->path().filename() == file && it->is_regular_file(ec)) return it->path().string();
        }
    }
    return {};
}

// Forgets paths and misses too, so the next request searches again. Cached fonts were each opened
// on their own and need no check for sharing.
void CloseAll(State& s) {
    for (State::Sized& z : s.sized) {
        if (z.font) TTF_CloseFont(z.font);
        z = {};
    }
    // Faces that fell back to one file share its font: close it once.
    for (int i = 0; i < kFaceCount; ++i)
        for (int j = i + 1; j < kFaceCount; ++j)
            if (s.font[j] == s.font[i]) s.font[j] = nullptr;
    for (int i = 0; i < kFaceCount; ++i) {
        if (s.font[i]) TTF_CloseFont(s.font[i]);
        s.font[i] = nullptr;
        s.px[i] = 0;
        s.resolved[i] = false;
        s.path[i].clear();
    }
    s.reportedNone = false;
}

// A failed start is remembered, so the error is logged once and later calls give up at once.
bool EnsureTtf(State& s) {
    if (s.ttfReady) return true;
    if (s.ttfFailed) return false;
    if (TTF_Init() != 0) {
        s.ttfFailed = true;
        Log::Error(std::string("render: SDL_ttf failed to start, text will not be drawn: ") + TTF_GetError());
        return false;
    }
    s.ttfReady = true;
    return true;
}

void Resolve(State& s, int i) {
    if (s.resolved[i]) return;
    // Set before the search so that a miss is remembered too and the folders are not walked again
    // for each text.
    s.resolved[i] = true;
    const int fb = static_cast<int>(FontFace::Fallback);
    std::string p = Search(kFaces[i], s);
    if (p.empty() && i != fb) {
        // Goes one level deep at most, since the fallback face itself does not take this branch.
        // If it finds nothing either, it logs the error and the empty path is copied.
        Resolve(s, fb);
        if (!s.path[fb].empty())
            Log::Warning(std::string("render: font \"") + kFaces[i].label + "\" not found, using " +
                         kFaces[fb].label);
        s.path[i] = s.path[fb];
        return;
    }
    if (p.empty()) {
        if (!s.reportedNone) {
            std::string where = s.knownPaths ? " the install folders" : "";
            for (const auto& d : s.dirs)
                where += " " + d;
            Log::Error(
                "render: no usable font found: neither League Spartan, Inter nor DejaVu Sans in" + where +
                ". Install fonts-league-spartan, fonts-inter or fonts-dejavu-core; until then text is not "
                "drawn.");
            s.reportedNone = true;
        }
        return;
    }
    s.path[i] = p;
}

} // namespace

TTF_Font* Fonts::Get(FontFace face) {
    State& s = S();
    int i = static_cast<int>(face);
    if (i < 0 || i >= kFaceCount) return nullptr;
    if (s.font[i]) return s.font[i];
    if (s.resolved[i] && s.path[i].empty()) return nullptr;
    Resolve(s, i);
    // The path is checked first, so SDL_ttf is not started when there is no file to open.
    if (s.path[i].empty() || !EnsureTtf(s)) return nullptr;
    // Faces that fell back to the same file share one open font.
    for (int j = 0; j < kFaceCount; ++j)
        if (j != i && s.font[j] && s.path[j] == s.path[i]) return s.font[i] = s.font[j];
    s.font[i] = TTF_OpenFont(s.path[i].c_str(), 48);
    // Has to match the size the font really has, because SetSize skips its work when the two
    // agree.
    s.px[i] = 48;
    if (!s.font[i]) {
        Log::Error("render: cannot open font \"" + s.path[i] + "\": " + TTF_GetError());
        // With the path empty and resolved still set, later calls return null without trying or
        // logging again.
        s.path[i].clear();
    } else {
        TTF_SetFontHinting(s.font[i], TTF_HINTING_LIGHT);
    }
    return s.font[i];
}

namespace {
// The next code point of UTF-8 text (a broken byte reads as itself).
std::uint32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    // The lead byte tells how many continuation bytes follow, and each of those adds six bits: D0
    // 96 gives 0x10, then 0x10 << 6 | 0x16 = 0x416.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    std::uint32_t cp = extra == 3 ? b & 0x07u : extra == 2 ? b & 0x0Fu : extra == 1 ? b & 0x1Fu : b;
    // Stops at the end of the text or at a byte that is no continuation, which is left for the
    // next call. i still moves by at least one, so loops over a text end.
    while (extra-- > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
    return cp;
}

bool Covers(TTF_Font* font, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::uint32_t cp = NextCodePoint(text, i);
        if (cp < 0x80 || cp == 0x2026) continue; // ASCII, and the ellipsis every face has
        if (!TTF_GlyphIsProvided32(font, cp)) return false;
    }
    return true;
}
} // namespace

// A substitute is taken only if it has every glyph that Covers asks for; when none does, the
// requested face stays. Cover and fallback fonts are opened here the first time a text needs them.
FontFace Fonts::FaceFor(FontFace face, std::string_view utf8) {
    TTF_Font* font = Get(face);
    if (!font || Covers(font, utf8)) return face;
    FontFace cover = FontFace::Fallback;
    if (face == FontFace::Title) cover = FontFace::TitleCover;
    if (face == FontFace::Heavy) cover = FontFace::HeavyCover;
    if (TTF_Font* c = Get(cover); c && Covers(c, utf8)) return cover;
    if (TTF_Font* f = Get(FontFace::Fallback); f && Covers(f, utf8)) return FontFace::Fallback;
    return face;
}

TTF_Font* Fonts::GetFor(FontFace face, std::string_view utf8) {
    return Get(FaceFor(face, utf8));
}

std::uint32_t Fonts::MissingGlyph(FontFace face, std::string_view utf8) {
    TTF_Font* font = GetFor(face, utf8);
    if (!font) return 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::uint32_t cp = NextCodePoint(utf8, i);
        // Control codes such as a line break are skipped, so 0 cannot be a real code point. Unlike
        // Covers, this asks for printable ASCII as well.
        if (cp >= 0x20 && cp != 0x2026 && !TTF_GlyphIsProvided32(font, cp)) return cp;
    }
    return 0;
}

void Fonts::SetSize(TTF_Font* font, int px) {
    if (!font) return;
    State& s = S();
    // Setting a size empties the font's glyph cache even when the size stays, so a text drawn
    // at the size already set keeps its glyphs.
    bool known = false;
    // A face that joined a shared font in Get may still have 0 here, so one mismatch settles
    // nothing: the loop goes on to the face that holds the real size.
    for (int i = 0; i < kFaceCount; ++i)
        if (s.font[i] == font) {
            if (s.px[i] == px) return;
            known = true;
        }
    TTF_SetFontSize(font, px);
    // All faces on this font get the new size; an old value left behind would make a later call
    // return early at the wrong size.
    if (known)
        for (int i = 0; i < kFaceCount; ++i)
            if (s.font[i] == font) s.px[i] = px;
}

TTF_Font* Fonts::At(FontFace face, int px) {
    TTF_Font* base = Get(face);
    if (!base) return nullptr;
    State& s = S();
    const std::string& path = s.path[static_cast<int>(face)];
    State::Sized* slot = &s.sized[0];
    for (State::Sized& z : s.sized) {
        // Keyed by file, not face: two faces that fell back to one file share a slot at the same
        // size.
        if (z.font && z.px == px && z.path == path) {
            z.used = ++s.clock;
            return z.font;
        }
        // Picks where a new font would go: an empty slot if there is one, else the least recently
        // used. With all twelve taken and used running from 5 to 16, the slot at 5 gives way.
        if (!z.font || (slot->font && z.used < slot->used)) slot = &z;
    }
    // Opened before the old font is closed, so a failure here costs no cached font.
    TTF_Font* f = TTF_OpenFont(path.c_str(), px);
    if (!f) {
        // Out of handles or memory: the shared font at that size still draws.
        SetSize(base, px);
        return base;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    if (slot->font) TTF_CloseFont(slot->font);
    slot->path = path;
    slot->px = px;
    slot->font = f;
    slot->used = ++s.clock;
    return f;
}

const std::string& Fonts::PathOf(FontFace face) {
    State& s = S();
    int i = static_cast<int>(face);
    static const std::string empty;
    if (i < 0 || i >= kFaceCount) return empty;
    // Finds the file without opening it or starting SDL_ttf; a path that Get later fails to open
    // becomes empty.
    Resolve(s, i);
    return s.path[i];
}

void Fonts::SetSearchPaths(std::vector<std::string> dirs, bool knownPaths) {
    State& s = S();
    // Pointers handed out earlier are invalid after this.
    CloseAll(s);
    s.dirs = std::move(dirs);
    s.knownPaths = knownPaths;
}

void Fonts::ResetSearchPaths() {
    SetSearchPaths(State::DefaultDirs(), true);
}

void Fonts::Shutdown() {
    State& s = S();
    // Fonts must be closed before TTF_Quit. Passing the current settings does that and keeps them;
    // dirs is taken by value, so s.dirs is copied before anything changes. A later Get starts
    // SDL_ttf again.
    SetSearchPaths(s.dirs, s.knownPaths);
    if (s.ttfReady) TTF_Quit();
    s.ttfReady = false;
}

} // namespace td
