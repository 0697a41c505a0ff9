/*
 * Starts analytics from the constructor, so building a wrapper is the whole job. The channel names
 * and an empty current value are set before analytics is initialized.
 */
#include "services/Halyard/ChannelReportSDKWrapper.h"
#include "engine/core/Log.h"
#include "platform/Analytics.h"
#include "services/Halyard/AndroidHelper.h"

namespace HalyardSDK {

std::unique_ptr<ChannelReportSDKWrapper> ChannelReportSDKWrapper::Initialize() {
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<ChannelReportSDKWrapper>(new ChannelReportSDKWrapper());
}

ChannelReportSDKWrapper::ChannelReportSDKWrapper() {
    Analytics::SetAvailableCustomDimensions01(Utils::AndroidHelper::GetDefaultChannelList());
    Analytics::SetCustomDimension01("");
    td::Log::Info("ChannelReportSDKWrapper: starting analytics");
    Analytics::Initialize();
    td::Log::Info("ChannelReportSDKWrapper: analytics started");
}

} // namespace HalyardSDK
