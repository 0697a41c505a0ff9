/*
 * Turns remote configuration text into typed values. The two integer settings are parsed afresh
 * from the service at each call, while the feedback flag and the drift mode are copied into the
 * preferences store by the update handler. The drift mode passes through two keys: an update
 * writes the temporary one, and Awake copies it to the active one. A mode that arrives during play
 * therefore waits for the next start.
 */
#include "services/CloudConfigManager.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "platform/RemoteConfig.h"
#include <cctype>
#include <climits>

using HalyardSDK::RemoteConfig;

// Trims white space, takes one optional sign, then accepts digits only: " -12 " gives -12, while
// "1.5", "+" and blank text give false. On false, out keeps its old value.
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
        // Checked at each digit, so v cannot overflow however long the text is. The extra 1 lets
        // 2147483648 through, which is needed for the magnitude of INT_MIN.
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (neg) v = -v;
    // The sign decides the edge case: "-2147483648" is accepted, "2147483648" is refused.
    if (v > INT_MAX || v < INT_MIN) return false;
    out = static_cast<int>(v);
    return true;
}

namespace {

std::string ReadString(const char* key, const char* def) {
    // The default is in place before the lookup, so it is what comes back when TryGet writes
    // nothing.
    std::string text = def;
    RemoteConfig::TryGet(key, text);
    return text;
}

int ReadInt(const char* key, const char* def) {
    const std::string text = ReadString(key, def);
    int v = 0;
    if (CloudConfigManager::ParseInt32(text, v)) return v;
    // Said once per distinct bad text, not at every call.
    static std::string lastWarned;
    const std::string tag = std::string(key) + "=" + text;
    if (tag != lastWarned) {
        lastWarned = tag;
        td::Log::Warning(std::string("CloudConfigManager: remote value \"") + key +
                         "\" is not a whole number: \"" + text + "\"; using " + def);
    }
    // The default goes through the same parser, so it must itself be a whole number; otherwise the
    // result would be the 0 set above.
    CloudConfigManager::ParseInt32(def, v);
    return v;
}

// Null while no preferences store is current; the callers then use their defaults and skip their
// writes.
td::Prefs* Store() {
    return td::Prefs::HasCurrent() ? &td::Prefs::Current() : nullptr;
}

} // namespace

int CloudConfigManager::GetUnLockLevelCloudConfig() {
    return ReadInt(KRY_UNLOCK_LEVEL_CONG, UNLOCK_LEVEL_CONG_DEFAULT);
}
int CloudConfigManager::GetContinueUsedCountCloudConfig() {
    return ReadInt(KRY_CONTINUE_USED_COUNT, CONTINUE_USED_COUNT_DEFAULT);
}

bool CloudConfigManager::FeedbackConfig() {
    if (!feedbackConfigLoaded) {
        td::Prefs* p = Store();
        // Only a stored 1 means true; any other number reads as false.
        feedbackConfig = (p ? p->GetInt(KRY_FEEDBACK_TEMP, 1) : 1) == 1;
        feedbackConfigLoaded = true;
    }
    return feedbackConfig;
}

void CloudConfigManager::SetFeedbackConfig(bool value) {
    // Compared with the value held in memory, loaded or not.
    if (value == feedbackConfig) return;
    feedbackConfig = value;
    if (td::Prefs* p = Store()) p->SetInt(KRY_FEEDBACK_TEMP, value ? 1 : 0);
}

void CloudConfigManager::RefreshDriftMode() {
    // With no pending mode stored, this writes the default "2" as the active mode.
    if (td::Prefs* p = Store()) p->SetString(DRIFT_MODE, p->GetString(DRIFT_MODE_TEMP, DRIFT_MODE_DEFAULT));
}

void CloudConfigManager::SetDriftModeTemp(std::string_view mode) {
    if (td::Prefs* p = Store()) p->SetString(DRIFT_MODE_TEMP, mode);
}

std::string CloudConfigManager::GetDriftModeTemp() {
    td::Prefs* p = Store();
    return p ? p->GetString(DRIFT_MODE_TEMP, DRIFT_MODE_DEFAULT) : std::string(DRIFT_MODE_DEFAULT);
}

std::string CloudConfigManager::GetDriftMode() {
    td::Prefs* p = Store();
    return p ? p->GetString(DRIFT_MODE, DRIFT_MODE_DEFAULT) : std::string(DRIFT_MODE_DEFAULT);
}

void CloudConfigManager::MyOnCommandCenterUpdateFunction() {
    // Ordinal comparison: " 1" and "01" mean false.
    SetFeedbackConfig(ReadString(KRY_FEEDBACK_CONG, FEEDBACK_CONG_DEFAULT) == "1");
    SetDriftModeTemp(ReadString(KRY_DRIFT_MODE, DRIFT_MODE_DEFAULT));
}

void CloudConfigManager::Awake() {
    MonoSingleton<CloudConfigManager>::Awake();
    // A destroyed duplicate must neither copy the mode nor subscribe.
    if (IsDestroyed()) return;
    // A drift mode received during the previous start comes into force now.
    RefreshDriftMode();
    updatedId_ = RemoteConfig::Updated().Add([this] { MyOnCommandCenterUpdateFunction(); });
}

void CloudConfigManager::OnDestroy() {
    // The handler captures this, so it has to be removed before the object goes away.
    RemoteConfig::Updated().Remove(updatedId_);
    updatedId_ = 0;
}
