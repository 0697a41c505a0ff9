#pragma once
// Remote configuration values by key, as the analytics SDK delivers them, and
// its refresh notification. On the desktop the values come from the remote
// configuration service below (platform/RemoteConfigService.h). Main thread only.
#include "engine/core/Event.h"
#include <map>
#include <string>
#include <string_view>

namespace HalyardSDK {

class RemoteConfig {
public:
    using Values = std::map<std::string, std::string, std::less<>>;

    // False when the service has delivered nothing for the key.
    static bool TryGet(std::string_view key, std::string& out);
    // One value, then the refresh notification.
    static void Set(std::string_view key, std::string_view value);
    // A whole delivery: every value replaced, then one refresh notification.
    static void ReplaceAll(Values values);
    static void Clear();
    static const Values& All();
    static td::Event<>& Updated();
};

} // namespace HalyardSDK
