/*
 * Keeps the values in one static map, built on first use. Set and ReplaceAll change the map before
 * they raise Updated, so a subscriber that reads back sees the new values.
 */
#include "platform/RemoteConfig.h"

namespace HalyardSDK {
namespace {
RemoteConfig::Values& Store() {
    static RemoteConfig::Values v;
    return v;
}
} // namespace

bool RemoteConfig::TryGet(std::string_view key, std::string& out) {
    auto it = Store().find(key);
    if (it == Store().end()) return false;
    out = it->second;
    return true;
}

void RemoteConfig::Set(std::string_view key, std::string_view value) {
    Store()[std::string(key)] = std::string(value);
    Updated().Invoke();
}

void RemoteConfig::ReplaceAll(Values values) {
    Store() = std::move(values);
    Updated().Invoke();
}

// Unlike the other changes, this one does not raise Updated.
void RemoteConfig::Clear() {
    Store().clear();
}

const RemoteConfig::Values& RemoteConfig::All() {
    return Store();
}

td::Event<>& RemoteConfig::Updated() {
    static td::Event<> ev;
    return ev;
}

} // namespace HalyardSDK
