#pragma once
// Size mark-up in texts: "<size=80%>x<size=100%>7" draws a smaller "x" before
// the number. Tags:
//   <size=N%>     N percent of the text's size
//   <size=Nem>    N times the text's size
//   <size=N>      N in the text's own size units (world units, or pixels for UI)
//   <size=+N> / <size=-N>  the text's size plus or minus N
//   </size>       back to the size before the last <size=...>
// Anything else between angle brackets is ordinary text.
#include <cstdint>
#include <string_view>

namespace td {

struct TextRun {
    std::uint32_t begin = 0;  // byte offset of the run's text in the source
    std::uint32_t length = 0; // bytes
    float scale = 1;          // of the text's size
};

class TextMarkup {
public:
    static constexpr int kMaxRuns = 48;
    // Splits text into runs of one size; runs that would be empty are left out.
    // Returns the number of runs written (at most maxRuns; text beyond that
    // joins the last run).
    static int Parse(std::string_view text, float baseSize, TextRun* out, int maxRuns);
    // The text without its tags.
    static int StripTo(std::string_view text, char* out, int capacity);
};

} // namespace td
