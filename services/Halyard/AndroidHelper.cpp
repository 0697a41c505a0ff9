/*
 * Builds the list of channel names for a channel index, given by the caller or taken from a
 * freshly loaded configuration.
 */
#include "services/Halyard/AndroidHelper.h"
#include "services/Halyard/Halyard.h"

namespace HalyardSDK::Utils {

std::vector<std::string> AndroidHelper::GetDefaultChannelList() {
    return ChannelList(Halyard::HYConfig().channelIndex);
}

// Index "7" gives 20 names, the last "cn_7_18".
std::vector<std::string> AndroidHelper::ChannelList(const std::string& channelIndex) {
    std::vector<std::string> names{"default", "google_play"};
    for (int k = 1; k <= 18; ++k)
        names.push_back("cn_" + channelIndex + "_" + std::to_string(k));
    return names;
}

} // namespace HalyardSDK::Utils
