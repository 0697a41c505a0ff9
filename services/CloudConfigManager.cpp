#include "services/CloudConfigManager.h"
#include "engine/core/Log.h"
#include "platform/RemoteConfig.h"
#include <cctype>
#include <climits>

bool CloudConfigManager::ParseInt32(std::string_view s, int& out) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    bool neg = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        neg = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    long long v = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        v = v * 10 + (c - '0');
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (neg) v = -v;
    if (v > INT_MAX || v < INT_MIN) return false;
    out = static_cast<int>(v);
    return true;
}

namespace {
int ReadInt(const char* key, const char* def) {
    std::string text = def;
    HalyardSDK::RemoteConfig::TryGet(key, text);
    int v = 0;
    if (CloudConfigManager::ParseInt32(text, v)) return v;
    td::Log::Warning(std::string("CloudConfigManager：remote value \"") + key +
                     "\" is not a whole number: \"" + text + "\"; using " + def);
    CloudConfigManager::ParseInt32(def, v);
    return v;
}
} // namespace

int CloudConfigManager::GetUnLockLevelCloudConfig() {
    return ReadInt(KRY_UNLOCK_LEVEL_CONG, UNLOCK_LEVEL_CONG_DEFAULT);
}
int CloudConfigManager::GetContinueUsedCountCloudConfig() {
    return ReadInt(KRY_CONTINUE_USED_COUNT, CONTINUE_USED_COUNT_DEFAULT);
}
