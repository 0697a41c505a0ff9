/*
 * Filters log messages for the console on stderr and raises each one, whatever the filter says, on
 * a shared event. Write checks the switch and the minimum level, passes the text through
 * Printable, prints it with a tag, then invokes the event with the original, unescaped text. The
 * switch and the level are plain globals, so a change applies to the whole process.
 */
#include "engine/core/Log.h"
#include <cstdint>
#include <cstdio>

namespace td {
namespace {
bool g_enabled = true;
LogLevel g_consoleLevel = LogLevel::Info;

// Characters that would change how a terminal shows the rest of the line.
bool needsEscape(std::uint32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Length of the well-formed UTF-8 sequence at s[i] and its code point; 0 when it is not one.
std::size_t decodeUtf8(std::string_view s, std::size_t i, std::uint32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t n;
    std::uint32_t min;
    // The lead byte gives the length, its payload bits and the smallest code point that needs this
    // length. For E2 80 AE, cp goes from 2 to 0x80 to 0x202E.
    if ((b0 & 0xE0) == 0xC0) {
        n = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms such as C0 80, surrogates and values past the end of Unicode.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

} // namespace

std::string Log::Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char buf[12];
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        const std::size_t n = decodeUtf8(text, i, cp);
        if (n == 0) {
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(text[i]));
            out += buf;
            // Skips only the bad byte, so decoding picks up again at the next one: C3 41 becomes
            // \xc3A.
            ++i;
            continue;
        }
        if (needsEscape(cp)) {
            // Four digits are enough, as needsEscape accepts nothing above 0x2069.
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
            out += buf;
        } else {
            out.append(text.substr(i, n));
        }
        i += n;
    }
    return out;
}

Event<LogLevel, std::string_view>& Log::LogMessageReceived() {
    // Built on first use, so static initialisers in other files can already log or subscribe.
    static Event<LogLevel, std::string_view> ev;
    return ev;
}

void Log::SetEnabled(bool on) {
    g_enabled = on;
}
bool Log::Enabled() {
    return g_enabled;
}
void Log::SetConsoleLevel(LogLevel level) {
    g_consoleLevel = level;
}

void Log::Write(LogLevel level, std::string_view msg) {
    if (g_enabled && level >= g_consoleLevel) {
        const char* tag = level == LogLevel::Error     ? "error"
                          : level == LogLevel::Warning ? "warning"
                                                       : "info";
        const std::string shown = Printable(msg);
        std::fprintf(stderr, "[%s] %s\n", tag, shown.c_str());
    }
    LogMessageReceived().Invoke(level, msg);
}

} // namespace td
