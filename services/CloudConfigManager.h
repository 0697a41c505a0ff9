#pragma once
// The game's reader of remote configuration: typed accessors with built-in
// defaults that apply while the service has delivered nothing.
#include <string>
#include <string_view>

class CloudConfigManager {
public:
    static constexpr const char* KRY_UNLOCK_LEVEL_CONG = "unlock_level";
    static constexpr const char* KRY_CONTINUE_USED_COUNT = "continue_use";
    static constexpr const char* UNLOCK_LEVEL_CONG_DEFAULT = "20";
    static constexpr const char* CONTINUE_USED_COUNT_DEFAULT = "1";

    static int GetUnLockLevelCloudConfig();
    static int GetContinueUsedCountCloudConfig();
    // A 32-bit whole number in decimal, surrounding white space and a leading sign allowed.
    static bool ParseInt32(std::string_view text, int& out);
};
