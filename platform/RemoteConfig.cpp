#include "platform/RemoteConfig.h"

namespace HalyardSDK {
namespace {
std::map<std::string, std::string, std::less<>>& Values() {
    static std::map<std::string, std::string, std::less<>> v;
    return v;
}
} // namespace

bool RemoteConfig::TryGet(std::string_view key, std::string& out) {
    auto it = Values().find(key);
    if (it == Values().end()) return false;
    out = it->second;
    return true;
}

void RemoteConfig::Set(std::string_view key, std::string_view value) {
    Values()[std::string(key)] = std::string(value);
    Updated().Invoke();
}

void RemoteConfig::Clear() {
    Values().clear();
}

td::Event<>& RemoteConfig::Updated() {
    static td::Event<> ev;
    return ev;
}

} // namespace HalyardSDK
