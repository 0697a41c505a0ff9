/*
 * Forms preference keys from a record's Key and binds each stored value on first use, so Key must
 * be set before either is touched.
 */
#include "market/SkinSetup.h"
#include "engine/prefs/PrefsStore.h"

std::string SkinSetup::FormatKey(std::string_view format, std::string_view key) {
    std::string out(format);
    const std::size_t at = out.find("{0}");
    // Fills the first placeholder only: "{0}Skin" with "neon" gives "neonSkin".
    if (at != std::string::npos) out.replace(at, 3, key);
    return out;
}

StoredValue<bool>& SkinSetup::UnlockedFlag() {
    if (!unlocked_.IsLoaded()) unlocked_.SetKey(SkinPrefsKey());
    return unlocked_;
}

StoredValue<int>& SkinSetup::Videos() {
    if (!videos_.IsLoaded()) videos_.SetKey(VedioValuePrefsKey());
    return videos_;
}
