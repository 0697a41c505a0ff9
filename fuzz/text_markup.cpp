// The text mark-up (<size=..%>): runs stay inside the text, in order, and stripping fits.
#include "engine/render/TextMarkup.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tdfuzz::Quiet();
    std::string_view text = tdfuzz::Text(data, size);
    td::TextRun runs[td::TextMarkup::kMaxRuns];
    int n = td::TextMarkup::Parse(text, 20.0f, runs, td::TextMarkup::kMaxRuns);
    if (n < 0 || n > td::TextMarkup::kMaxRuns) __builtin_trap();
    std::uint64_t end = 0;
    for (int i = 0; i < n; ++i) {
        // Runs may touch but not overlap: after a run covering 0 to 5, the next may begin at 5 but
        // not at 4. Widening to 64 bits keeps begin plus length from wrapping past the bounds
        // check.
        if (runs[i].begin < end || std::uint64_t(runs[i].begin) + runs[i].length > text.size())
            __builtin_trap();
        end = std::uint64_t(runs[i].begin) + runs[i].length;
    }
    char out[256];
    int len = td::TextMarkup::StripTo(text, out, sizeof out);
    // A length equal to the whole buffer is accepted.
    if (len < 0 || len > static_cast<int>(sizeof out)) __builtin_trap();
    return 0;
}
