#pragma once
// A readable listing of the store, one `key<TAB>type<TAB>value` line per key,
// sorted by key. Floats are printed with 9 significant digits so that they read
// back to the same value. Backslash, tab, newline and carriage return inside keys
// and strings are written as \\, \t, \n and \r so that every entry stays one line;
// any other control byte (NUL, ESC, DEL...) as \xNN.
#include <iosfwd>

namespace td {

class Prefs;

void DumpPrefs(const Prefs& prefs, std::ostream& out);

} // namespace td
