// The command line: the input is the arguments, one per line.
#include "app/Options.h"
#include "fuzz/FuzzSupport.h"
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tdfuzz::Quiet();
    auto parts = tdfuzz::Split(tdfuzz::Text(data, size), '\n');
    // Inputs of more than 64 lines are skipped, which bounds the argument list.
    if (parts.size() > 64) return 0;
    std::vector<std::string> args{"tetherdrift"};
    for (auto p : parts)
        args.emplace_back(p);
    // These pointers aim into the strings of args, so args must be complete first: a later
    // reallocation would leave them dangling.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    // Ends argv with null as main's is, without counting it in argc.
    argv.push_back(nullptr);
    Options options;
    std::string error;
    bool ok = ParseOptions(static_cast<int>(args.size()), argv.data(), options, error);
    if (!ok && error.empty()) __builtin_trap();
    return 0;
}
