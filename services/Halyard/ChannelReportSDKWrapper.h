#pragma once
// Starts the analytics SDK with the publisher's channel names as custom dimension 01.
#include <memory>

namespace HalyardSDK {

class ChannelReportSDKWrapper {
public:
    static std::unique_ptr<ChannelReportSDKWrapper> Initialize();

private:
    ChannelReportSDKWrapper();
};

} // namespace HalyardSDK
