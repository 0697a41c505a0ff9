#pragma once
// Remote configuration values by key, as the analytics SDK delivers them. The
// desktop build has no service: values can be set locally (tests, a config
// file) and a refresh notification is raised when they change.
#include "engine/core/Event.h"
#include <map>
#include <string>
#include <string_view>

namespace HalyardSDK {

class RemoteConfig {
public:
    // False when the service has delivered nothing for the key.
    static bool TryGet(std::string_view key, std::string& out);
    static void Set(std::string_view key, std::string_view value);
    static void Clear();
    static td::Event<>& Updated();
};

} // namespace HalyardSDK
