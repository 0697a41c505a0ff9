#pragma once
// The publisher's channel names.
#include <string>
#include <vector>

namespace HalyardSDK::Utils {

class AndroidHelper {
public:
    // "default", "google_play", then "cn_<channelIndex>_1" to "cn_<channelIndex>_18".
    static std::vector<std::string> GetDefaultChannelList();
    static std::vector<std::string> ChannelList(const std::string& channelIndex);
};

} // namespace HalyardSDK::Utils
