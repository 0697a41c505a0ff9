#pragma once
// The publisher's configuration asset, read from data/Halyard/HalyardConfig.json.
#include <string>

namespace HalyardSDK::SetUp {

struct HalyardConfig {
    static constexpr const char* kResourcePath = "Halyard/HalyardConfig";

    bool reportStatwell = true;
    bool DebugEnable = true;
    std::string channelIndex;

    // The asset's file under the assets folder, or the file set for tests.
    static std::string FilePath();
    static void SetFilePathOverride(std::string path);
    // A missing or malformed file, or a field of the wrong kind, is logged in one line
    // (once per distinct problem) and leaves the defaults for what could not be read.
    static HalyardConfig Load();
};

} // namespace HalyardSDK::SetUp
