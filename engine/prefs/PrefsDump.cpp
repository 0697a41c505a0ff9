/*
 * Writes the store as text in the key order Prefs::Entries gives, escaping keys and string values
 * so that tabs and line ends only ever separate fields and entries.
 */
#include "engine/prefs/PrefsDump.h"
#include "engine/prefs/PrefsStore.h"
#include <cstdio>
#include <ostream>

namespace td {
namespace {

void writeEscaped(std::ostream& out, const std::string& s) {
    for (char c : s) {
        switch (c) {
        // Doubling the backslash keeps a real tab (\t) distinct from a stored backslash followed
        // by t (\\t).
        case '\\':
            out << "\\\\";
            break;
        case '\t':
            out << "\\t";
            break;
        case '\n':
            out << "\\n";
            break;
        case '\r':
            out << "\\r";
            break;
        default:
            // Other control bytes (NUL, ESC, DEL) as \xNN: the listing stays readable text.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
                out << buf;
            } else {
                // Bytes from 0x80 up pass unchanged, so UTF-8 text survives; the unsigned cast
                // above stops them counting as negative and below 0x20.
                out << c;
            }
        }
    }
}

} // namespace

void DumpPrefs(const Prefs& prefs, std::ostream& out) {
    for (const PrefEntry& e : prefs.Entries()) {
        writeEscaped(out, e.key);
        out << '\t' << PrefTypeName(TypeOf(e.value)) << '\t';
        if (const int* i = std::get_if<int>(&e.value)) {
            out << *i;
        } else if (const float* f = std::get_if<float>(&e.value)) {
            char buf[32];
            // The float nearest 0.1 prints as 0.100000001.
            std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(*f));
            out << buf;
        } else {
            writeEscaped(out, std::get<std::string>(e.value));
        }
        out << '\n';
    }
}

} // namespace td
