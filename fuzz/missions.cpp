// The missions file, and the list made from what it read.
#include "fuzz/FuzzSupport.h"
#include "progress/BaseChallengeGroup.h"
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tdfuzz::Quiet();
    BaseChallengeGroup missions;
    std::vector<std::string> errors;
    bool ok = BaseChallengeGroup::Parse("missions.json", tdfuzz::Text(data, size), missions, errors);
    if (!ok && errors.empty()) __builtin_trap();        // a refusal always says why
    if (!ok && missions.Count() != 0) __builtin_trap(); // a refused list leaves the group as it was
    return 0;
}
