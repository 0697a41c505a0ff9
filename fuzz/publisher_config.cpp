// The publisher's configuration asset (Halyard/HalyardConfig.json), read from a scratch file.
#include "fuzz/FuzzSupport.h"
#include "services/Halyard/HalyardConfig.h"
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tdfuzz::Quiet();
    // The process id keeps fuzzers running side by side from overwriting each other's file; being
    // static, the path is built once per process.
    static const std::string path = "/tmp/td-fuzz-publisher-" + std::to_string(::getpid()) + ".json";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    HalyardSDK::SetUp::HalyardConfig::SetFilePathOverride(path);
    (void)HalyardSDK::SetUp::HalyardConfig::Load();
    return 0;
}
