/*
 * Turns marked-up text into runs of bytes that share one scale, in a single pass. Parse walks the
 * text, asks ReadTag at each '<', ends the current run before a tag and keeps the outer scales on
 * a small stack. StripTo reuses Parse and copies the bytes of its runs. What ReadTag rejects stays
 * in the text as ordinary characters.
 */
#include "engine/render/TextMarkup.h"
#include <cstdlib>
#include <cstring>

namespace td {

namespace {

// Parses a number at the start of s; false when there is none.
bool ParseNumber(std::string_view s, float& value, std::size_t& used) {
    // A string_view need not end in a zero, so the number is copied to where strtof can read it.
    // The copy stops at the first other character, and used tells the caller where the unit
    // begins.
    char buf[32];
    std::size_t n = 0;
    while (n < s.size() && n < sizeof(buf) - 1 &&
           ((s[n] >= '0' && s[n] <= '9') || s[n] == '.' || (n == 0 && (s[n] == '+' || s[n] == '-'))))
        buf[n] = s[n], ++n;
    buf[n] = 0;
    if (n == 0 || (n == 1 && (buf[0] == '+' || buf[0] == '-' || buf[0] == '.'))) return false;
    char* end = nullptr;
    value = std::strtof(buf, &end);
    used = static_cast<std::size_t>(end - buf);
    return used > 0;
}

enum class Tag { None, Open, Close };

// Recognises a size tag at text[i] (which is '<'); gives its length and the new scale.
Tag ReadTag(std::string_view text, std::size_t i, float baseSize, std::size_t& len, float& scale) {
    std::string_view rest = text.substr(i);
    if (rest.substr(0, 7) == "</size>") {
        len = 7;
        return Tag::Close;
    }
    if (rest.substr(0, 6) != "<size=") return Tag::None;
    std::size_t close = rest.find('>');
    if (close == std::string_view::npos) return Tag::None;
    std::string_view arg = rest.substr(6, close - 6);
    if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') arg = arg.substr(1, arg.size() - 2);
    float v = 0;
    std::size_t used = 0;
    if (!ParseNumber(arg, v, used)) return Tag::None;
    std::string_view unit = arg.substr(used);
    // The sign matters just for plain and px sizes: at a base of 40, "+10" gives 50 / 40 = 1.25
    // and "20" gives 0.5, but "+50%" is simply 0.5.
    const bool relative = arg[0] == '+' || arg[0] == '-';
    const float base = baseSize > 0 ? baseSize : 1;
    if (unit == "%")
        scale = v / 100.0f;
    else if (unit == "em")
        scale = v;
    else if (unit.empty() || unit == "px")
        scale = relative ? (base + v) / base : v / base;
    else
        return Tag::None;
    if (scale < 0) scale = 0;
    len = close + 1;
    return Tag::Open;
}

} // namespace

int TextMarkup::Parse(std::string_view text, float baseSize, TextRun* out, int maxRuns) {
    // Also keeps out[n - 1] valid below: once n equals maxRuns there is at least one run to
    // extend.
    if (maxRuns <= 0) return 0;
    float stack[8];
    int depth = 0;
    float scale = 1;
    int n = 0;
    std::uint32_t runStart = 0;
    auto flush = [&](std::size_t end) {
        if (end <= runStart) return;
        if (n > 0 && out[n - 1].scale == scale && out[n - 1].begin + out[n - 1].length == runStart) {
            out[n - 1].length = static_cast<std::uint32_t>(end) - out[n - 1].begin;
            return;
        }
        if (n == maxRuns) {
            // Out of runs: the rest joins the last one.
            out[n - 1].length = static_cast<std::uint32_t>(end) - out[n - 1].begin;
            return;
        }
        out[n++] = {runStart, static_cast<std::uint32_t>(end) - runStart, scale};
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            std::size_t len = 0;
            float next = scale;
            Tag t = ReadTag(text, i, baseSize, len, next);
            if (t != Tag::None) {
                // The text before the tag still has the old scale, so it must be flushed before
                // scale changes.
                flush(i);
                if (t == Tag::Open) {
                    if (depth < 8) stack[depth++] = scale;
                    scale = next;
                } else {
                    // A close with nothing open returns to the text's full size.
                    scale = depth > 0 ? stack[--depth] : 1.0f;
                }
                i += len;
                runStart = static_cast<std::uint32_t>(i);
                continue;
            }
        }
        ++i;
    }
    flush(text.size());
    return n;
}

int TextMarkup::StripTo(std::string_view text, char* out, int capacity) {
    TextRun runs[kMaxRuns];
    // The scales are dropped here, so any positive base size would do.
    int n = Parse(text, 1, runs, kMaxRuns);
    int w = 0;
    for (int r = 0; r < n; ++r)
        for (std::uint32_t k = 0; k < runs[r].length && w < capacity - 1; ++k)
            out[w++] = text[runs[r].begin + k];
    if (capacity > 0) out[w] = 0;
    return w;
}

} // namespace td
