// remote_config.json: a flat object of strings.
#include "fuzz/FuzzSupport.h"
#include "platform/RemoteConfigService.h"
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tdfuzz::Quiet();
    HalyardSDK::RemoteConfig::Values values;
    std::string problem;
    bool ok = HalyardSDK::RemoteConfigService::Parse(tdfuzz::Text(data, size), values, problem);
    // A refusal must come with a problem text; the trap turns a silent one into a crash the fuzzer
    // records.
    if (!ok && problem.empty()) __builtin_trap();
    return 0;
}
