// The car and road-skin catalogues: the input is the cars file, then (after a NUL byte) the roads.
#include "fuzz/FuzzSupport.h"
#include "market/CatalogueLoader.h"
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tdfuzz::Quiet();
    auto parts = tdfuzz::Split(tdfuzz::Text(data, size), '\0');
    std::string_view roads = parts.size() > 1 ? parts[1] : std::string_view("{}");
    CarVaryGroup cars, roadSkins;
    std::vector<std::string> errors;
    bool ok = CatalogueLoader::Parse("cars.json", parts[0], "roads.json", roads, cars, roadSkins, errors);
    if (!ok && errors.empty()) __builtin_trap(); // a refusal always says why
    return 0;
}
