#pragma once
// A catalogue entry the player can own: a car or a road skin. Its unlock state
// and video count live in the preferences store under keys formed from Key, and
// the record caches what it reads for the life of the app.
#include "common/SharedTypes.h"
#include "common/StoredValue.h"
#include <string>
#include <string_view>

class SkinSetup {
public:
    static constexpr const char* SkinKeyFormat = "{0}Skin";
    static constexpr const char* VedioValueKeyFormat = "{0}VedioValue";

    virtual ~SkinSetup() = default;

    CarUnlockType UnlockType = CarUnlockType::WithRubies;
    // Unique across cars and road skins: records sharing a Key share one flag and one counter.
    std::string Key;

    virtual bool IsUnlocked() = 0;
    virtual void SetIsUnlocked(bool value) = 0;
    // Rewarded videos watched toward the item.
    virtual int AccumulatedValue() = 0;
    virtual void SetAccumulatedValue(int value) = 0;
    // Videos to watch, coin price or daily cars needed, by unlock type.
    virtual int UnlockValue() const = 0;

    // "{0}Skin" and "{0}VedioValue" with Key in the placeholder.
    std::string SkinPrefsKey() const { return FormatKey(SkinKeyFormat, Key); }
    std::string VedioValuePrefsKey() const { return FormatKey(VedioValueKeyFormat, Key); }
    static std::string FormatKey(std::string_view format, std::string_view key);

protected:
    // The stored "{0}Skin" flag (true only when it holds 1) and "{0}VedioValue" count, keyed by
    // Key when first used (the catalogue gives a record its Key after making it).
    StoredValue<bool>& UnlockedFlag();
    StoredValue<int>& Videos();

private:
    StoredValue<bool> unlocked_{std::string(), false};
    StoredValue<int> videos_{std::string(), 0};
};
