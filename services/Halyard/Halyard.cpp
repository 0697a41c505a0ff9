/*
 * Keeps one component alive across scenes and brings up analytics and the log hook from it. The
 * first Awake claims _instance, and a later component destroys its own object and starts nothing.
 */
#include "services/Halyard/Halyard.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "platform/Analytics.h"

namespace HalyardSDK {

const SetUp::HalyardConfig& Halyard::HYConfig() {
    _config = SetUp::HalyardConfig::Load();
    return _config;
}

void Halyard::Awake() {
    if (_instance && _instance != this && !_instance->IsDestroyed()) {
        td::Log::Warning("Destroying duplicate Halyard object - only one is allowed per scene!");
        td::Engine::Current().Destroy(&Object());
        return;
    }
    _instance = this;
    td::Engine::Current().DontDestroyOnLoad(&Object());
    // The log hook comes second because it may switch the logger off, and starting analytics logs
    // lines of its own.
    if (HYConfig().reportStatwell) channelReport_ = ChannelReportSDKWrapper::Initialize();
    logHook_ = LogMessageWrapper::Initialize();
}

void Halyard::OnEnable() {
    if (!_instance || _instance->IsDestroyed()) _instance = this;
}

void Halyard::OnDestroy() {
    // A duplicate on its way out must not clear the survivor's pointer.
    if (_instance == this) _instance = nullptr;
}

void Halyard::OnApplicationPause(bool paused) {
    if (paused && _instance == this) Analytics::Flush();
}

void Halyard::OnApplicationQuit() {
    if (_instance == this) Analytics::Flush();
}

} // namespace HalyardSDK
