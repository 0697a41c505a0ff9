// Stored timestamps: whatever is accepted writes back to the same text.
#include "engine/prefs/FileTime.h"
#include "fuzz/FuzzSupport.h"
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tdfuzz::Quiet();
    std::string_view text = tdfuzz::Text(data, size);
    td::FileTime t = 12345;
    if (td::ParseFileTime(text, t)) {
        td::FileTime again = 0;
        if (!td::ParseFileTime(td::FileTimeToString(t), again) || again != t) __builtin_trap();
        (void)td::FileTimeToUtcStamp(t);
        (void)td::ElapsedSeconds(t, td::FileTime{0});
    } else if (t != 12345) {
        __builtin_trap(); // a refusal leaves the value alone
    }
    return 0;
}
