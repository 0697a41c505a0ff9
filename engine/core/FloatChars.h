#pragma once
// std::from_chars / std::to_chars for floating point, with a stand-in where the standard
// library lacks them (the browser toolchain's): same rules, locale-free, shortest spelling.
#include <charconv>
#include <system_error>
#ifdef __EMSCRIPTEN__
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#endif

namespace td {

#ifndef __EMSCRIPTEN__
template <class F> std::from_chars_result FromChars(const char* b, const char* e, F& out) {
    return std::from_chars(b, e, out);
}
template <class F> std::to_chars_result ToChars(char* b, char* e, F value) {
    return std::to_chars(b, e, value);
}
#else
template <class F> std::from_chars_result FromChars(const char* b, const char* e, F& out) {
    // from_chars takes no leading space, no '+' and no hex prefix.
    if (b == e || *b == ' ' || *b == '\t' || *b == '\n' || *b == '+') return {b, std::errc::invalid_argument};
    const std::string text(b, e);
    const std::size_t digits = text[0] == '-' ? 1 : 0;
    if (text.size() > digits + 1 && text[digits] == '0' &&
        (text[digits + 1] == 'x' || text[digits + 1] == 'X'))
        return {b + digits + 1, std::errc()}; // "0" then stop, as from_chars reads it
    char* stop = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &stop);
    const char* p = b + (stop - text.c_str());
    if (p == b) return {b, std::errc::invalid_argument};
    if (errno == ERANGE) return {p, std::errc::result_out_of_range};
    out = static_cast<F>(v);
    return {p, std::errc()};
}
template <class F> std::to_chars_result ToChars(char* b, char* e, F value) {
    // The fewest significant digits that read back as the same value.
    char buf[64];
    int n = 0;
    for (int precision = 1; precision <= 17; ++precision) {
        n = std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
        if (static_cast<F>(std::strtod(buf, nullptr)) == value) break;
    }
    if (n < 0 || n > e - b) return {e, std::errc::value_too_large};
    for (int i = 0; i < n; ++i)
        b[i] = buf[i];
    return {b + n, std::errc()};
}
#endif

} // namespace td
