// The road levels file.
#include "fuzz/FuzzSupport.h"
#include "track/RoadFactory.h"
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tdfuzz::Quiet();
    StandartVaryGroup levels;
    std::vector<std::string> errors;
    bool ok = levels.Parse("road_levels.json", std::string(tdfuzz::Text(data, size)), &errors);
    // Rejected input is an expected outcome, but it must leave at least one error; accepted levels
    // are not examined further.
    if (!ok && errors.empty()) __builtin_trap();
    return 0;
}
