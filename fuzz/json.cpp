// Any text through the content file reader, and a walk over what it read.
#include "engine/content/Json.h"
#include "fuzz/FuzzSupport.h"
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tdfuzz::Quiet();
    td::ContentFile file = td::ContentFile::Parse("fuzz.json", tdfuzz::Text(data, size));
    if (file.Ok() && !file.Errors().empty()) __builtin_trap(); // read well, yet with problems
    td::JsonReader root = file.Root();
    (void)root;
    return 0;
}
