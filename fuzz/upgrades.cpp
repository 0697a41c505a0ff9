// The upgrades file, and the item group made from what it read.
#include "fuzz/FuzzSupport.h"
#include "progress/UpgradeManager.h"
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tdfuzz::Quiet();
    CorvidGames::Upgrade::UpgradeContent content;
    std::vector<std::string> errors;
    bool ok = content.Parse("upgrades.json", tdfuzz::Text(data, size), errors);
    if (!ok && errors.empty()) __builtin_trap();
    (void)content.MakeGroup();
    return 0;
}
