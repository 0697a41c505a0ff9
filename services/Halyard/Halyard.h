#pragma once
// The publisher bridge: one component in the start scene that reads the publisher's
// configuration, starts analytics through the channel report and installs the log hook.
#include "engine/core/Component.h"
#include "services/Halyard/ChannelReportSDKWrapper.h"
#include "services/Halyard/HalyardConfig.h"
#include "services/Halyard/LogMessageWrapper.h"
#include <memory>

namespace HalyardSDK {

class Halyard : public td::Component {
public:
    static inline Halyard* _instance = nullptr;
    static inline SetUp::HalyardConfig _config;

    // Every read loads the asset again (and keeps it in _config).
    static const SetUp::HalyardConfig& HYConfig();
    static void SetHYConfig(const SetUp::HalyardConfig& config) { _config = config; }

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    // Events must not wait in memory while the app sits in the background, nor be lost at exit.
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    std::unique_ptr<ChannelReportSDKWrapper> channelReport_;
    std::unique_ptr<LogMessageWrapper> logHook_;
};

} // namespace HalyardSDK
