#include "market/SkinSetup.h"
#include "engine/prefs/PrefsStore.h"

std::string SkinSetup::FormatKey(std::string_view format, std::string_view key) {
    std::string out(format);
    const std::size_t at = out.find("{0}");
    if (at != std::string::npos) out.replace(at, 3, key);
    return out;
}

bool SkinSetup::ReadStoredFlag() const {
    return td::Prefs::Current().GetInt(SkinPrefsKey(), 0) == 1;
}

void SkinSetup::WriteStoredFlag(bool value) {
    td::Prefs::Current().SetInt(SkinPrefsKey(), value ? 1 : 0);
}

int SkinSetup::ReadStoredVideos() const {
    return td::Prefs::Current().GetInt(VedioValuePrefsKey(), 0);
}

void SkinSetup::WriteStoredVideos(int value) {
    td::Prefs::Current().SetInt(VedioValuePrefsKey(), value);
}
