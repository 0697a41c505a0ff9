/*
 * Turns a string and a style into an image of white glyphs in two lazy steps. Set records the
 * input and raises dirty_ and unpainted_; Layout measures words, breaks lines and fixes the
 * block's size; Paint rasterises the segments Layout left behind. BlockSize and FirstBaseline run
 * Layout alone, while Get runs whichever steps are due, in that order. Paint relies on segments_,
 * lines_ and size_ matching text_, so text_ and style_ may change only through Set.
 */
#include "engine/render/TextTexture.h"
#include "engine/render/TextMarkup.h"
#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>

namespace td {

namespace {
constexpr int kPad = 2; // transparent border so filtering never cuts a glyph
constexpr int kMinPx = 4;
constexpr int kMaxPx = 400;
} // namespace

void TextTexture::Set(std::string_view text, const TextStyle& style) {
    if (!dirty_ && text == text_ && style == style_) return;
    if (text != text_) {
        // Room to spare, so that a counter gaining a digit keeps its storage.
        if (text.size() > text_.capacity()) text_.reserve(text.size() + 16);
        text_.assign(text.data(), text.size());
    }
    style_ = style;
    dirty_ = unpainted_ = true;
}

// The same Texture object is refilled from one text to the next, so a pointer the caller kept
// shows the new text too. Only a layout with nothing to draw drops it.
const TexturePtr& TextTexture::Get() {
    if (dirty_) Layout();
    if (unpainted_) Paint();
    return tex_;
}

IntSize TextTexture::BlockSize() {
    if (dirty_) Layout();
    return size_;
}

float TextTexture::FirstBaseline() {
    if (dirty_) Layout();
    return baseline_;
}

// TTF_SizeUTF8 wants a terminated string, so the range is copied into scratch_, which Paint also
// uses. Layout must have chosen drawFace_ first. A failed measurement counts as width 0.
int TextTexture::Measure(TTF_Font* font, int px, std::uint32_t begin, std::uint32_t length) {
    scratch_.assign(text_, begin, length);
    TTF_Font* sized = Fonts::At(drawFace_, px);
    if (!sized) sized = font;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(sized, scratch_.c_str(), &w, &h) != 0) return 0;
    return w;
}

void TextTexture::Layout() {
    dirty_ = false;
    unpainted_ = true;
    size_ = {};
    baseline_ = 0;
    drawFace_ = Fonts::FaceFor(style_.face, text_);
    TTF_Font* font = text_.empty() ? nullptr : Fonts::Get(drawFace_);
    if (!font) {
        tex_.reset();
        unpainted_ = false;
        return;
    }
    const float base = std::max(1.0f, style_.pixelSize);
    TextRun runs[TextMarkup::kMaxRuns];
    int nRuns = 0;
    if (style_.richText) {
        nRuns = TextMarkup::Parse(text_, base, runs, TextMarkup::kMaxRuns);
    } else {
        runs[0] = {0, static_cast<std::uint32_t>(text_.size()), 1};
        nRuns = 1;
    }
    // The limits apply after scaling: base 32 at scale 1.5 gives 48 pixels, while scale 0.05
    // rounds to 2 and is raised to 4.
    auto pxOf = [&](float scale) {
        return std::clamp(static_cast<int>(std::lround(base * scale)), kMinPx, kMaxPx);
    };

    // Words, spaces and line breaks, each measured at its run's size. The lists keep their
    // storage from one text to the next; a first layout makes room for a few lines' worth.
    if (pieces_.capacity() == 0) {
        pieces_.reserve(16);
        segments_.reserve(16);
        lines_.reserve(4);
    }
    pieces_.clear();
    for (int r = 0; r < nRuns; ++r) {
        const int px = pxOf(runs[r].scale);
        std::uint32_t i = runs[r].begin, end = runs[r].begin + runs[r].length;
        while (i < end) {
            char c = text_[i];
            std::uint32_t j = i + 1;
            // A piece stays inside one run and so has one size. Splitting at ' ' and '\n' cannot
            // cut a UTF-8 character, as neither byte occurs inside a multi-byte sequence.
            Piece p{i, 1, px, 0, c == ' ', c == '\n'};
            if (!p.space && !p.newline) {
                while (j < end && text_[j] != ' ' && text_[j] != '\n')
                    ++j;
                p.length = j - i;
            }
            if (!p.newline) p.width = Measure(font, px, p.begin, p.length);
            pieces_.push_back(p);
            i = j;
        }
    }

    // Greedy line breaking; spaces at a wrap are dropped.
    segments_.clear();
    lines_.clear();
    lines_.emplace_back();
    const int wrap = style_.wrapWidth > 0 ? static_cast<int>(style_.wrapWidth) : 0;
    int pendingSpace = 0;
    std::size_t pendingFrom = 0;
    for (std::size_t k = 0; k < pieces_.size(); ++k) {
        const Piece& p = pieces_[k];
        Line& line = lines_.back();
        if (p.newline) {
            lines_.emplace_back();
            pendingSpace = 0;
            continue;
        }
        if (p.space) {
            if (pendingSpace == 0) pendingFrom = k;
            pendingSpace += p.width;
            continue;
        }
        // With wrap 100, a line of 60, a space of 10 and a word of 40 make 110, so the word starts
        // a new line. The test for line.width > 0 lets an overlong word overflow an empty line
        // instead of leaving a blank one above it.
        if (wrap > 0 && line.width > 0 && line.width + pendingSpace + p.width > wrap) {
            lines_.emplace_back();
            pendingSpace = 0;
        }
        // Fetched again because emplace_back may have moved the lines and left the earlier
        // reference dangling.
        Line& cur = lines_.back();
        const int lineIndex = static_cast<int>(lines_.size()) - 1;
        // Spaces before the first word of a line still count when they open the text or follow a '\n'.
        if (pendingSpace > 0) {
            for (std::size_t s = pendingFrom; s < k; ++s)
                segments_.push_back({pieces_[s].begin, pieces_[s].length, pieces_[s].px, lineIndex, cur.width,
                                     pieces_[s].width}),
                    cur.width += pieces_[s].width;
            pendingSpace = 0;
        }
        segments_.push_back({p.begin, p.length, p.px, lineIndex, cur.width, p.width});
        cur.width += p.width;
    }

    // Merge neighbours of one size on one line so kerning inside a run is kept.
    std::size_t w = 0;
    // Compacts in place, with w never ahead of r. "ab cd" at one size arrives as ranges (0,2),
    // (2,1) and (3,2) and leaves as (0,5); a gap in the text between two ranges keeps them apart.
    for (std::size_t r = 0; r < segments_.size(); ++r) {
        if (w > 0) {
            Segment& prev = segments_[w - 1];
            const Segment& s = segments_[r];
            if (prev.line == s.line && prev.px == s.px && prev.begin + prev.length == s.begin) {
                prev.length += s.length;
                prev.width = -1;
                continue;
            }
        }
        segments_[w++] = segments_[r];
    }
    segments_.resize(w);
    // Merging can change widths through kerning, so positions and line widths are summed afresh
    // and may differ from the sums used for wrapping.
    for (auto& l : lines_)
        l.width = 0;
    for (auto& s : segments_) {
        Line& l = lines_[static_cast<std::size_t>(s.line)];
        s.x = l.width;
        // A word on its own keeps its width; merged words are measured together, kerning included.
        l.width += s.width >= 0 ? s.width : Measure(font, s.px, s.begin, s.length);
    }

    // Vertical metrics per line, from the sizes used on it.
    const int basePx = pxOf(1);
    for (auto& l : lines_) {
        l.ascent = l.descent = l.skip = 0;
    }
    for (const auto& s : segments_) {
        Line& l = lines_[static_cast<std::size_t>(s.line)];
        TTF_Font* f = Fonts::At(drawFace_, s.px);
        l.ascent = std::max(l.ascent, TTF_FontAscent(f));
        l.descent = std::max(l.descent, -TTF_FontDescent(f));
        l.skip = std::max(l.skip, TTF_FontLineSkip(f));
    }
    font = Fonts::At(drawFace_, basePx);
    // A line without segments, such as the middle one of "a\n\nb", takes the base size's metrics
    // and so keeps its height.
    for (auto& l : lines_)
        if (l.skip == 0) {
            l.ascent = TTF_FontAscent(font);
            l.descent = -TTF_FontDescent(font);
            l.skip = TTF_FontLineSkip(font);
        }
    int y = kPad;
    int maxW = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line& l = lines_[i];
        // y holds the previous baseline and becomes this line's top. At spacing 1, a baseline of
        // 32 with skip 40 and ascent 30 gives a top of 42; an ascent of 60 then puts this baseline
        // at 102.
        if (i > 0)
            y +=
                static_cast<int>(std::lround(lines_[i - 1].skip * style_.lineSpacing)) - lines_[i - 1].ascent;
        l.baseline = y + l.ascent;
        y = l.baseline;
        maxW = std::max(maxW, l.width);
    }
    const int width = maxW + 2 * kPad;
    const int height = lines_.back().baseline + lines_.back().descent + kPad;
    size_ = {width, height};
    baseline_ = static_cast<float>(lines_.front().baseline);
    // Text of only spaces or newlines has a height but nothing to paint: BlockSize still reports
    // it, while Get returns null.
    if (maxW <= 0) {
        tex_.reset();
        unpainted_ = false;
    }
}

void TextTexture::Paint() {
    // Cleared first, so a block that cannot be painted is not tried again on every Get.
    unpainted_ = false;
    TTF_Font* font = text_.empty() ? nullptr : Fonts::Get(drawFace_);
    if (!font || size_.w <= 2 * kPad) return;
    ++rasterCount_;
    const int width = size_.w, height = size_.h;
    int maxW = 0;
    for (const Line& l : lines_)
        maxW = std::max(maxW, l.width);

    // The texture's own pixel storage is refilled, so a changing number allocates nothing.
    Image img = tex_ ? tex_->TakePixels() : Image{};
    // Half as much again as the first block needs: a counter gaining digits keeps its storage.
    const std::size_t need = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (img.Capacity() < need) img.Reserve(need + need / 2);
    // Empty pixels are white with zero alpha, so bilinear filtering at a glyph's edge does not mix
    // in a dark colour.
    img.Resize(width, height, 0x00ffffffu);
    for (const auto& s : segments_) {
        const Line& l = lines_[static_cast<std::size_t>(s.line)];
        int x0 = kPad + s.x;
        if (style_.align == HAlign::Center) x0 += (maxW - l.width) / 2;
        if (style_.align == HAlign::Right) x0 += maxW - l.width;
        scratch_.assign(text_, s.begin, s.length);
        TTF_Font* f = Fonts::At(drawFace_, s.px);
        SDL_Surface* surf = TTF_RenderUTF8_Blended(f, scratch_.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surf) continue;
        // The loop below reads alpha from the top byte of 32-bit pixels, which holds for ARGB8888.
        if (surf->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* conv = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(surf);
            surf = conv;
            if (!surf) continue;
        }
        // The rendered surface starts one font ascent above the baseline, so runs of different
        // sizes line up on it.
        const int y0 = l.baseline - TTF_FontAscent(f);
        SDL_LockSurface(surf);
        for (int yy = 0; yy < surf->h; ++yy) {
            const int dy = y0 + yy;
            if (dy < 0 || dy >= height) continue;
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surf->pixels) +
                                                       static_cast<std::ptrdiff_t>(yy) * surf->pitch);
            for (int xx = 0; xx < surf->w; ++xx) {
                const int dx = x0 + xx;
                if (dx < 0 || dx >= width) continue;
                const std::uint32_t sa = row[xx] >> 24;
                if (sa == 0) continue;
                const std::uint32_t da = img.At(dx, dy) >> 24;
                // Coverage accumulates, so a segment overlapping its neighbour does not erase it:
                // 128 over 128 gives 128 + 128 * 127 / 255 = 191.
                const std::uint32_t a = sa + da * (255 - sa) / 255;
                img.Set(dx, dy, (a << 24) | 0x00ffffffu);
            }
        }
        SDL_UnlockSurface(surf);
        SDL_FreeSurface(surf);
    }
    if (tex_)
        tex_->SetPixels(std::move(img));
    else
        tex_ = Texture::FromImage(std::move(img), "text");
}

} // namespace td
